#!/usr/bin/env bash
# The benchmark as one result: builds the project, runs every benchmark program (each
# build/bench/**/*_bench, one after another), gathers their records into
# build/bench/results.json ({"cases": [...]}) and prints them as one Markdown table.
#
#   bench/run.sh [--quick]      (--quick: every case smaller, under 3 minutes in all)
#
# Every program takes --quick and --json PATH and appends one JSON object per case, one a
# line (bench/common/BenchCase.h); its contenders take turns and the figures are medians.
# A program that fails does not stop the others. The machine should be quiet: say how busy
# it was with the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/setup.sh

quick=()
for argument in "$@"; do
  case "$argument" in
    --quick) quick=(--quick) ;;
    *) echo "usage: bench/run.sh [--quick]" >&2; exit 2 ;;
  esac
done

ensure_packages
build_project
export QT_QPA_PLATFORM=offscreen

results=build/bench/results.json
records=$(mktemp)
trap 'rm -f "$records"' EXIT
echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
while IFS= read -r bench; do
  echo "== $(basename "$bench")"
  code=0
  "$bench" "${quick[@]}" --json "$records" || code=$?
  [ "$code" -eq 0 ] || echo "$(basename "$bench") ended with exit code $code"
done < <(find build/bench -type f -perm -u+x -name '*_bench' | sort)
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"

{
  echo '{"cases": ['
  sed '$!s/$/,/' "$records"
  echo ']}'
} >"$results"

# The table, from the records' flat one-line form.
echo
echo "| case | ours s | peer | peer s | floor s | ratio | target | met | ours RSS kB | note |"
echo "|---|---|---|---|---|---|---|---|---|---|"
awk '
  function field(name,    rest) {
    if (!match($0, "\"" name "\": (\"[^\"]*\"|[^,}]*)")) return ""
    rest = substr($0, RSTART + length(name) + 4, RLENGTH - length(name) - 4)
    gsub(/"/, "", rest)
    return rest == "null" ? "" : rest
  }
  {
    ratio = field("ratio"); target = field("target")
    met = (ratio == "" || target == "") ? "" : (ratio + 0 <= target + 0 ? "yes" : "**no**")
    printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", field("case"),
           field("ours_s"), field("peer"), field("peer_s"), field("floor_s"), ratio, target,
           met, field("ours_rss_kb"), field("note")
  }' "$records"
echo
echo "records: $results"
