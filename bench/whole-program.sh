#!/usr/bin/env bash
# Whole-program benchmark of the mouse-update-rate window through a real X
# server. Starts its own Xvfb, the counting build of the program, a bare Xlib
# window that only counts motion events (the baseline: what any X client pays)
# and a bare Qt widget that only counts moves (the floor of Qt's own event
# path); injects steady streams of XTest motion into each client area in turn
# and prints for every rate: moves handled / injected, CPU time per move,
# repaints per second of the readouts, and the program/baseline and
# program/Qt-floor ratios; then peak RSS and the time to the first painted
# window. Ratios measured side by side are the figures to trust: the machine
# is shared and noisy.
#
#   bench/whole-program.sh [--build-dir DIR] [--seconds S] [--rates "1000 8000 ..."] [--soak]
#
# --soak adds a 60 s stream at 8 kHz to the program for RSS growth.
# Without --build-dir it builds the dev preset's tree (build/dev).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$repo/build/dev
seconds=3
rates="1000 8000 16000 32000"
soak=0
soak_seconds=60
soak_rate=8000
while (($#)); do
  case $1 in
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rates) rates=$2; shift 2 ;;
    --soak) soak=1; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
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
cmake --build "$build_dir" -j2 --target mouse-update-rate-counting xlib-baseline qt-floor xinject xclose >/dev/null
program_bin=$build_dir/bench/mouse-update-rate-counting
baseline_bin=$build_dir/bench/xlib-baseline
floor_bin=$build_dir/bench/qt-floor
xinject=$build_dir/tools/xinject/xinject
xclose=$build_dir/tools/xclose/xclose

# --- Own X server and the two clients -------------------------------------------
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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || die "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")

launch() {  # NAME BINARY
  local report=$work/$1.report
  : >"$report"
  MOUSE_RATE_BENCH_REPORT=$report MOUSE_RATE_BENCH_T0_NS=$(date +%s%N) "$2" >"$work/$1.log" 2>&1 &
  pid[$1]=$!
  seq[$1]=0
}
fact() { sed -n "s/^$2 //p" "$work/$1.report" | tail -n1; }  # NAME KEY
has_fact() { [[ -n $(fact "$1" "$2") ]]; }

clients="program qt-floor baseline"
launch program "$program_bin"
launch qt-floor "$floor_bin"
launch baseline "$baseline_bin"
for name in $clients; do
  wait_for 20 has_fact "$name" geometry || die "$name showed no window: $(cat "$work/$name.log")"
done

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

# CPU time of all threads, in clock ticks: utime + stime of /proc/PID/stat
# (fields 14 and 15; the command name in field 2 may hold spaces).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
# The same on the scheduler's nanosecond clock, summed over the live threads:
# fine enough for the short low-rate streams, where a 10 ms tick is coarse.
sched_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
status_kib() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }  # PID KEY

# Streams walk the client area from 2 px inside its top-left corner; a single
# move (COUNT 1) lands in its middle instead. Qt drops a move to the position
# where it last saw the pointer in the window, even after the pointer has been
# elsewhere, so a stream must never start where the previous single move ended.
inject() {  # NAME RATE COUNT -> "INJECTED SECONDS"
  local g x y w h
  read -r x y w h <<<"$(fact "$1" geometry)"
  if (($3 == 1)); then
    x=$((x + w / 2)) y=$((y + h / 2)) w=2 h=1
  else
    x=$((x + 2)) y=$((y + 2)) w=$((w - 4)) h=$((h - 4))
  fi
  g=$("$xinject" --rate "$2" --count "$3" --x "$x" --y "$y" --width "$w" --height "$h")
  awk '/^injected/ {print $2, $4}' <<<"$g"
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

clk_tck=$(getconf CLK_TCK)
declare -A result=()

# One stream of RATE for SECONDS into NAME's client area. The program then
# gets one more move after a pause: its interval text changes for sure, and
# the time from that move to the next paint of a readout shows whether the
# latest text reaches the screen within a refresh.
measure() {  # NAME RATE SECONDS
  local name=$1 rate=$2 count=$(($2 * $3))
  local before after cpu0 cpu1 ns0 ns1 injected elapsed m0 p10 p20 m1 p11 p21 last_move last_paint lag=nan
  local shown=-
  snapshot "$name"
  before=$snap
  cpu0=$(cpu_ticks "${pid[$name]}")
  ns0=$(sched_ns "${pid[$name]}")
  read -r injected elapsed <<<"$(inject "$name" "$rate" "$count")"
  read -r m0 p10 p20 _ <<<"$before"
  settle "$name" $((m0 + injected))
  if [[ $name == program ]]; then
    sleep 0.3
    local one
    read -r one _ <<<"$(inject "$name" 1000 1)"
    injected=$((injected + one))
    settle "$name" $((m0 + injected))
    sleep 0.2  # well over one refresh
  fi
  snapshot "$name"
  after=$snap
  cpu1=$(cpu_ticks "${pid[$name]}")
  ns1=$(sched_ns "${pid[$name]}")
  read -r m1 p11 p21 last_move last_paint _ <<<"$after"
  if [[ $name == program ]]; then
    lag=$(awk -v a="$last_move" -v b="$last_paint" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
    # The last move came after a pause of over 100 ms, which leaves the
    # average alone: the rate readout still shows the stream's rate.
    shown=$(fact program "painted Label2")
    shown=${shown:-?}
  fi
  result[$name,$rate]=$(awk -v inj="$injected" -v el="$elapsed" -v handled=$((m1 - m0)) \
    -v cpu=$((cpu1 - cpu0)) -v tck="$clk_tck" -v ns=$((ns1 - ns0)) -v p1=$((p11 - p10)) -v p2=$((p21 - p20)) -v lag="$lag" -v shown="$shown" \
    'BEGIN {
       printf "%d %d %.0f %.1f %.2f %.2f %.0f %.0f %s %s",
         inj, handled, inj / el, 100 * handled / inj, 1e6 * cpu / tck / inj, ns / 1e3 / inj,
         p1 / el, p2 / el, lag, shown
     }')
}

# Warm every client up (fonts, caches, first-move paths) before measuring.
for name in $clients; do
  count_moves "$name"
  n=$moves
  read -r injected _ <<<"$(inject "$name" 1000 500)"
  settle "$name" $((n + injected))
done

for rate in $rates; do
  for name in $clients; do
    measure "$name" "$rate" "$seconds"
  done
done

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

# Close the program as a window manager would; it must end with exit code 0.
"$xclose" --title "mouse update rate" --timeout 10 >/dev/null
exit_code=0
wait "${pid[program]}" || exit_code=$?
unset 'pid[program]'

# --- Report ----------------------------------------------------------------------
printf '\nWhole-program benchmark: Xvfb 1280x1024, %s s per rate, %s cores, load %s, kernel %s\n' \
  "$seconds" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(uname -r)"
printf 'refresh rate of the screen as the program sees it: %s Hz\n\n' "$(fact program refresh_hz)"
printf '%-6s %-9s %8s %8s %8s %8s %9s %9s %11s %7s %7s\n' rate client injected "sent Hz" handled \
  "handled" "CPU us/mv" "sched us" "paints/s" "lag ms" readout
for rate in $rates; do
  first=$rate
  for name in $clients; do
    read -r i h hz pct cpu sch l1 l2 lag shown <<<"${result[$name,$rate]}"
    paints=-
    [[ $name == program ]] && paints="$l1/$l2"
    [[ $name == program ]] || lag=-
    printf '%-6s %-9s %8d %8d %8d %7.1f%% %9.2f %9.2f %11s %7s %7s\n' "$first" "$name" "$i" "$hz" "$h" \
      "$pct" "$cpu" "$sch" "$paints" "$lag" "$shown"
    first=
  done
  read -r _ _ _ ppct pcpu psch _ <<<"${result[program,$rate]}"
  for ref in baseline qt-floor; do
    read -r _ _ _ rpct rcpu rsch _ <<<"${result[$ref,$rate]}"
    awk -v label="/$ref" -v pp="$ppct" -v rp="$rpct" -v pc="$pcpu" -v rc="$rcpu" -v ps="$psch" -v rs="$rsch" \
      'BEGIN { printf "%-6s %-9s %8s %8s %8s %7.2fx %8.2fx %8.2fx\n", "", label, "", "", "", pp / rp,
                 (rc > 0 ? pc / rc : 0), (rs > 0 ? ps / rs : 0) }'
  done
done
cat <<EOT

handled: moves the client handled (for the program: runs of the move handler)
/ moves injected. CPU us/mv: utime+stime of all threads from /proc/PID/stat
(${clk_tck} Hz ticks) per injected move; sched us: the same from the threads'
nanosecond run times (/proc/PID/task/*/schedstat), finer for short streams.
paints/s: paint events of Label1/Label2 per second of stream. lag ms: from the
program's last move (after a pause, so its interval text is new) to the next
paint of a readout. readout: the rate text Label2 last painted for the stream.
Ratio rows: program / baseline and program / qt-floor.
EOT
printf '\n%-28s %10s %10s %10s %9s\n' "" program qt-floor baseline "/baseline"
awk -v p="${hwm[program]}" -v f="${hwm[qt-floor]}" -v b="${hwm[baseline]}" \
  'BEGIN {printf "%-28s %10d %10d %10d %8.1fx\n", "peak RSS (VmHWM, KiB)", p, f, b, p / b}'
awk -v p="$(fact program first_paint_ms)" -v f="$(fact qt-floor first_paint_ms)" \
  -v b="$(fact baseline first_paint_ms)" \
  'BEGIN {printf "%-28s %10.1f %10.1f %10.1f %8.1fx\n", "start to first paint (ms)", p, f, b, p / b}'
[[ -n $soak_line ]] && printf '\n%s\n' "$soak_line"
printf '\nprogram closed through WM_DELETE_WINDOW: exit code %d\n' "$exit_code"
