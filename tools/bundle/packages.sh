# Sourced by bundle.sh and the bundle tests: where the system's libraries are and which Debian
# package a file comes from.

# The path at which the system's loader finds a library by its file name (as dlopen would).
# The loader's cache is read once, when this file is sourced.
system_library_cache=$(ldconfig -p)
system_library_path() {  # soname
  awk -v name="$1" '$1 == name && /x86-64/ { print $NF; exit }' <<<"$system_library_cache"
}

# The Debian package of each file: prints "path package" for each path that a package owns.
# dpkg knows a file by the path it installed, which on a merged /usr may be the /lib or the
# /usr/lib form, so one dpkg call asks for both forms of each.
packages_of() {  # path...
  local path key package owned
  local -A key_of=() package_at=()
  for path; do
    key=$(readlink -f "$path")
    key_of[$path]=${key#/usr}
  done
  while read -r package owned; do
    package_at[${owned#/usr}]=${package%%[:,]*}
  done < <(for key in "${key_of[@]}"; do echo "$key" "/usr$key"; done | xargs dpkg -S 2>/dev/null |
    sed -n 's/^\([^ ]*\): \(\/.*\)/\1 \2/p')
  for path; do
    package=${package_at[${key_of[$path]}]:-}
    [ -n "$package" ] && echo "$path $package"
  done
  return 0
}

# The names in a list file: one a line, without comments and blank lines.
list_names() {  # file
  sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$1"
}
