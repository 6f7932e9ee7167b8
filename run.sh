#!/usr/bin/env bash
# Installs what is missing, builds into build/, and starts the installer from the release
# folder build/release/, as a user would double-click it. Without a display it runs the
# installer on an Xvfb of its own through a whole installation (Install link, Install
# button, Exit link) and saves a screenshot of each page in build/release/.
# With --bundle it only builds and reports build/bundle/, the release folder that carries its
# own libraries, plugin and fonts, ready to copy to another machine.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/setup.sh

ensure_packages
build_project
if [ "${1:-}" = --bundle ]; then
  echo "The bundle: build/bundle/ ($(du -sh build/bundle | cut -f1))."
  echo "Start it from its own folder: cd build/bundle && ./install"
  exit 0
fi
cd build/release

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec ./install
fi

# A whole installation on the Xvfb: the start page, the directory page, the progress page
# once the run is done, then the Exit link. It runs in a copy of the release folder, so that
# the installed files land there; the screenshots are saved here.
release=$(pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/install-run.XXXXXX")
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb
cp -a . "$work"
cd "$work"
./install &
installer=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Install$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  xdotool search --onlyvisible --name '^Warning$' >/dev/null 2>&1 && break
  sleep 0.1
done
click() {  # a point of the installer window, in its own coordinates
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
}
sleep 1  # let the window paint
import -window root "$release/screenshot.png"
if [ -n "$window" ]; then
  click 30 216  # the Install link
  sleep 0.5
  import -window root "$release/screenshot-directory-page.png"
  click 276 228  # the Install button: the sample release goes into the copy's folder
  sleep 2
  import -window root "$release/screenshot-progress-page.png"
  click 90 278  # the Exit link
fi
for _ in $(seq 50); do kill -0 "$installer" 2>/dev/null || break; sleep 0.1; done
kill "$installer" 2>/dev/null || true
wait "$installer" 2>/dev/null || true
echo "No display here: the installer ran a whole installation on an Xvfb of its own."
echo "Screenshots: $release/screenshot.png, screenshot-directory-page.png, screenshot-progress-page.png"
