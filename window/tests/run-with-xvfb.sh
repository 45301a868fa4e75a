#!/usr/bin/env bash
# Runs a command on a private Xvfb at 96 dpi, so that the window tests need
# no display of their own: Xvfb picks a free display number and reports it.
# COMPOSITOR_PID names the X server's process, as the compositors' harnesses
# name theirs, for benchmarks.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/server_harness.sh"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server_pids+=($!)
wait_for 10 "$!" test -s "$work/display" || die "Xvfb did not start:" "$work/xvfb.log"

export DISPLAY=":$(head -n1 "$work/display")" COMPOSITOR_PID=${server_pids[-1]}
run_client xcb "$@"
exit "$status"
