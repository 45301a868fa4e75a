#!/usr/bin/env bash
# Whole-program benchmark of the window on Wayland desktops: a headless sway
# and a headless mutter (GNOME), each through the tests' harness. On each, for
# several rounds (clients in a rotating order), starts the counting build of
# the program (on its own hover path, and on Qt's widget routing as
# "program-qt"), the floor of a transport that reads the socket on the GUI
# thread ("floor": bench/wayland-meter-floor, the bare client with the meter's
# move handler and a paced repaint) and the bare Wayland client
# (bench/wayland-baseline) one at a time, finds its window by where the
# pointer enters it, and sends steady streams of pointer motion at every rate
# into a bare strip of its client area through one pointer for the whole run
# (bench/pointer-driver). Prints per
# compositor, rate and client the median and range over the rounds of: motions
# handled / injected, CPU time per injected motion of all the client's
# threads (/proc/PID/task/*/schedstat) and its ratio to the bare client's in
# the same round, context switches per motion, the compositor's CPU per
# motion, and the time from launch to the first paint; the machine's load
# beside every compositor's figures. The machine is shared and noisy: compare
# figures side by side.
#
#   bench/wayland-desktops.sh [--build-dir DIR] [--seconds S] [--rounds N]
#                             [--rates "125 1000 8000"] [--desktops "sway mutter"]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
self=$repo/bench/wayland-desktops.sh
build_dir=$repo/build/dev
seconds=2
rounds=3
rates="125 1000 8000"
desktops="sway mutter"
inner=
while (($#)); do
  case $1 in
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --rates) rates=$2; shift 2 ;;
    --desktops) desktops=$2; shift 2 ;;
    --inner) inner=$2; shift 2 ;;  # run inside a harness: the compositor's name
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

die() { echo "wayland-desktops: $*" >&2; exit 1; }

# --- Outside: build, then one harness per desktop --------------------------------
if [[ -z $inner ]]; then
  if [[ ! -f $build_dir/CMakeCache.txt ]]; then
    if [[ $build_dir == "$repo/build/dev" ]]; then
      (cd "$repo" && cmake --preset dev >/dev/null)
    else
      cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
  fi
  cmake --build "$build_dir" -j2 --target mouse-update-rate-counting wayland-baseline wayland-meter-floor \
    pointer-driver >/dev/null
  printf 'Wayland desktops benchmark: %s s per stream, %s rounds, %s cores, kernel %s\n' \
    "$seconds" "$rounds" "$(nproc)" "$(uname -r)"
  printf 'source: %s\n' "$(git -C "$repo" describe --always --dirty 2>/dev/null || echo unknown)"
  printf 'Each cell: median (min-max) over the rounds.\n'
  for desktop in $desktops; do
    harness=$repo/window/tests/run-with-$desktop.sh
    [[ -f $harness ]] || die "no harness for $desktop"
    bash "$harness" bash "$self" --inner "$desktop" --build-dir "$build_dir" --seconds "$seconds" \
      --rounds "$rounds" --rates "$rates"
  done
  cat <<'EOT'

handled: motions the client handled (the program and the floor: runs of the
move handler) / motions injected. CPU us/motion: run time of all the client's
threads per injected motion; x bare: that over the bare Wayland client's in the
same round.
ctx/motion: voluntary + involuntary context switches of all its threads per
motion. compositor us/motion: the compositor's run time per injected motion
while it served that client. first paint ms: launch to the first paint (the
bare client: to the compositor's first frame callback).
EOT
  exit 0
fi

# --- Inside a harness: the compositor is up, WAYLAND_DISPLAY names it --------------
desktop=$inner
program_bin=$build_dir/bench/mouse-update-rate-counting
baseline_bin=$build_dir/bench/wayland-baseline
floor_bin=$build_dir/bench/wayland-meter-floor
driver_bin=$build_dir/bench/pointer-driver
[[ -n ${COMPOSITOR_PID:-} ]] || die "the harness gave no COMPOSITOR_PID"
# The middle of the one monitor each harness makes, and its bottom-right
# corner: mutter shows a new window at the top-left for a moment before it
# centres it, so the pointer waits at the other end.
case $desktop in
  sway) middle="640 512" corner="1279 1023" ;;
  mutter) middle="320 240" corner="639 479" ;;
  *) die "unknown desktop $desktop" ;;
esac

work=$(mktemp -d)
client_pid=
cleanup() {
  [[ -n $client_pid ]] && kill "$client_pid" 2>/dev/null && wait "$client_pid" 2>/dev/null
  [[ -n ${driver_pid:-} ]] && kill "$driver_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

coproc driver { "$driver_bin" "$desktop"; }
driver_pid=$driver_PID
drive() {  # COMMAND... -> $reply
  echo "$*" >&"${driver[1]}"
  read -r reply <&"${driver[0]}" || die "the pointer driver ended"
  [[ $reply != error* ]] || die "pointer driver: $reply"
}

wait_for() {  # SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}
fact() { sed -n "s/^$1 //p" "$work/report" | tail -n1; }
has_fact() { [[ -n $(fact "$1") ]]; }
sched_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
ctx_switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches:/ {s += $2} END {printf "%.0f", s}'
}
seq_no=0
moves=
count_moves() {
  seq_no=$((seq_no + 1))
  kill -USR1 "$client_pid"
  wait_for 10 grep -q "^snap $seq_no " "$work/report" || die "$name wrote no snapshot"
  moves=$(sed -n "s/^snap $seq_no //p" "$work/report" | cut -d' ' -f1)
}
# Until the client has handled what was sent, or has stopped handling.
settle() {  # EXPECTED
  local last=-1 stable=0 deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    count_moves
    ((moves >= $1)) && return 0
    if ((moves == last)); then ((++stable >= 10)) && return 0; else stable=0; fi
    last=$moves
    sleep 0.1
  done
}

results=$work/results
: >"$results"
# program-qt: the same build with every move through Qt's widget routing, as
# before the form took its hover moves off its windows.
clients=(program program-qt floor baseline)
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 1; round <= rounds; ++round)); do
  for ((i = 0; i < ${#clients[@]}; ++i)); do
    name=${clients[(i + round - 1) % ${#clients[@]}]}
    bin=$program_bin route=direct
    [[ $name == program-qt ]] && route=qt
    [[ $name == baseline ]] && bin=$baseline_bin
    [[ $name == floor ]] && bin=$floor_bin
    : >"$work/report"
    seq_no=0
    # The pointer waits in a corner, outside every window, while the client starts.
    drive move $corner
    MOUSE_RATE_BENCH_REPORT=$work/report MOUSE_RATE_BENCH_TIMES=$work/times MOUSE_RATE_BENCH_ROUTE=$route \
      MOUSE_RATE_BENCH_T0_NS=$(date +%s%N) "$bin" >"$work/$name.log" 2>&1 &
    client_pid=$!
    wait_for 20 has_fact first_paint_ms || die "$name showed no window: $(cat "$work/$name.log")"
    first_paint=$(fact first_paint_ms)
    sleep 0.5  # the compositor places the window once it knows its size
    # Where the pointer enters tells where the client area is. mutter may
    # show a new window at the top-left and centre it later, and after a
    # visit to its own frame Qt brings an enter with no position first: the
    # strip found must then take a move, or the search starts again.
    strip_ok=0
    for ((attempt = 0; attempt < 10 && !strip_ok; ++attempt)); do
      drive move $corner
      enters=$(grep -c '^pointer_enter ' "$work/report" || true)
      drive move $middle
      if [[ $name == baseline || $name == floor ]] && ((attempt > 0)); then
        sleep 0.3  # it reports its first enter only
      else
        wait_for 5 eval '(($(grep -c "^pointer_enter " "$work/report") > enters))' ||
          die "the pointer at $middle did not enter $name's window"
        sleep 0.2
      fi
      read -r ex ey <<<"$(fact pointer_enter)"
      read -r mx my <<<"$middle"
      ox=$((mx - ex)) oy=$((my - ey))
      # A bare strip of the client area, below the program's controls.
      area="$((ox + 8)) $((oy + 256)) 340 56"
      count_moves; m0=$moves
      drive move $((ox + 20)) $((oy + 280))
      drive move $((ox + 21)) $((oy + 280))
      sleep 0.3
      count_moves
      ((moves > m0)) && strip_ok=1 || sleep 0.5
    done
    ((strip_ok)) || die "$name's window took no move where the pointer entered it"
    [[ -n ${BENCH_DEBUG:-} ]] && echo "$name entered at $ex $ey: area $area" >&2
    drive run 1000 500 $area  # warm-up
    for rate in $rates; do
      count=$(awk -v r="$rate" -v s="$seconds" 'BEGIN {printf "%d", r * s}')
      count_moves; settle 0; m0=$moves
      cpu0=$(sched_ns "$client_pid") ctx0=$(ctx_switches "$client_pid") comp0=$(sched_ns "$COMPOSITOR_PID")
      drive run "$rate" "$count" $area
      read -r _ injected elapsed <<<"$reply"
      settle $((m0 + injected))
      m1=$moves
      cpu1=$(sched_ns "$client_pid") ctx1=$(ctx_switches "$client_pid") comp1=$(sched_ns "$COMPOSITOR_PID")
      echo "$round $rate $name $injected $elapsed $((m1 - m0)) $((cpu1 - cpu0)) $((ctx1 - ctx0))" \
        "$((comp1 - comp0)) $first_paint $(cut -d' ' -f1 /proc/loadavg)" >>"$results"
    done
    kill "$client_pid"
    wait "$client_pid" 2>/dev/null || true
    client_pid=
  done
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

printf '\n== %s: load average (1/5/15 min) %s at the start, %s at the end\n' "$desktop" "$load_start" "$load_end"
awk -v rates="$rates" -v clients="${clients[*]}" '
  function cell(key, digits,   n, i, j, t, v, f) {
    n = count[key]
    if (n == 0) return "-"
    for (i = 1; i <= n; ++i) v[i] = vals[key, i]
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    f = "%." digits "f"
    if (n == 1) return sprintf(f, v[1])
    return sprintf(f " (" f "-" f ")", (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2), v[1], v[n])
  }
  function add(key, value) { vals[key, ++count[key]] = value }
  {
    round = $1; rate = $2; name = $3; inj = $4
    k = rate SUBSEP name
    cpu[round, rate, name] = $7 / 1e3 / inj
    add(k SUBSEP "handled", 100 * $6 / inj)
    add(k SUBSEP "cpu", $7 / 1e3 / inj)
    add(k SUBSEP "ctx", $8 / inj)
    add(k SUBSEP "comp", $9 / 1e3 / inj)
    add(k SUBSEP "paint", $10)
    add(k SUBSEP "load", $11)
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
    printf "%-6s %-10s %-20s %-20s %-18s %-18s %-22s %-22s %s\n", "rate", "client", "handled %",
      "CPU us/motion", "x bare", "ctx/motion", "compositor us/motion", "first paint ms", "load (1 min)"
    for (i = 1; i <= nr; ++i) for (j = 1; j <= nc; ++j) {
      k = rate_list[i] SUBSEP client_list[j]
      printf "%-6s %-10s %-20s %-20s %-18s %-18s %-22s %-22s %s\n", (j == 1 ? rate_list[i] : ""),
        client_list[j], cell(k SUBSEP "handled", 1), cell(k SUBSEP "cpu", 1), cell(k SUBSEP "ratio", 2),
        cell(k SUBSEP "ctx", 2), cell(k SUBSEP "comp", 1), cell(k SUBSEP "paint", 0), cell(k SUBSEP "load", 2)
    }
  }' "$results"
