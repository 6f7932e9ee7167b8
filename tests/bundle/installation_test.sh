#!/usr/bin/env bash
# The bundle needs nothing from outside: it runs a whole installation of the sample release,
# one of a RAR 5 compressed archive (started as a Wayland session would), and under each of
# four locales one of a release with UTF-8 names and one with names in an old code page, inside
# a minimal Debian 12 root that has only the system's libraries, on an Xvfb of its own, with
# an empty environment but for the display and the locale. Under each locale one of them runs
# with the sound server's client hidden from the root: the music then plays silently, with
# its one line and no box.
# The window must paint, the installed files must match, and every library the loader maps
# must come from the bundle, unless it is one of the system's or a library that one of the
# system's own libraries needs. The bundle's boxes must draw in the faces of build/release's
# on this machine: fontconfig must resolve Qt's default family to the same font, and a box
# must look the same pixel for pixel. Where no such root can be made (not root, no mirror),
# the test says so and runs the same installations and checks on this machine instead.
#
#   installation_test.sh BUNDLE ROOT SOURCE_DIR FIXTURES_DIR RELEASE MKRAR
set -uo pipefail
bundle=$1
root=$2
source_dir=$3
fixtures=$4
release_dir=$5
mkrar=$6
tools="$source_dir/tools/bundle"
source "$tools/packages.sh"
source "$source_dir/tests/bundle/minimal_root.sh"
source "$source_dir/.ci/setup.sh"
mapfile -t system_libraries < <(list_names "$tools/system-libraries.txt")

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Where the releases are run: / inside the root, or a folder of this machine.
if reason=$(make_minimal_root "$root" "$tools/system-libraries.txt") &&
  reason=$(unshare --mount-proc="$root/proc" --kill-child chroot "$root" /bin/true 2>&1); then
  echo "Running in the minimal Debian 12 root $root"
  top=$root
  inside=/bundle-test
else
  echo "NOTE: no minimal root ($reason); checking with LD_DEBUG on this machine instead"
  top=$(mktemp -d "${TMPDIR:-/tmp}/bundle-test.XXXXXX")
  inside=$top
  root=
fi
host_dir="${root}${inside}"

# The root's libraries without the sound server's client, put over the root's own in the
# installer's mount namespace when hide_sound_server is set.
libraries=/usr/lib/x86_64-linux-gnu
without_sound_server=${root:+$root.without-sound-server}
hide_sound_server=

installer=
cleanup() {
  [ -n "$installer" ] && kill "$installer" 2>/dev/null && wait "$installer" 2>/dev/null
  stop_xvfb
  rm -rf "$host_dir"
  [ -z "$root" ] && rm -rf "$top"
  [ -n "$without_sound_server" ] && rm -rf "$without_sound_server"
}
trap cleanup EXIT
start_xvfb || exit 1
rm -rf "$host_dir"
mkdir -p "$host_dir"
cp "$XAUTHORITY" "$host_dir/xauthority"

# Starts the installer of a release folder (a path as seen by the installer) in the
# background, with the loader's log in that folder. Inside the root it runs in a mount
# namespace of its own, so that its /proc goes away with it, whatever happens to the test.
start_installer() {  # release [NAME=VALUE...]
  local environment=(DISPLAY="$DISPLAY" XAUTHORITY="$inside/xauthority" HOME="$inside"
    PATH=/usr/bin:/bin LD_DEBUG=libs,files LD_DEBUG_OUTPUT="$1/loader" "${@:2}")
  if [ -n "$root" ]; then
    unshare --mount-proc="$root/proc" --kill-child /bin/sh -c \
      'if [ -n "$1" ]; then mount --bind "$1" "$2" || exit 1; fi; shift 2; exec chroot "$@"' sh \
      "${hide_sound_server:+$without_sound_server}" "$root$libraries" "$root" \
      /usr/bin/env -i "${environment[@]}" /bin/sh -c "cd '$1' && exec ./install" \
      >"$root$1.out" 2>&1 &
  else
    (cd "$1" && exec env -i "${environment[@]}" ./install) >"$1.out" 2>&1 &
  fi
  installer=$!
}

window_of_installer() {
  local window
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^Install$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    kill -0 "$installer" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

click() {  # window x y, in the window's own coordinates
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

# The artwork has many colours; an unpainted or black window has one or two. The screenshot
# stays in the current folder.
check_painted() {  # window name
  local colours
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "screenshot-$2.png"
  colours=$(convert "screenshot-$2.png" -format %k info:)
  [ "$colours" -ge 64 ] || fail "$2: the window shows $colours colours, the artwork is not painted"
}

# Every object the loader mapped comes from the release folder, is one of the system's
# libraries, or was asked for by a library from outside the folder (the system's own
# dependencies). The loader logs the files it tries before it maps one.
check_loader_log() {  # release (as seen by the installer) name
  local log
  log=$(cat "$host_dir/$(basename "$1")/loader".* 2>/dev/null) || { fail "$2: no loader log"; return; }
  local violations
  violations=$(set -o pipefail; awk -v release="$1/" -v systems=" ${system_libraries[*]} " '
    /file=.*;  (needed|dynamically loaded) by / {
      name = $0; sub(/.*file=/, "", name); sub(/ .*/, "", name)
      by = $0; sub(/.* by /, "", by); sub(/ .*/, "", by)
      if (!(name in asked_by)) asked_by[name] = by
    }
    /trying file=/ { tried = $0; sub(/.*trying file=/, "", tried) }
    /;  generating link map/ {
      name = $0; sub(/.*file=/, "", name); sub(/ .*/, "", name)
      path = name ~ /\// ? name : tried
      base = path; sub(/.*\//, "", base)
      by = asked_by[name]
      if (index(path, release) == 1) next
      if (index(systems, " " base " ")) next
      if (by ~ /^\// && index(by, release) != 1) next
      print base " from " path " (asked by " by ")"
    }' <<<"$log" | sort -u) || { fail "$2: the loader log could not be read"; return; }
  [ -z "$violations" ] || fail "$2: libraries from outside the bundle: $violations"
  local plugin
  while read -r plugin; do
    grep -q "file=$1/plugins/$plugin \[0\];  generating link map" <<<"$log" ||
      fail "$2: the bundle's Qt plugin $plugin was not loaded"
  done < <(list_names "$tools/qt-plugins.txt")
}

# A whole installation through the window: the Install link, the Install button into the
# release's own folder, then the Exit link once every expected file is in place.
install_release() {  # release name check-files [NAME=VALUE...]
  local release=$1 name=$2 window
  start_installer "$release" "${@:4}"
  if ! window=$(window_of_installer); then
    fail "$name: no installer window; its output: $(tail -n 20 "$host_dir/$name.out")"
    return
  fi
  sleep 1
  check_painted "$window" "$name-start"
  click "$window" 30 216
  sleep 0.5
  click "$window" 276 228
  local done=
  for _ in $(seq 200); do
    "$3" "$host_dir/$name" 2>/dev/null && { done=1; break; }
    xdotool search --onlyvisible --name '^Warning$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  [ -n "$done" ] || fail "$name: the installation did not complete: $("$3" "$host_dir/$name" 2>&1 | head -n 5)"
  check_painted "$window" "$name-progress"
  click "$window" 90 278
  local status=
  for _ in $(seq 100); do
    kill -0 "$installer" 2>/dev/null || { wait "$installer"; status=$?; break; }
    sleep 0.1
  done
  installer=
  [ "$status" = 0 ] || fail "$name: the installer did not end with 0 after the Exit link ($status)"
  grep -i -E 'fontconfig|QFontDatabase|could not load the Qt platform plugin' "$host_dir/$name.out" &&
    fail "$name: fonts or the platform plugin were not found"
  check_loader_log "$release" "$name"
}

# The sample archive's files, against the folder mkrar wrote it from.
sample_installed() {  # folder
  local entry
  for entry in README.TXT docs program pictures; do
    diff -r "$source_dir/tools/mkrar/sample/$entry" "$1/$entry" || return 1
  done
}

# The RAR 5 fixture's files by their CRC-32 (the fixtures' README), which gzip's trailer holds.
crc32() { gzip -c "$1" | tail -c 8 | head -c 4 | od -An -tx4 | tr -d ' '; }
rar5_installed() {  # folder
  local file crc
  while read -r file crc; do
    [ -f "$1/$file" ] && [ "$(stat -c %s "$1/$file")" -eq 4096 ] && [ "$(crc32 "$1/$file")" = "$crc" ] ||
      { echo "$file: not in place or CRC $(crc32 "$1/$file" 2>/dev/null) instead of $crc"; return 1; }
  done <<'EOF'
test1.bin 7e13b2c6
test2.bin f166afcb
test3.bin 9fb123d9
test4.bin 10c43ed4
EOF
}

# A copy of the bundle with `archive` as its release.
make_release() {  # name archive
  cp -a "$bundle" "$host_dir/$1"
  rm -f "$host_dir/$1"/disk1.*
  cp "$2" "$host_dir/$1/"
  printf '%s\r\n' '[TITLE]' "$1" '[DESCRIPTION]' '[FILENAME]' "$(basename "$2")" \
    >"$host_dir/$1/install.ini"
}

cp -a "$bundle" "$host_dir/sample"
install_release "$inside/sample" sample sample_installed

if [ -f "$fixtures/rar5_compressed.rar" ]; then
  make_release rar5 "$fixtures/rar5_compressed.rar"
  # As a Wayland desktop starts it, with XWayland's display: Qt falls back to xcb.
  install_release "$inside/rar5" rar5 rar5_installed XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0
else
  echo "NOTE: $fixtures/rar5_compressed.rar is absent; the RAR 5 installation is skipped"
fi

source "$source_dir/tests/bundle/non_ascii_names.sh"
source "$source_dir/tests/bundle/box_faces.sh"

# Makes the locale inside the root (once), or in a folder of its own on this machine.
locale_environment=()
make_locale() {  # locale
  locale_environment=(LANG="$1")
  [ "$1" = C.UTF-8 ] && return 0
  if [ -n "$root" ]; then
    chroot "$root" locale -a | grep -qix "${1%.UTF-8}.utf8" ||
      chroot "$root" localedef -i "${1%.*}" -f UTF-8 "$1"
  else
    locale_environment+=(LOCPATH="$inside/locales")
    [ -d "$host_dir/locales/$1" ] || localedef -i "${1%.*}" -f UTF-8 "$host_dir/locales/$1"
  fi
}

# The music plays silently with its one line, whether the sound server's client is there
# (no server answers in the root) or not; the loader maps the client only where it is there.
check_silent_music() {  # name hidden
  local out="$host_dir/$1.out" lines
  lines=$(grep -c '^No sound output (.*): the music plays silently\.$' "$out")
  [ "$lines" = 1 ] || fail "$1: $lines lines say that the music plays silently: $(cat "$out")"
  local mapped=
  grep -qs 'libpulse-simple\.so\.0 \[0\];  generating link map' "$host_dir/$1/loader".* && mapped=1
  if [ -n "$2" ]; then
    # The loader's reason is in the locale's language.
    grep -q '^No sound output (libpulse-simple\.so\.0: ' "$out" ||
      fail "$1: the silent line does not say that the sound server's client is missing: $(cat "$out")"
    [ -z "$mapped" ] || fail "$1: the hidden sound server's client was loaded"
  else
    [ -n "$mapped" ] || fail "$1: the system's sound server client was not loaded"
  fi
}

# Both releases under each locale; the sound server's client is hidden for one of them, in
# turn. On this machine, without a root, it cannot be hidden.
names=$(mktemp -d "${TMPDIR:-/tmp}/bundle-names.XXXXXX")
make_name_archives "$mkrar" "$names" || fail "the releases with non-ASCII names could not be made"
if [ -n "$root" ]; then
  rm -rf "$without_sound_server"
  cp -al "$root$libraries" "$without_sound_server"
  rm -f "$without_sound_server"/libpulse*
fi
hidden_kind=oem
for locale in C.UTF-8 en_US.UTF-8 tr_TR.UTF-8 ja_JP.UTF-8; do
  make_locale "$locale" || { fail "$locale: localedef failed"; continue; }
  for kind in utf8 oem; do
    name="$kind-${locale%%.*}"
    make_release "$name" "$names/$kind.rar"
    hide_sound_server=
    [ -n "$root" ] && [ "$kind" = "$hidden_kind" ] && hide_sound_server=1
    install_release "$inside/$name" "$name" "${kind}_names_installed" "${locale_environment[@]}"
    check_silent_music "$name" "$hide_sound_server"
  done
  [ "$hidden_kind" = oem ] && hidden_kind=utf8 || hidden_kind=oem
done
rm -rf "$names"

check_box_faces

echo "$failures failures"
[ "$failures" -eq 0 ]
