#!/usr/bin/env bash
# Installs what is missing, builds into build/, and starts the installer from the release
# folder build/release/, as a user would double-click it. Without a display it runs the
# installer on an Xvfb of its own and saves a screenshot to build/release/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/setup.sh

ensure_packages
build_project
cd build/release

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec ./install
fi

trap stop_xvfb EXIT
start_xvfb
./install &
installer=$!
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^(Install|Warning)$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1  # let the window paint
import -window root screenshot.png
kill "$installer" 2>/dev/null || true
wait "$installer" 2>/dev/null || true
echo "No display here: the installer ran on an Xvfb of its own."
echo "Screenshot: $(pwd)/screenshot.png"
