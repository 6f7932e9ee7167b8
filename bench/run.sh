#!/usr/bin/env bash
# Builds the project and runs the benchmark programs one after another, each printing its
# table: extraction against bsdtar and libunarr, our RAR 4 decoder against libunarr, the cost
# of the background music, and a whole installation through the window against TRAR alone.
# Run it on a quiet machine: the figures are wall times.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/setup.sh

ensure_packages
build_project
export QT_QPA_PLATFORM=offscreen
for bench in unrar/unrar_bench rar4/rar4_decoder_bench music/music_bench \
  install_run/install_run_bench; do
  if [ -x "build/bench/$bench" ]; then
    echo "== ${bench#*/}"
    "build/bench/$bench" || echo "${bench#*/} ended with exit code $?"
  fi
done
