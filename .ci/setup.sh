# Shared by run.sh and test.sh: the Debian packages the project needs, the build, and an
# X server of our own. Source it; it defines functions and runs nothing.

PACKAGES=(qt6-base-dev qt6-base-dev-tools libarchive-dev libb2-dev zlib1g-dev libisal-dev
  nettle-dev libopenmpt-dev libpulse-dev libasound2-dev libxcb1-dev libfontconfig-dev fonts-dejavu-core
  icu-devtools strace locales pulseaudio pulseaudio-utils
  fonts-liberation2 libgtest-dev libgmock-dev xvfb xauth xdotool x11-utils imagemagick openbox
  clang libclang-rt-14-dev libarchive-tools libunarr-dev libbenchmark-dev debootstrap patchelf
  cmake g++ pkg-config make)

# Installs the packages that are missing: with apt-get as root, otherwise prints the one
# command to run and fails.
ensure_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Please run as root:" >&2
    echo "  $command" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures and builds into build/.
build_project() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"${JOBS:-$(nproc)}"
}

# Starts an Xvfb of its own on a free display with its own authority file; sets DISPLAY,
# XAUTHORITY and XVFB_PID. stop_xvfb ends it.
start_xvfb() {
  local display=90
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
  done
  XAUTHORITY="$(mktemp "${TMPDIR:-/tmp}/install-xauth.XXXXXX")"
  xauth -f "$XAUTHORITY" add ":${display}" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  # -noreset: by default the server resets when its last client leaves and refuses
  # connections meanwhile, so a program started right after a short-lived client (xdotool,
  # xdpyinfo) could fail to connect on a slow machine.
  Xvfb ":${display}" -screen 0 1024x768x24 -nolisten tcp -noreset -auth "$XAUTHORITY" \
    >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":${display}" XAUTHORITY
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb did not start on ${DISPLAY}" >&2
  return 1
}

# A second X server with a real window manager (openbox) for the tests of window frames,
# placement and boxes; the other end-to-end tests keep the bare server, where windows are not
# framed. Call after start_xvfb: the same authority file holds both servers' cookies. Sets
# INSTALL_WM_DISPLAY, WM_XVFB_PID and OPENBOX_PID; stop_xvfb ends them too.
start_wm_xvfb() {
  local display=$((${DISPLAY#:} + 1))
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
  done
  xauth -f "$XAUTHORITY" add ":${display}" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  Xvfb ":${display}" -screen 0 1024x768x24 -nolisten tcp -noreset -auth "$XAUTHORITY" \
    >/dev/null 2>&1 &
  WM_XVFB_PID=$!
  export INSTALL_WM_DISPLAY=":${display}"
  for _ in $(seq 100); do
    DISPLAY="$INSTALL_WM_DISPLAY" xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  DISPLAY="$INSTALL_WM_DISPLAY" openbox --sm-disable >/dev/null 2>&1 &
  OPENBOX_PID=$!
  # Ready once it names itself on the root window.
  for _ in $(seq 100); do
    DISPLAY="$INSTALL_WM_DISPLAY" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
      grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "openbox did not start on ${INSTALL_WM_DISPLAY}" >&2
  return 1
}

stop_xvfb() {
  local pid
  for pid in "${OPENBOX_PID:-}" "${WM_XVFB_PID:-}" "${XVFB_PID:-}"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "${XAUTHORITY:-}" ] && rm -f "$XAUTHORITY"
  XVFB_PID=
  WM_XVFB_PID=
  OPENBOX_PID=
}
