# Sourced by bundle.sh and trace_icu_items.sh after packages.sh: ICU's data library, taken
# apart and made again with Debian's icu-devtools (icupkg, genccode). The system's
# libicudata.so.N holds one data package, the symbol icudtN_dat; a library made here holds
# another under the same name.

icu_library=libicudata.so.72
icu_version=${icu_library##*.so.}
# The package's name inside the data: version and l for little-endian ASCII.
icu_package=icudt${icu_version}l

# Writes the system's data package to OUT.
system_icu_data() {  # out
  local library
  library=$(system_library_path "$icu_library")
  [ -n "$library" ] || { echo "bundle: $icu_library is not installed" >&2; return 1; }
  icu_data_of "$library" "$1"
}

# Writes the data package that the data library LIBRARY holds to OUT.
icu_data_of() {  # library out
  local library=$1 symbol address size section_address section_offset
  symbol=icudt${icu_version}_dat
  read -r address size < <(nm -D -S --defined-only "$library" | awk -v s="$symbol" '$4 == s { print $1, $2 }')
  [ -n "$size" ] || { echo "bundle: $library has no $symbol" >&2; return 1; }
  read -r section_address section_offset < <(readelf -SW "$library" |
    awk '$2 == ".rodata" { print $4, $5 }')
  dd if="$library" of="$2" iflag=skip_bytes,count_bytes status=none \
    skip=$((0x$address - 0x$section_address + 0x$section_offset)) count=$((0x$size))
}

# Writes a data package of the items in SOURCE that the patterns of ITEMS match (one a line,
# as icupkg -l names items; * matches any characters).
trimmed_icu_data() {  # source items out
  local items pattern name
  local -a patterns
  items=$(mktemp -d "${TMPDIR:-/tmp}/icu-items.XXXXXX")
  mapfile -t patterns < <(list_names "$2")
  while read -r name; do
    for pattern in "${patterns[@]}"; do
      # shellcheck disable=SC2053 # the pattern is a glob
      [[ $name == $pattern ]] && { echo "$name"; break; }
    done
  done < <(icupkg -l "$1") >"$items/list.txt"
  icupkg -d "$items" -x "$items/list.txt" "$1" &&
    icupkg -s "$items" -a "$items/list.txt" new "$items/$icu_package.dat" &&
    mv "$items/$icu_package.dat" "$3"
  local status=$?
  rm -rf "$items"
  return $status
}

# Writes DIR/libicudata.so.N holding the data package PACKAGE.
icu_data_library() {  # package dir
  local sources
  sources=$(mktemp -d "${TMPDIR:-/tmp}/icu-library.XXXXXX")
  cp "$1" "$sources/$icu_package.dat"
  genccode -q -a gcc -e "icudt$icu_version" -d "$sources" "$sources/$icu_package.dat" &&
    cc -shared -Wl,-soname,"$icu_library" -Wl,-z,noexecstack -o "$2/$icu_library" \
      "$sources/${icu_package}_dat.S"
  local status=$?
  rm -rf "$sources"
  return $status
}
