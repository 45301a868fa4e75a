# What the run-with-*.sh harnesses share; each sources it after
# `set -euo pipefail`. It gives them a folder of the run's own, $work, removed
# on exit after the servers listed in server_pids (stopped newest first); a
# wait for a server to come up that gives up when the server dies; and the
# command run as the server's client.

work=$(mktemp -d)
server_pids=()
stop_servers() {
  local i
  for ((i = ${#server_pids[@]} - 1; i >= 0; --i)); do
    { kill "${server_pids[i]}" && wait "${server_pids[i]}"; } 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_servers EXIT

# die MESSAGE [LOG...]: MESSAGE and every LOG that has something in it, then exit 1.
die() {
  echo "$(basename "$0" .sh): $1" >&2
  shift
  local log
  for log; do [[ -s $log ]] && { echo "--- $(basename "$log")" >&2; cat "$log" >&2; }; done
  exit 1
}

# wait_for SECONDS PID COMMAND...: polls COMMAND until it succeeds, for at most
# SECONDS while PID lives. COMMAND may be a function that sets variables.
wait_for() {
  local deadline=$((SECONDS + $1)) pid=$2
  shift 2
  until "$@" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || return 1
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# run_client PLATFORM COMMAND...: runs COMMAND on Qt's PLATFORM (xcb,
# wayland, mouse-rate-wayland or a list of them), or with an empty PLATFORM on
# the one the program chooses for itself, with a runtime folder of its own and
# no way to the other kind of display; its exit status lands in $status.
run_client() {
  local platform=$1
  shift
  if [[ -n $platform ]]; then export QT_QPA_PLATFORM=$platform; else unset QT_QPA_PLATFORM; fi
  export XDG_RUNTIME_DIR=$work/client-runtime
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  if [[ $platform == xcb ]]; then unset WAYLAND_DISPLAY; else unset DISPLAY; fi
  status=0
  "$@" || status=$?
}
