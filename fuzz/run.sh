#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build/libfuzzer and runs them all at once,
# one process per target, for SECONDS each (default 60). Each target starts from its saved
# corpus (fuzz/corpus/<target>) and seeds made here (mkrar archives, and ../shared/fixtures
# when present); new inputs go to build/libfuzzer/corpus/<target>, findings to
# build/libfuzzer/findings/<target>, logs to build/libfuzzer/<target>.log.
#   fuzz/run.sh [SECONDS]
#   MERGE=1 fuzz/run.sh 0    minimises build/libfuzzer/corpus into fuzz/corpus instead of fuzzing
# Fixture data stays in ../shared: the merge drops the inputs that grew out of a fixture (they
# hold runs of its bytes; fuzz/drop_fixture_copies.py).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
out=build/libfuzzer
fixtures=../shared/fixtures

cmake -S fuzz -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out" -j"${JOBS:-$(nproc)}" >/dev/null
read -r -a targets <<<"$(tr ';' ' ' <"$out/targets.txt")"

archives=()
mapfile -t archives < <(find sample "$fixtures/rar" -name "*.rar" 2>/dev/null | sort || true)
rm -rf "$out/seeds"
"$out/seedmaker" "$out/seeds" "${archives[@]}"
mkdir -p "$out/seeds/xm_check" "$out/seeds/text_file" "$out/seeds/install_ini"
cp sample/install.xm "$out/seeds/xm_check/"
cp sample/brivanth.nfo "$out/seeds/text_file/"
cp sample/install.ini "$out/seeds/install_ini/"

if [ "${MERGE:-0}" = 1 ]; then
  for target in "${targets[@]}"; do
    mkdir -p "fuzz/corpus/$target.new"
    "$out/fuzz_$target" -merge=1 "fuzz/corpus/$target.new" "fuzz/corpus/$target" \
      "$out/corpus/$target" "$out/findings/$target" >"$out/$target.merge.log" 2>&1
    rm -rf "fuzz/corpus/$target"
    mv "fuzz/corpus/$target.new" "fuzz/corpus/$target"
    # Every finding stays, whatever coverage it adds: the replay keeps it fixed. One that
    # holds a fixture's bytes is dropped like any input: pin its fault in a unit test instead.
    find "$out/findings/$target" -type f -exec cp {} "fuzz/corpus/$target/" \;
    python3 fuzz/drop_fixture_copies.py "$fixtures" "fuzz/corpus/$target"
    echo "$target: $(ls "fuzz/corpus/$target" | wc -l) inputs"
  done
  exit 0
fi

# libb2 computes BLAKE2sp with OpenMP, whose idle threads would otherwise spin between runs.
export OMP_WAIT_POLICY=passive
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus/$target" "$out/findings/$target" "fuzz/corpus/$target" "$out/seeds/$target"
  # Findings are written and the run goes on; slow inputs and leaks count as findings too.
  "$out/fuzz_$target" "$out/corpus/$target" "fuzz/corpus/$target" "$out/seeds/$target" \
    -max_total_time="$seconds" -artifact_prefix="$out/findings/$target/" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 -print_final_stats=1 >"$out/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for target in "${targets[@]}"; do
  echo "$target: $(find "$out/findings/$target" -type f | wc -l) findings;" \
    "$(grep -E '^#[0-9]+' "$out/$target.log" | tail -1)"
done
exit "$status"
