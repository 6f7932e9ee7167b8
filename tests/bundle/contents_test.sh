#!/usr/bin/env bash
# The bundle's files, read without running them: every binary finds each library it needs in
# the bundle or among the system's, only through run paths relative to itself; the bundle
# ships nothing that no binary needs; binaries are stripped; every shipped library and font
# has its package's licence text; and the bundle stays within its size, on disk and packed
# with xz.
#
#   contents_test.sh BUNDLE TOOLS_BUNDLE_DIR
set -uo pipefail
bundle=$1
tools=$2
source "$tools/packages.sh"
mapfile -t system_libraries < <(list_names "$tools/system-libraries.txt")
mapfile -t loaded_at_run_time < <(list_names "$tools/loaded-at-run-time.txt")

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
contains() {  # word list...
  local word=$1 item
  shift
  for item in "$@"; do [ "$item" = "$word" ] && return 0; done
  return 1
}

[ -x "$bundle/install" ] || { echo "FAIL: no bundle at $bundle"; exit 1; }
mapfile -t elves < <(find "$bundle" -type f -exec sh -c 'head -c 4 "$1" | grep -q "^.ELF"' _ {} \; -print)

needed_somewhere=()
for elf in "${elves[@]}"; do
  where=${elf#"$bundle"/}
  folder=$(dirname "$elf")
  runpath=$(readelf -d "$elf" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  readelf -d "$elf" | grep -q '(RPATH)' && fail "$where has an RPATH, which would override the user's own paths"
  [ -n "$runpath" ] || fail "$where has no run path"
  IFS=: read -ra entries <<<"$runpath"
  dirs=()
  for entry in "${entries[@]}"; do
    case "$entry" in
      '$ORIGIN' | '$ORIGIN/'*) dirs+=("$folder${entry#'$ORIGIN'}") ;;
      *) fail "$where: run path entry $entry is not relative to the binary" ;;
    esac
  done
  readelf -S "$elf" | grep -qE '\.symtab|\.debug_info' && fail "$where is not stripped"
  while read -r name; do
    needed_somewhere+=("$name")
    contains "$name" "${system_libraries[@]}" && continue
    found=
    for dir in "${dirs[@]}"; do [ -f "$dir/$name" ] && found=1; done
    [ -n "$found" ] || fail "$where needs $name, which is neither in its run path nor the system's"
  done < <(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done

# The system's file of each shipped library and font, and the package that owns it.
declare -A origin_of
for library in "$bundle"/lib/*; do
  name=$(basename "$library")
  contains "$name" "${system_libraries[@]}" && fail "lib/$name is the system's and must not ship"
  contains "$name" "${needed_somewhere[@]}" "${loaded_at_run_time[@]}" ||
    fail "lib/$name is shipped but no binary needs it"
  path=$(system_library_path "$name")
  [ -n "$path" ] || path=$(find /usr/lib/x86_64-linux-gnu -maxdepth 2 -name "$name" -print -quit)
  origin_of[lib/$name]=$path
done
for font in "$bundle"/fonts/*; do
  origin_of[fonts/$(basename "$font")]=$(fc-list --format '%{file}\n' | grep -m 1 "/$(basename "$font")\$")
done
declare -A package_at
while read -r path package; do package_at[$path]=$package; done < <(packages_of "${origin_of[@]}")
for shipped in "${!origin_of[@]}"; do
  package=${package_at[${origin_of[$shipped]}]:-}
  if [ -z "$package" ]; then
    fail "no package owns $shipped"
  elif [ ! -s "$bundle/LICENSES/$package.txt" ]; then
    fail "$shipped: no licence text of $package"
  fi
done
for name in "${loaded_at_run_time[@]}"; do
  [ -f "$bundle/lib/$name" ] || fail "$name, opened at run time, is not shipped"
done

shipped_plugins=$(cd "$bundle/plugins" && find . -type f | sed 's#^\./##' | sort)
[ "$shipped_plugins" = "$(list_names "$tools/qt-plugins.txt" | sort)" ] ||
  fail "the Qt plugins are not those of qt-plugins.txt: $(echo $shipped_plugins)"
grep -qs '^Plugins = plugins$' "$bundle/qt.conf" || fail "qt.conf does not point Qt at plugins/"
grep -qs '<dir prefix="relative">fonts</dir>' "$bundle/fonts.conf" ||
  fail "fonts.conf does not point at fonts/"
while read -r font; do
  [ -f "$bundle/fonts/$font" ] || fail "the font $font is not shipped"
done < <(list_names "$tools/fonts.txt")
# At most 45 MiB on disk and 14 MiB as tar -cJ, and more while libunrar still opens
# libarchive (with the compression libraries that it alone needs) or libcrypto.
disk_limit=45
packed_limit=14
[ -f "$bundle/lib/libarchive.so.13" ] && disk_limit=$((disk_limit + 3)) && packed_limit=$((packed_limit + 1))
[ -f "$bundle/lib/libcrypto.so.3" ] && disk_limit=$((disk_limit + 5)) && packed_limit=$((packed_limit + 2))
on_disk=$(du -sm "$bundle" | cut -f1)
packed=$(tar -cJf - -C "$(dirname "$bundle")" "$(basename "$bundle")" | wc -c)
[ "$on_disk" -le "$disk_limit" ] || fail "the bundle takes $on_disk MiB on disk, more than $disk_limit"
[ "$packed" -le $((packed_limit * 1048576)) ] ||
  fail "the bundle packs to $packed bytes with xz, more than $packed_limit MiB"

echo "$on_disk MiB ($packed bytes packed) in ${#elves[@]} binaries; $failures failures"
[ "$failures" -eq 0 ]
