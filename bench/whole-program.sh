#!/usr/bin/env bash
# Whole-program benchmark of the mouse-update-rate window through a real X
# server. Starts its own Xvfb and, side by side, four clients: the counting
# build of the program on its own motion path, the same build on Qt's path
# (when the build offers that route), a bare Qt widget that only counts moves
# (the floor of Qt's own event path) and a bare Xlib window that only counts
# motion events (the baseline: what any X client pays). Injects steady streams
# of XTest motion into each client area in turn, at every rate, for several
# rounds (clients in a rotating order), and prints per rate and client the
# median and range over the rounds of: moves handled / injected, CPU time per
# move of all the client's threads and its ratio to the baseline's in the
# same round, context switches per move of all its threads, the X server's CPU
# time per move, the timing fidelity of the handled moves (p50/p90/p99/max of
# |handled interval - sent interval|, per move), and for the program the
# readout repaints per second; then peak RSS and the time to the first
# painted window. Figures measured side by side are the ones to trust: the
# machine is shared and noisy.
#
#   bench/whole-program.sh [--build-dir DIR] [--seconds S] [--rounds N] [--rates "1000 8000 ..."] [--soak]
#
# --soak adds a 60 s stream at 8 kHz to the program for RSS growth.
# Without --build-dir it builds the dev preset's tree (build/dev).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$repo/build/dev
seconds=2
rounds=3
rates="1000 8000 16000 32000"
soak=0
soak_seconds=60
soak_rate=8000
while (($#)); do
  case $1 in
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --rates) rates=$2; shift 2 ;;
    --soak) soak=1; shift ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

# --- Build what the benchmark drives --------------------------------------------
if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  if [[ $build_dir == "$repo/build/dev" ]]; then
    (cd "$repo" && cmake --preset dev >/dev/null)
  else
    cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
fi
cmake --build "$build_dir" -j2 \
  --target mouse-update-rate-counting xlib-baseline qt-floor move-fidelity xinject xclose >/dev/null
program_bin=$build_dir/bench/mouse-update-rate-counting
baseline_bin=$build_dir/bench/xlib-baseline
floor_bin=$build_dir/bench/qt-floor
fidelity_bin=$build_dir/bench/move-fidelity
xinject=$build_dir/tools/xinject/xinject
xclose=$build_dir/tools/xclose/xclose

# --- Own X server and the clients -----------------------------------------------
work=$(mktemp -d)
declare -A pid=() seq=()
xvfb_pid=
cleanup() {
  for p in "${pid[@]}" $xvfb_pid; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

die() { echo "whole-program: $*" >&2; exit 1; }

# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || die "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")

launch() {  # NAME BINARY [VAR=VALUE...]
  local name=$1 binary=$2
  shift 2
  : >"$work/$name.report"
  env MOUSE_RATE_BENCH_REPORT="$work/$name.report" MOUSE_RATE_BENCH_TIMES="$work/$name.times" \
    MOUSE_RATE_BENCH_T0_NS="$(date +%s%N)" "$@" "$binary" >"$work/$name.log" 2>&1 &
  pid[$name]=$!
  seq[$name]=0
}
fact() { sed -n "s/^$2 //p" "$work/$1.report" | tail -n1; }  # NAME KEY
has_fact() { [[ -n $(fact "$1" "$2") ]]; }
is_program() { [[ $1 == program* ]]; }

# The program centres itself; its second instance goes to the top right.
launch program "$program_bin" MOUSE_RATE_BENCH_ROUTE=direct
launch program-qt "$program_bin" MOUSE_RATE_BENCH_ROUTE=qt MOUSE_RATE_BENCH_AT="900 40"
launch qt-floor "$floor_bin"
launch baseline "$baseline_bin"
clients="program program-qt qt-floor baseline"
for name in $clients; do
  wait_for 20 has_fact "$name" geometry || die "$name showed no window: $(cat "$work/$name.log")"
done
# A build without the route switch runs Qt's path only: then "program" is
# that path and there is no second instance to measure.
route_note=
if [[ $(fact program-qt route) != qt ]]; then
  kill "${pid[program-qt]}"
  wait "${pid[program-qt]}" 2>/dev/null || true
  unset 'pid[program-qt]'
  clients="program qt-floor baseline"
  route_note="this build has no route switch: \"program\" runs the one path it has"
fi

# --- Measurements ----------------------------------------------------------------
# Takes a snapshot of NAME into $snap: "MOVES LABEL1_PAINTS LABEL2_PAINTS
# LAST_MOVE_NS LAST_PAINT_NS NOW_NS". Not for $(...): the sequence number
# must survive in this shell.
snap=
snapshot() {  # NAME
  local n=$((seq[$1] + 1))
  seq[$1]=$n
  kill -USR1 "${pid[$1]}"
  wait_for 10 grep -q "^snap $n " "$work/$1.report" || die "$1 wrote no snapshot"
  snap=$(sed -n "s/^snap $n //p" "$work/$1.report")
}
moves=
count_moves() { snapshot "$1"; moves=${snap%% *}; }  # NAME -> $moves

# CPU time in nanoseconds, summed over the live threads of a process
# (/proc/PID/task/*/schedstat: the scheduler's run time, finer than ticks).
sched_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
# Context switches, voluntary and not, summed over the live threads.
ctx_switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches:/ {s += $2} END {printf "%.0f", s}'
}
status_kib() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }  # PID KEY

# Streams walk the client area from 2 px inside its top-left corner; a single
# move (COUNT 1) lands in its middle instead. Qt drops a move to the position
# where it last saw the pointer in the window, even after the pointer has been
# elsewhere, so a stream must never start where the previous single move ended.
inject() {  # NAME RATE COUNT [xinject options...] -> "INJECTED SECONDS"
  local name=$1 rate=$2 count=$3 g x y w h
  shift 3
  read -r x y w h <<<"$(fact "$name" geometry)"
  if ((count == 1)); then
    x=$((x + w / 2)) y=$((y + h / 2)) w=2 h=1
  else
    x=$((x + 2)) y=$((y + 2)) w=$((w - 4)) h=$((h - 4))
  fi
  g=$("$xinject" --rate "$rate" --count "$count" --x "$x" --y "$y" --width "$w" --height "$h" "$@")
  awk '/^injected/ {print $2, $5}' <<<"$g"
}

# Waits until the client has handled what was sent, or has stopped handling.
settle() {  # NAME EXPECTED_MOVES
  local last=-1 now stable=0 deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    count_moves "$1"
    now=$moves
    ((now >= $2)) && return 0
    if ((now == last)); then ((++stable >= 10)) && return 0; else stable=0; fi
    last=$now
    sleep 0.1
  done
}

results=$work/results
capacity=$(fact baseline move_times_capacity)

# One stream of RATE for SECONDS into NAME's client area; appends to
# $results: ROUND RATE NAME INJECTED SECONDS HANDLED CPU_NS CTX XSERVER_NS
# LABEL1_PAINTS LABEL2_PAINTS LAG_MS READOUT P50 P90 P99 MAX. The program then
# gets one more move after a pause, outside the stream's figures: its
# interval text changes for sure, and the time from that move to the next
# paint of a readout shows whether the latest text reaches the screen within
# a refresh.
measure() {  # NAME RATE SECONDS ROUND
  local name=$1 rate=$2 count=$(($2 * $3)) round=$4
  local m0 p10 p20 m1 p11 p21 last_move last_paint cpu0 cpu1 ctx0 ctx1 xs0 xs1 injected elapsed
  local lag=- shown=- fidelity="- - - -" one
  snapshot "$name"
  read -r m0 p10 p20 _ <<<"$snap"
  cpu0=$(sched_ns "${pid[$name]}") ctx0=$(ctx_switches "${pid[$name]}") xs0=$(sched_ns "$xvfb_pid")
  read -r injected elapsed <<<"$(inject "$name" "$rate" "$count" --times "$work/sent")"
  settle "$name" $((m0 + injected))
  snapshot "$name"
  read -r m1 p11 p21 _ <<<"$snap"
  cpu1=$(sched_ns "${pid[$name]}") ctx1=$(ctx_switches "${pid[$name]}") xs1=$(sched_ns "$xvfb_pid")
  # Per move only when every move arrived: a lost one would pair the rest wrongly.
  if ((m1 - m0 == injected && injected <= capacity)); then
    fidelity=$("$fidelity_bin" "$work/sent" "$work/$name.times" "$m0" 2>/dev/null) || fidelity="- - - -"
  fi
  if is_program "$name"; then
    sleep 0.3
    read -r one _ <<<"$(inject "$name" 1000 1)"
    settle "$name" $((m1 + one))
    sleep 0.2  # well over one refresh
    snapshot "$name"
    read -r _ _ _ last_move last_paint _ <<<"$snap"
    lag=$(awk -v a="$last_move" -v b="$last_paint" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
    # The last move came after a pause of over 100 ms, which leaves the
    # average alone: the rate readout still shows the stream's rate.
    shown=$(fact "$name" "painted Label2")
    shown=${shown:-?}
  fi
  echo "$round $rate $name $injected $elapsed $((m1 - m0)) $((cpu1 - cpu0)) $((ctx1 - ctx0))" \
    "$((xs1 - xs0)) $((p11 - p10)) $((p21 - p20)) $lag $shown $fidelity" >>"$results"
}

# Warm every client up (fonts, caches, first-move paths) before measuring.
for name in $clients; do
  count_moves "$name"
  n=$moves
  read -r injected _ <<<"$(inject "$name" 1000 500)"
  settle "$name" $((n + injected))
done

: >"$results"
read -r -a order <<<"$clients"
for ((round = 1; round <= rounds; ++round)); do
  for rate in $rates; do
    for ((i = 0; i < ${#order[@]}; ++i)); do
      measure "${order[(i + round - 1) % ${#order[@]}]}" "$rate" "$seconds" "$round"
    done
  done
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

soak_line=
if ((soak)); then
  rss0=$(status_kib "${pid[program]}" VmRSS)
  count_moves program
  m0=$moves
  read -r injected _ <<<"$(inject program "$soak_rate" $((soak_rate * soak_seconds)))"
  settle program $((m0 + injected))
  count_moves program
  m1=$moves
  rss1=$(status_kib "${pid[program]}" VmRSS)
  soak_line=$(printf 'soak: %d s at %d Hz into the program: handled %d of %d, VmRSS %d -> %d KiB (growth %+d KiB)' \
    "$soak_seconds" "$soak_rate" $((m1 - m0)) "$injected" "$rss0" "$rss1" $((rss1 - rss0)))
fi

declare -A hwm=()
for name in $clients; do hwm[$name]=$(status_kib "${pid[$name]}" VmHWM); done

# Close each program as a window manager would; each must end with exit code 0.
# Both instances share a title: close one, see which ended, then the other.
declare -A exit_code=()
programs=()
for name in $clients; do is_program "$name" && programs+=("$name"); done
while ((${#programs[@]})); do
  "$xclose" --title "mouse update rate" --timeout 10 >/dev/null
  ended=
  code=0
  program_pids=()
  for name in "${programs[@]}"; do program_pids+=("${pid[$name]}"); done
  wait -n -p ended "${program_pids[@]}" || code=$?
  for name in "${programs[@]}"; do
    [[ ${pid[$name]} == "$ended" ]] || continue
    exit_code[$name]=$code
    unset "pid[$name]"
  done
  remaining=()
  for name in "${programs[@]}"; do [[ -v pid[$name] ]] && remaining+=("$name"); done
  programs=("${remaining[@]}")
done

# --- Report ----------------------------------------------------------------------
printf '\nWhole-program benchmark: Xvfb 1280x1024, %s s per stream, %s rounds, %s cores, kernel %s\n' \
  "$seconds" "$rounds" "$(nproc)" "$(uname -r)"
printf 'load average (1/5/15 min): %s at the start, %s after the rounds\n' "$load_start" "$load_end"
printf 'source: %s\n' "$(git -C "$repo" describe --always --dirty 2>/dev/null || echo unknown)"
printf 'refresh rate of the screen as the program sees it: %s Hz\n' "$(fact program refresh_hz)"
[[ -n $route_note ]] && printf '%s\n' "$route_note"
printf 'Each cell: median (min-max) over the rounds.\n\n'

awk -v rates="$rates" -v clients="$clients" '
  function cell(key, digits,   n, i, j, t, v, f) {
    n = count[key]
    if (n == 0) return "-"
    for (i = 1; i <= n; ++i) v[i] = vals[key, i]
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    f = "%." digits "f"
    if (n == 1) return sprintf(f, v[1])
    return sprintf(f " (" f "-" f ")", (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2), v[1], v[n])
  }
  function add(key, value) { if (value != "-" && value != "") vals[key, ++count[key]] = value }
  {
    round = $1; rate = $2; name = $3; inj = $4; el = $5
    k = rate SUBSEP name
    cpu[round, rate, name] = $7 / 1e3 / inj
    add(k SUBSEP "handled", 100 * $6 / inj)
    add(k SUBSEP "sent", inj / el)
    add(k SUBSEP "cpu", $7 / 1e3 / inj)
    add(k SUBSEP "ctx", $8 / inj)
    add(k SUBSEP "xs", $9 / 1e3 / inj)
    if (name ~ /^program/) {
      add(k SUBSEP "paints", $10 / el)
      add(k SUBSEP "paints2", $11 / el)
      add(k SUBSEP "lag", $12)
      shown[k] = shown[k] (shown[k] == "" ? "" : " ") $13
    }
    add(k SUBSEP "p50", $14); add(k SUBSEP "p90", $15); add(k SUBSEP "p99", $16); add(k SUBSEP "max", $17)
    rounds[round] = 1
  }
  END {
    for (r in rounds) for (k in cpu) {
      split(k, part, SUBSEP)
      if (part[1] != r) continue
      base = cpu[r, part[2], "baseline"]
      if (base > 0) add(part[2] SUBSEP part[3] SUBSEP "ratio", cpu[k] / base)
    }
    nr = split(rates, rate_list, " "); nc = split(clients, client_list, " ")
    printf "%-6s %-11s %-20s %-20s %-20s %-18s %-18s %-18s\n", "rate", "client", "handled %", "sent Hz",
      "CPU us/move", "x bare Xlib", "ctx switches/move", "X server us/move"
    for (i = 1; i <= nr; ++i) for (j = 1; j <= nc; ++j) {
      k = rate_list[i] SUBSEP client_list[j]
      printf "%-6s %-11s %-20s %-20s %-20s %-18s %-18s %-18s\n", (j == 1 ? rate_list[i] : ""), client_list[j],
        cell(k SUBSEP "handled", 1), cell(k SUBSEP "sent", 0), cell(k SUBSEP "cpu", 1),
        cell(k SUBSEP "ratio", 2), cell(k SUBSEP "ctx", 2), cell(k SUBSEP "xs", 1)
    }
    printf "\n%-6s %-11s %-19s %-21s %-23s %-25s %-24s %-15s %s\n", "rate", "client", "fidelity p50 us",
      "p90 us", "p99 us", "max us", "paints/s L1 / L2", "lag ms", "readouts"
    for (i = 1; i <= nr; ++i) for (j = 1; j <= nc; ++j) {
      k = rate_list[i] SUBSEP client_list[j]
      paints = "-"
      if (client_list[j] ~ /^program/)
        paints = sprintf("%s / %s", cell(k SUBSEP "paints", 0), cell(k SUBSEP "paints2", 0))
      printf "%-6s %-11s %-19s %-21s %-23s %-25s %-24s %-15s %s\n", (j == 1 ? rate_list[i] : ""), client_list[j],
        cell(k SUBSEP "p50", 1), cell(k SUBSEP "p90", 1), cell(k SUBSEP "p99", 1), cell(k SUBSEP "max", 1),
        paints, cell(k SUBSEP "lag", 1), (shown[k] == "" ? "-" : shown[k])
    }
  }' "$results"

cat <<'EOT'

handled: moves the client handled (for the program: runs of the move handler)
/ moves injected; sent Hz: the rate the injector achieved. CPU us/move: run
time of all the client's threads (/proc/PID/task/*/schedstat) per injected
move; x bare Xlib: that over the bare Xlib client's in the same round. ctx
switches/move: voluntary + involuntary context switches of all its threads
(/proc/PID/task/*/status) per move. X server us/move: Xvfb's run time per
move, which includes taking the injector's XTest requests. fidelity: per move,
|handled interval - sent interval|, where the injector notes when it sent
each move and the client when it handled it (both CLOCK_MONOTONIC); only for
streams of which every move was handled. paints/s: paint events of Label1 /
Label2 per second of stream. lag ms: from the program's move after the
stream (after a pause, so its interval text is new) to the next paint of a
readout. readouts: the rate text Label2 last painted, per round.
EOT
printf '\n%-28s' ""
for name in $clients; do printf ' %10s' "$name"; done
printf '\n%-28s' "peak RSS (VmHWM, KiB)"
for name in $clients; do printf ' %10d' "${hwm[$name]}"; done
printf '\n%-28s' "start to first paint (ms)"
for name in $clients; do printf ' %10.1f' "$(fact "$name" first_paint_ms)"; done
printf '\n(each client keeps the times of its last %s handled moves: %d KiB, resident from the start and\n included in peak RSS; the soak measures growth beyond it)\n' "$capacity" $((capacity * 8 / 1024))
[[ -n $soak_line ]] && printf '\n%s\n' "$soak_line"
for name in "${!exit_code[@]}"; do
  printf '%s closed through WM_DELETE_WINDOW: exit code %d\n' "$name" "${exit_code[$name]}"
done
