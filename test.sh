#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test: widget tests on Qt's
# offscreen platform, end-to-end tests under an Xvfb of their own (and, for window frames and
# boxes, a second one with openbox). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/setup.sh

ensure_packages
build_project
trap stop_xvfb EXIT
start_xvfb
start_wm_xvfb
status=0
ctest --test-dir build --output-on-failure --timeout 120 -j"${JOBS:-$(nproc)}" || status=$?
exit "$status"
