#!/usr/bin/env bash
# The configure's answer when the program's own Wayland platform cannot be
# built, and the build without it, each in a small tree of its own (no tests,
# no benchmarks):
#   wayland-platform-option.sh stop SOURCE TREE [LAUNCHER]
#     Qt's platform headers missing: the configure stops and says what is
#     missing and how to build without the platform.
#   wayland-platform-option.sh off SOURCE TREE [LAUNCHER]
#     -DMOUSE_RATE_WAYLAND_PLATFORM=OFF: the program builds, and on a Wayland
#     session (a private sway) it starts on Qt's Wayland plugin.
# LAUNCHER (ccache) compiles the off tree from the cache the other trees fill.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
  echo "wayland-platform-option: FAIL: $1" >&2
  [[ -n ${2-} && -s $2 ]] && cat "$2" >&2
  exit 1
}

# Run inside run-with-sway.sh: the program on a Wayland session with no X
# display; it must map Qt's Wayland plugin and show its window on sway.
if [[ $1 == on-sway ]]; then
  program=$2
  export XDG_SESSION_TYPE=wayland
  "$program" >"$3" 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
  shown() { SWAYSOCK=$SWAYSOCK swaymsg -t get_tree | grep -q "\"pid\": $pid,"; }
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended on the Wayland session" "$3"
    shown && break
    sleep 0.05
  done
  shown || fail "the program's window did not come up on sway" "$3"
  plugins=$(grep -Eo '/platforms/libq[^ ]*\.so' "/proc/$pid/maps" | sort -u || true)
  [[ $plugins == *libqwayland* ]] || fail "the window is not on Qt's Wayland plugin; platform plugins loaded: ${plugins:-none}"
  [[ $plugins != *libqxcb* ]] || fail "Qt's X11 plugin was loaded too: $plugins"
  echo "wayland-platform-option: on Qt's Wayland plugin ($(basename "$plugins"))"
  exit 0
fi

mode=$1 source=$2 tree=$3 launcher=${4-}
small=(-DBUILD_TESTING=OFF -DMOUSE_RATE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
[[ -n $launcher ]] && small+=("-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher" "-DCMAKE_C_COMPILER_LAUNCHER=$launcher")
mkdir -p "$tree"
log=$tree.log

case $mode in
stop)
  rm -rf "$tree"
  # The result of the configure's compile check of Qt's platform headers,
  # given as a system without them leaves it (the check then keeps it).
  if cmake -S "$source" -B "$tree" "${small[@]}" -DMOUSE_RATE_QT_PLATFORM_HEADERS=OFF >"$log" 2>&1; then
    fail "the configure went on without Qt's platform headers" "$log"
  fi
  said=$(tr -s ' \n' '  ' <"$log")
  for part in "The program's own Wayland platform cannot be built; missing: Qt's platform headers (qt6-base-private-dev)." \
              "configure with -DMOUSE_RATE_WAYLAND_PLATFORM=OFF"; do
    [[ $said == *"$part"* ]] || fail "the configure did not say: $part" "$log"
  done
  [[ ! -f $tree/Makefile && ! -f $tree/build.ninja ]] || fail "the configure wrote a build system" "$log"
  echo "wayland-platform-option: the configure stopped and named what is missing"
  ;;
off)
  cmake -S "$source" -B "$tree" "${small[@]}" -DMOUSE_RATE_WAYLAND_PLATFORM=OFF >"$log" 2>&1 ||
    fail "the configure without the own platform failed" "$log"
  cmake --build "$tree" -j4 --target mouse-update-rate >>"$log" 2>&1 || fail "the build without the own platform failed" "$log"
  program=$tree/window/mouse-update-rate
  WAYLAND_TEST_PLATFORM='' bash "$here/run-with-sway.sh" bash "$0" on-sway "$program" "$tree.program.log"
  ;;
*)
  echo "usage: $0 stop|off SOURCE TREE [LAUNCHER]" >&2
  exit 2
  ;;
esac
