# Sourced by bundle.sh and the bundle tests: where the system's libraries are and which Debian
# package a file comes from.

# The path at which the system's loader finds a library by its file name (as dlopen would).
# The loader's cache is read once, when this file is sourced.
system_library_cache=$(ldconfig -p)
system_library_path() {  # soname
  awk -v name="$1" '$1 == name && /x86-64/ { print $NF; exit }' <<<"$system_library_cache"
}

# The Debian package that installed a file. dpkg knows a file by the path it installed, which
# on a merged /usr may be the /lib or the /usr/lib form.
package_of() {  # path
  local path real
  [ -n "$1" ] || return 1
  real=$(readlink -f "$1")
  for path in "$1" "$real" "${real#/usr}" "/usr$real"; do
    dpkg -S "$path" 2>/dev/null | sed -n '1{s/:.*//;s/,.*//;p}' | grep . && return 0
  done
  return 1
}

# The names in a list file: one a line, without comments and blank lines.
list_names() {  # file
  sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$1"
}
