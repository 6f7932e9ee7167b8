# Sourced by installation_test.sh: the bundle's boxes draw in the faces that build/release's
# draw in on this machine. Inside the root, fontconfig with the bundle's configuration must
# resolve Qt's default family ("Sans Serif") to the face that this machine's resolves it to,
# and the warning box of a release without its module must look the same, pixel for pixel,
# from the bundle there as from build/release here.

# This machine's fc-match, run where the installer runs, on the bundle's fontconfig and
# libraries.
bundle_fc_match() {  # family
  cp "$(command -v fc-match)" "$host_dir/fc-match"
  local command=(/usr/bin/env -i HOME="$inside" FONTCONFIG_FILE="$inside/sample/fonts.conf"
    LD_LIBRARY_PATH="$inside/sample/lib" "$inside/fc-match" -f '%{family[0]} %{style[0]}' "$1")
  if [ -n "$root" ]; then chroot "$root" "${command[@]}"; else "${command[@]}"; fi
}

# Saves the warning box that the started installer shows as FILE once its pixels have
# stopped changing (its window may be made again while it is placed), then closes it with
# Enter.
capture_box() {  # file name
  local box= previous=
  rm -f "$1"
  for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name '^Warning$' 2>/dev/null | head -n 1)
    if [ -n "$box" ] && timeout 10 import -window "$box" "$1.next.png" 2>/dev/null; then
      if [ -n "$previous" ] && cmp -s "$1.next.png" "$previous"; then
        mv "$1.next.png" "$1"
        break
      fi
      previous="$1.previous.png"
      mv "$1.next.png" "$previous"
    fi
    sleep 0.1
  done
  rm -f "$1.previous.png" "$1.next.png"
  [ -f "$1" ] || fail "$2: no warning box, or its pixels did not settle"
  [ -n "$box" ] && xdotool key --window "$box" Return 2>/dev/null
  for _ in $(seq 100); do
    kill -0 "$installer" 2>/dev/null || break
    sleep 0.1
  done
  kill "$installer" 2>/dev/null
  wait "$installer" 2>/dev/null
  installer=
  # The server may list an ended program's windows a moment longer.
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Warning$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  [ -f "$1" ]
}

check_box_faces() {
  local family expected
  for family in 'Sans Serif' sans-serif monospace; do
    expected=$(fc-match -f '%{family[0]} %{style[0]}' "$family")
    [ "$(bundle_fc_match "$family")" = "$expected" ] ||
      fail "the bundle's fontconfig resolves $family to $(bundle_fc_match "$family"), this machine's to $expected"
  done

  cp -a "$bundle" "$host_dir/faces"
  rm "$host_dir/faces/install.xm"
  start_installer "$inside/faces"
  capture_box box-bundle.png "the bundle" || return

  local release
  release=$(mktemp -d "${TMPDIR:-/tmp}/bundle-faces.XXXXXX")
  cp -a "$release_dir/." "$release/"
  rm "$release/install.xm"
  (cd "$release" && exec env -i DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" HOME="$release" \
    PATH=/usr/bin:/bin ./install) >"$host_dir/faces-release.out" 2>&1 &
  installer=$!
  capture_box box-release.png build/release
  rm -rf "$release"

  local differing
  differing=$(compare -metric AE box-bundle.png box-release.png null: 2>&1)
  [ "$differing" = 0 ] ||
    fail "the bundle's warning box differs from build/release's in $differing pixels (box-bundle.png, box-release.png)"
}
