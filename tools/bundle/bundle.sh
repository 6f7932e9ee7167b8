#!/usr/bin/env bash
# Writes a release folder that runs on a desktop Linux machine without our build packages:
# the given release files, the Qt plugins of qt-plugins.txt, every shared library they need
# beyond the system's (found by walking the NEEDED entries of each shipped binary, and of the
# libraries in loaded-at-run-time.txt; ICU's data made again with only the items of
# icu-items.txt), the forms' fonts with a fontconfig file, and the Debian copyright file of
# every package that a shipped file comes from.
#
#   bundle.sh --output DIR --qt-plugins DIR FILE...
#
# FILE... are the top-level files (the executable, its two libraries, the sample release).
# The folder is written beside DIR and moved into place when it is complete.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
output=
qt_plugins=
files=()
while [ $# -gt 0 ]; do
  case "$1" in
    --output) output=$2; shift 2 ;;
    --qt-plugins) qt_plugins=$2; shift 2 ;;
    *) files+=("$1"); shift ;;
  esac
done
if [ -z "$output" ] || [ -z "$qt_plugins" ] || [ ${#files[@]} -eq 0 ]; then
  echo "usage: bundle.sh --output DIR --qt-plugins DIR FILE..." >&2
  exit 2
fi

source "$here/packages.sh"
source "$here/icu_data.sh"
list() { list_names "$here/$1"; }

mapfile -t system_libraries < <(list system-libraries.txt)
is_system() {
  local name
  for name in "${system_libraries[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}

is_elf() { [ -f "$1" ] && [ "$(head -c 4 "$1" | tr -d '\0')" = $'\x7fELF' ]; }

work="$output.partial"
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lib" "$work/fonts" "$work/LICENSES"

cp -L "${files[@]}" "$work/"
cp "$here/qt.conf" "$here/fonts.conf" "$work/"

# Every file taken from the system, for the licence texts.
origins=()
while read -r plugin; do
  mkdir -p "$work/plugins/$(dirname "$plugin")"
  cp -L "$qt_plugins/$plugin" "$work/plugins/$plugin"
  origins+=("$qt_plugins/$plugin")
done < <(list qt-plugins.txt)

ship_library() {  # name path
  [ -e "$work/lib/$1" ] && return 0
  cp -L "$2" "$work/lib/$1"
  origins+=("$2")
  pending+=("$work/lib/$1")
}

pending=()
while read -r name; do
  path=$(system_library_path "$name")
  [ -n "$path" ] || { echo "bundle: $name (opened at run time) is not installed" >&2; exit 1; }
  ship_library "$name" "$path"
done < <(list loaded-at-run-time.txt)
for elf in "$work"/* "$work"/plugins/*/*; do
  is_elf "$elf" && pending+=("$elf")
done

# Walk the NEEDED entries: each name that is neither the system's nor shipped at the top is
# resolved where the system's loader finds it for that binary (ldd) and shipped in lib/.
while [ ${#pending[@]} -gt 0 ]; do
  elf=${pending[0]}
  pending=("${pending[@]:1}")
  declare -A resolved=()
  while read -r name _ path _; do
    resolved[$name]=$path
  done < <(ldd "$elf" | grep '=>')
  while read -r name; do
    is_system "$name" && continue
    [ -e "$work/$name" ] && continue
    path=${resolved[$name]:-}
    if [ -z "$path" ] || [ "$path" = "not" ]; then
      echo "bundle: $name, needed by $(basename "$elf"), is not found" >&2
      exit 1
    fi
    ship_library "$name" "$path"
  done < <(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  unset resolved
done

# ICU's data, which Qt Core needs, holds only the items of icu-items.txt.
if [ -e "$work/lib/$icu_library" ]; then
  mkdir "$work/icu"
  system_icu_data "$work/icu/$icu_package.dat"
  trimmed_icu_data "$work/icu/$icu_package.dat" "$here/icu-items.txt" "$work/icu/kept.dat"
  icu_data_library "$work/icu/kept.dat" "$work/lib"
  rm -rf "$work/icu"
fi

while read -r font; do
  path=$(fc-list --format '%{file}\n' | grep -m 1 "/$font\$" || true)
  [ -n "$path" ] || { echo "bundle: the font $font is not installed" >&2; exit 1; }
  cp "$path" "$work/fonts/"
  origins+=("$path")
done < <(list fonts.txt)

# Strip first: patchelf's rewritten headers do not always survive a later strip.
# The run paths: the top-level binaries find lib/, every library finds its neighbours, the
# plugins find lib/ two folders up.
for elf in "$work"/* "$work"/lib/* "$work"/plugins/*/*; do
  is_elf "$elf" && strip --strip-unneeded "$elf"
done
for elf in "$work"/*; do
  is_elf "$elf" && patchelf --set-rpath '$ORIGIN:$ORIGIN/lib' "$elf"
done
for elf in "$work"/lib/*; do patchelf --set-rpath '$ORIGIN' "$elf"; done
for elf in "$work"/plugins/*/*; do patchelf --set-rpath '$ORIGIN/../../lib' "$elf"; done

# The copyright file of each package that a shipped file comes from.
declare -A package_of=()
while read -r origin package; do package_of[$origin]=$package; done < <(packages_of "${origins[@]}")
for origin in "${origins[@]}"; do
  package=${package_of[$origin]:-}
  [ -n "$package" ] || { echo "bundle: no package owns $origin" >&2; exit 1; }
  copyright="/usr/share/doc/$package/copyright"
  [ -f "$copyright" ] || { echo "bundle: $copyright is missing" >&2; exit 1; }
  cp -L "$copyright" "$work/LICENSES/$package.txt"
done
# Packages of one source (Qt's four) share one text: it is kept once, linked under each name.
declare -A first_of=()
for text in "$work"/LICENSES/*.txt; do
  sum=$(sha256sum "$text" | cut -d' ' -f1)
  if [ -n "${first_of[$sum]:-}" ]; then ln -f "${first_of[$sum]}" "$text"; else first_of[$sum]=$text; fi
done

rm -rf "$output"
mv "$work" "$output"
trap - EXIT
echo "bundle: $output, $(du -sh "$output" | cut -f1), $(find "$output/lib" -type f | wc -l) libraries"
