# Sourced by the bundle tests after tools/bundle/packages.sh: a minimal Debian 12 root file
# system with only the system's libraries that the bundle leaves out, made once per build
# folder.

# The first Debian package mirror of this machine's apt configuration that serves the suite.
apt_mirror() {  # suite
  local suite=$1 file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v suite="$suite" '
      /^[[:space:]]*$/ { if (types ~ /deb( |$)/ && (" " suites " ") ~ (" " suite " ")) { print uri; exit }
                         types = suites = uri = ""; next }
      /^Types:/ { $1 = ""; types = $0 }
      /^Suites:/ { $1 = ""; suites = $0 }
      /^URIs:/ { uri = $2 }
      END { if (types ~ /deb( |$)/ && (" " suites " ") ~ (" " suite " ")) print uri }' "$file" |
      head -n 1 | grep . && return 0
  done
  [ -f /etc/apt/sources.list ] &&
    awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2; exit }' /etc/apt/sources.list | grep .
}

# The Debian packages of this machine that hold the libraries named in the bundle's list of
# the system's libraries.
system_packages() {  # system-libraries.txt
  local name path paths=()
  while read -r name; do
    path=$(system_library_path "$name")
    [ -n "$path" ] && paths+=("$path")
  done < <(list_names "$1")
  packages_of "${paths[@]}" | cut -d' ' -f2 | sort -u
}

# Makes the root in $1 unless it is there already with the same packages (and `locales`, for
# localedef); prints why and fails when it cannot. The root is written beside its final name and moved there once complete, so
# that a run cut short is not taken for a root.
make_minimal_root() {  # root system-libraries.txt
  local root=$1 mirror packages
  packages=$({ system_packages "$2"; echo locales; } | sort -u | paste -sd,)
  [ -x "$root/bin/sh" ] && [ "$(cat "$root/etc/bundle-test-packages" 2>/dev/null)" = "$packages" ] &&
    return 0
  if [ "$(id -u)" -ne 0 ]; then echo "not root: debootstrap and chroot need root"; return 1; fi
  command -v debootstrap >/dev/null || { echo "debootstrap is not installed"; return 1; }
  mirror=$(apt_mirror bookworm) || { echo "no bookworm mirror in the apt configuration"; return 1; }
  rm -rf "$root.partial"
  # In a mount namespace of its own, so that the file systems debootstrap mounts in the root
  # go away with it, also when it fails or is stopped.
  if ! timeout 600 unshare --mount --kill-child debootstrap --variant=minbase --include="$packages" \
    bookworm "$root.partial" "$mirror" >"$root.log" 2>&1; then
    rm -rf "$root.partial"
    echo "debootstrap failed (log: $root.log)"
    return 1
  fi
  rm -f "$root.partial/var/cache/apt/archives"/*.deb
  echo "$packages" >"$root.partial/etc/bundle-test-packages"
  rm -rf "$root"
  mv "$root.partial" "$root"
}
