#!/usr/bin/env bash
# Runs a command on a private Xvfb at 96 dpi, so that the window tests need
# no display of their own: Xvfb picks a free display number and reports it.
# COMPOSITOR_PID names the X server's process, as the compositors' harnesses
# name theirs, for benchmarks.
set -euo pipefail

work=$(mktemp -d)
xvfb=
cleanup() {
  if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
  [[ -s $work/display ]] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1
  fi
  sleep 0.05
done
[[ -s $work/display ]] || { echo "Xvfb reported no display" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$work/display")" COMPOSITOR_PID=$xvfb
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

status=0
"$@" || status=$?
exit "$status"
