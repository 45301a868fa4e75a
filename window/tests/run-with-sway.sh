#!/usr/bin/env bash
# Runs a command as a client of a private headless sway (a wlroots compositor:
# no GPU, no input devices, no Xwayland), so that the Wayland tests need no
# session of their own. sway refuses to run as root: as root it runs as the
# unprivileged user nobody in a runtime directory that user owns, and the
# command connects by the socket's absolute path. swaymsg finds sway's IPC
# socket through SWAYSOCK.
#   --scale N     the output's scale (HiDPI tests); 1 unless given
#   --mode WxH    the output's mode; 1280x1024 unless given. The fractional
#                 scale tests take one whose logical size at each of their
#                 scales is whole, so that sway's layout and grim's capture
#                 are the mode's pixels exactly.
# The window runs on the Qt platform WAYLAND_TEST_PLATFORM names
# (QT_QPA_PLATFORM), or on the one the program chooses unless set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/server_harness.sh"

scale=1 mode=1280x1024
while [[ ${1-} == --scale || ${1-} == --mode ]]; do
  case $1 in
    --scale) scale=$2 ;;
    --mode) mode=$2 ;;
  esac
  shift 2
done

runtime=$work/sway-runtime
mkdir -m 0700 "$runtime"
cat >"$work/config" <<CONFIG
xwayland disable
output HEADLESS-1 mode $mode position 0 0 scale $scale
CONFIG

as_compositor_user=()
if ((EUID == 0)); then
  chmod 0755 "$work"
  chmod 0644 "$work/config"
  chown 65534:65534 "$runtime"
  as_compositor_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${as_compositor_user[@]}" test -w "$runtime" -a -r "$work/config" || {
    echo "user 65534 cannot reach $runtime (is a folder above it closed to others? set TMPDIR)" >&2
    exit 1
  }
fi

env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  "${as_compositor_user[@]}" sway --config "$work/config" >"$work/sway.log" 2>&1 &
sway_pid=$!
server_pids+=("$sway_pid")

socket= ipc=
for _ in $(seq 200); do
  socket=$(find "$runtime" -maxdepth 1 -type s -name 'wayland-*' -print -quit)
  ipc=$(find "$runtime" -maxdepth 1 -type s -name 'sway-ipc.*.sock' -print -quit)
  [[ -n $socket && -n $ipc ]] && SWAYSOCK=$ipc swaymsg -t get_version >/dev/null 2>&1 && break
  if ! kill -0 "$sway_pid" 2>/dev/null; then
    echo "sway did not start:" >&2; cat "$work/sway.log" >&2; exit 1
  fi
  sleep 0.05
done
[[ -n $socket && -n $ipc ]] || { echo "sway offered no sockets:" >&2; cat "$work/sway.log" >&2; exit 1; }

export WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc COMPOSITOR_PID=$sway_pid
run_client "${WAYLAND_TEST_PLATFORM-}" "$@"
exit "$status"
