#!/usr/bin/env bash
# ICU's data in the bundle holds every item that the installer loads: installations with
# UTF-8 names and with names in an old code page, under four locales, are traced with the
# same tool that found the items (tools/bundle/trace_icu_items.sh), and every item traced
# must be in the bundle's libicudata.so.72. ICU falls back without an error where an item is
# missing, so only the trace can tell.
#
#   icu_items_test.sh BUNDLE SOURCE_DIR MKRAR
set -uo pipefail
bundle=$1
source_dir=$2
mkrar=$3
tools="$source_dir/tools/bundle"
source "$tools/packages.sh"
source "$tools/icu_data.sh"
source "$source_dir/tests/bundle/non_ascii_names.sh"

[ -x "$bundle/install" ] || { echo "FAIL: no bundle at $bundle"; exit 1; }
for tool in strace icupkg xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/icu-items-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

make_name_archives "$mkrar" "$work/names" || { echo "FAIL: the archives could not be made"; exit 1; }
releases=()
for kind in utf8 oem; do
  cp -a "$bundle" "$work/$kind"
  rm -f "$work/$kind"/disk1.*
  cp "$work/names/$kind.rar" "$work/$kind/"
  printf '%s\r\n' '[TITLE]' "$kind" '[DESCRIPTION]' '[FILENAME]' "$kind.rar" >"$work/$kind/install.ini"
  releases+=("$work/$kind")
done

traced=$(bash "$tools/trace_icu_items.sh" "$source_dir" "${releases[@]}") ||
  { echo "FAIL: the trace did not complete"; exit 1; }
[ -n "$traced" ] || { echo "FAIL: no item was traced: the trace saw none of ICU's lookups"; exit 1; }
icu_data_of "$bundle/lib/$icu_library" "$work/$icu_package.dat"
kept=$(icupkg -l "$work/$icu_package.dat")
missing=$(comm -23 <(sort -u <<<"$traced") <(sort -u <<<"$kept"))
echo "traced: $(echo $traced); kept: $(echo $kept)"
[ -z "$missing" ] || { echo "FAIL: the bundle's ICU data lacks $(echo $missing)"; exit 1; }
