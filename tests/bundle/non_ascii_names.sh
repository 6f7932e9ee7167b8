# Sourced by installation_test.sh: two archives whose names are not ASCII, and the checks of
# their installed files. utf8.rar (RAR 5) holds UTF-8 names: German, Turkish (a dotted
# capital I and a dotless i) and Japanese. oem.rar (RAR 4, as an MS-DOS archiver wrote it)
# holds a name in code page 437, in which the bytes 84 and 94 are ä and ö.

make_name_archives() {  # mkrar folder
  local mkrar=$1 dir=$2
  mkdir -p "$dir/utf8/Grüße/日本語" "$dir/oem" || return 1
  echo one >"$dir/utf8/Grüße/İstanbul ıi.txt"
  echo two >"$dir/utf8/Grüße/日本語/ファイル.txt"
  "$mkrar" --rar5 -C "$dir/utf8" "$dir/utf8.rar" Grüße >/dev/null || return 1
  echo three >"$dir/oem/Xrger Yl.txt"
  "$mkrar" -C "$dir/oem" "$dir/oem.rar" "Xrger Yl.txt" >/dev/null || return 1
  patch_oem_name "$dir/oem.rar"
}

# mkrar writes names as UTF-8 (with RAR 4's Unicode flag where they are not ASCII), so the
# name is written in ASCII and then patched: its two placeholders become the code page's
# bytes, the host system MS-DOS, and the header's check value (the low half of the CRC-32 of
# the header after it, little-endian, as gzip's trailer holds it) is made again.
patch_oem_name() {  # archive
  local archive=$1 name start size
  name=$(grep -obUaF 'Xrger Yl.txt' "$archive" | head -n 1 | cut -d: -f1)
  [ -n "$name" ] || return 1
  # The name follows the 32 bytes of the file header's fixed fields.
  start=$((name - 32))
  [ "$(od -An -tx1 -j $((start + 2)) -N 1 "$archive" | tr -d ' ')" = 74 ] || return 1
  size=$(od -An -tu2 -j $((start + 5)) -N 2 "$archive" | tr -d ' ')
  patch_bytes() { printf "$2" | dd of="$archive" bs=1 seek="$1" conv=notrunc status=none; }
  patch_bytes "$name" '\x84'
  patch_bytes $((name + 6)) '\x94'
  patch_bytes $((start + 15)) '\x00'
  dd if="$archive" bs=1 skip=$((start + 2)) count=$((size - 2)) status=none | gzip -c |
    tail -c 8 | head -c 2 | dd of="$archive" bs=1 seek="$start" conv=notrunc status=none
}

utf8_names_installed() {  # folder
  [ "$(cat "$1/Grüße/İstanbul ıi.txt" 2>/dev/null)" = one ] &&
    [ "$(cat "$1/Grüße/日本語/ファイル.txt" 2>/dev/null)" = two ] ||
    { echo "not in place; the folder holds: $(cd "$1" && find Grüße 2>&1 | paste -sd' ')"; return 1; }
}

oem_names_installed() {  # folder
  [ "$(cat "$1/ärger öl.txt" 2>/dev/null)" = three ] ||
    { echo "ärger öl.txt is not in place; the folder holds: $(ls "$1" | paste -sd' ')"; return 1; }
}
