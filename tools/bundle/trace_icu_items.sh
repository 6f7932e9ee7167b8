#!/usr/bin/env bash
# Prints the items of ICU's data that the bundle loads, for icu-items.txt: ICU's data is a
# linked library, so its lookups are made visible by running the bundle with that library
# emptied and the system's items as loose files in ICU_DATA, and tracing which of them are
# opened. Each RELEASE folder (a copy of the bundle with its own release files) is installed
# through the window under each of four locales, on an Xvfb of its own.
#
#   trace_icu_items.sh SOURCE_DIR RELEASE...
set -euo pipefail
source_dir=$1
shift
here="$source_dir/tools/bundle"
source "$source_dir/.ci/setup.sh"
source "$here/packages.sh"
source "$here/icu_data.sh"
locales=(C.UTF-8 en_US.UTF-8 tr_TR.UTF-8 ja_JP.UTF-8)

work=$(mktemp -d "${TMPDIR:-/tmp}/icu-trace.XXXXXX")
trap 'stop_xvfb; rm -rf "$work"' EXIT
system_icu_data "$work/$icu_package.dat"
mkdir -p "$work/data/$icu_package" "$work/empty" "$work/locales"
icupkg -d "$work/data/$icu_package" -x "*" "$work/$icu_package.dat"
icupkg new "$work/empty.dat" -w
icu_data_library "$work/empty.dat" "$work/empty"
for locale in "${locales[@]}"; do
  [ "$locale" = C.UTF-8 ] || localedef -i "${locale%.*}" -f UTF-8 "$work/locales/$locale"
done
start_xvfb >&2

click() {  # window x y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

for release in "$@"; do
  for locale in "${locales[@]}"; do
    target=$(mktemp -d "$work/target.XXXXXX")
    cp -a "$release/." "$target/"
    cp "$work/empty/$icu_library" "$target/lib/"
    (cd "$target" && exec env LOCPATH="$work/locales" LANG="$locale" ICU_DATA="$work/data" \
      timeout 30 strace -f -qq -e trace=openat -o "$work/trace" ./install) >/dev/null 2>&1 &
    pid=$!
    window=
    for _ in $(seq 100); do
      window=$(xdotool search --onlyvisible --name '^Install$' 2>/dev/null | head -n 1) && break
      sleep 0.1
    done
    [ -n "$window" ] || { echo "trace: no installer window for $release under $locale" >&2; exit 1; }
    sleep 0.5
    # The Install link, the Install button into the release's own folder, then the Exit link.
    click "$window" 30 216
    sleep 0.5
    click "$window" 276 228
    sleep 1.5
    click "$window" 90 278
    # Ended by the Exit link, or by the timeout where a click missed.
    wait "$pid" || true
    sed -n "s#.*\"$work/data/$icu_package/\([^\"]*\)\".* = [0-9].*#\1#p" "$work/trace" >>"$work/items"
  done
done
sort -u "$work/items"
