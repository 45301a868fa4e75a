#!/usr/bin/env bash
# with-hidden-globals.sh INTERFACES COMMAND...: runs COMMAND as a client of
# the compositor WAYLAND_DISPLAY names, through wayland_hide_globals.py, so
# that the compositor seems to lack the globals named in INTERFACES (a
# comma-separated list). Meant to run inside a run-with-*.sh harness.
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
interfaces=$1
shift
[[ -n ${WAYLAND_DISPLAY:-} && -n ${XDG_RUNTIME_DIR:-} ]] || { echo "with-hidden-globals: no compositor" >&2; exit 1; }
socket=$XDG_RUNTIME_DIR/hidden-globals
IFS=, read -r -a hidden <<<"$interfaces"
coproc proxy { exec python3 "$here/wayland_hide_globals.py" "$socket" "$WAYLAND_DISPLAY" "${hidden[@]}"; }
proxy_pid=$proxy_PID
trap 'kill "$proxy_pid" 2>/dev/null || true; rm -f "$socket"' EXIT
read -r -t 10 line <&"${proxy[0]}" && [[ $line == listening ]] ||
  { echo "with-hidden-globals: the proxy did not start" >&2; exit 1; }
status=0
WAYLAND_DISPLAY=$socket "$@" || status=$?
exit "$status"
