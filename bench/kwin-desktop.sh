#!/usr/bin/env bash
# What KDE Plasma's compositor delivers to an application: the counting build
# of the program, the floor of a transport read on the GUI thread
# (bench/wayland-meter-floor) and a bare Wayland client (which only counts
# motion events) side by side on a private headless kwin
# (window/tests/run-with-kwin.sh), each driven in turn by kwininject through
# kwin's fake input at every rate, for several rounds (clients in a rotating
# order). Prints per rate and client the median and range over the rounds of:
# motions handled / injected, CPU time per motion of all the client's
# threads, context switches per motion, kwin's CPU time per motion (which
# includes taking the injector's requests), and the time from launch to each
# client's first paint, with the machine's load average. The machine is
# shared and noisy: trust figures measured side by side.
#
#   bench/kwin-desktop.sh [--build-dir DIR] [--seconds S] [--rounds N] [--rates "125 1000 8000"]
#
# Without --build-dir it builds the dev preset's tree (build/dev).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$repo/build/dev
seconds=2
rounds=3
rates="125 1000 8000"
args=("$@")
while (($#)); do
  case $1 in
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --rates) rates=$2; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

program_bin=$build_dir/bench/mouse-update-rate-counting
baseline_bin=$build_dir/bench/wayland-baseline
floor_bin=$build_dir/bench/wayland-meter-floor
kwininject=$build_dir/tools/kwininject/kwininject

# --- Build, then run again inside a private kwin ---------------------------------
if [[ -z ${KWIN_PID-} ]]; then
  if [[ ! -f $build_dir/CMakeCache.txt ]]; then
    if [[ $build_dir == "$repo/build/dev" ]]; then
      (cd "$repo" && cmake --preset dev >/dev/null)
    else
      cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
  fi
  cmake --build "$build_dir" -j2 --target mouse-update-rate-counting wayland-baseline wayland-meter-floor \
    kwininject >/dev/null
  exec bash "$repo/window/tests/run-with-kwin.sh" --fake-input "$kwininject" \
    bash "$0" "${args[@]}"
fi

work=$(mktemp -d)
declare -A pid=() seq=() geometry=() gone=()
cleanup() {
  for p in "${pid[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

die() { echo "kwin-desktop: $*" >&2; exit 1; }

# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}

launch() {  # NAME BINARY
  : >"$work/$1.report"
  env MOUSE_RATE_BENCH_REPORT="$work/$1.report" MOUSE_RATE_BENCH_T0_NS="$(date +%s%N)" \
    "$2" >"$work/$1.log" 2>&1 &
  pid[$1]=$!
  seq[$1]=0
}
fact() { sed -n "s/^$2 //p" "$work/$1.report" | tail -n1; }  # NAME KEY
has_fact() { [[ -n $(fact "$1" "$2") ]]; }

# Takes a snapshot of NAME into $snap: "MOVES ...". Not for $(...): the
# sequence number must survive in this shell. Fails when NAME has gone.
snap=
snapshot() {  # NAME
  local n=$((seq[$1] + 1))
  seq[$1]=$n
  kill -USR1 "${pid[$1]}" 2>/dev/null || return 1
  if ! wait_for 10 grep -q "^snap $n " "$work/$1.report"; then
    kill -0 "${pid[$1]}" 2>/dev/null && die "$1 wrote no snapshot"
    return 1
  fi
  snap=$(sed -n "s/^snap $n //p" "$work/$1.report")
}
moves=
count_moves() { snapshot "$1" || return 1; moves=${snap%% *}; }  # NAME -> $moves

# CPU time in nanoseconds, summed over the live threads of a process.
sched_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
# Voluntary and involuntary context switches, summed over its live threads.
ctx_switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches:/ {s += $2} END {printf "%.0f", s}'
}

# Runs a kwin script (org.kde.kwin.Scripting) that ends by printing
# "MARKER done"; what it prints lands in kwin's log as "js: ..." lines.
script_seq=0
run_kwin_script() {  # MARKER FILE
  local id
  id=$(gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.loadScript \
         "$2" "$1" | tr -dc 0-9)
  gdbus call --session -d org.kde.KWin -o "/$id" -m org.kde.kwin.Script.run >/dev/null
  wait_for 10 grep -q "^js: $1 done" "$KWIN_LOG" || die "kwin ran no script"
  gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.unloadScript \
    "$1" >/dev/null
}

# kwin knows where the windows are (a Wayland client does not): a kwin
# script prints each window's pid and surface rectangle.
kwin_windows() {  # -> lines "PID X Y W H"
  local marker="bench-windows-$((++script_seq))"
  cat >"$work/$marker.js" <<SCRIPT
var windows = workspace.clientList();
for (var i = 0; i < windows.length; ++i) {
    var g = windows[i].bufferGeometry;
    print("$marker " + windows[i].pid + " " + g.x + " " + g.y + " " + g.width + " " + g.height);
}
print("$marker done");
SCRIPT
  run_kwin_script "$marker" "$work/$marker.js"
  sed -n "s/^js: $marker \([0-9].*\)/\1/p" "$KWIN_LOG"
}
move_window() {  # PID X Y
  local marker="bench-move-$((++script_seq))"
  cat >"$work/$marker.js" <<SCRIPT
var windows = workspace.clientList();
for (var i = 0; i < windows.length; ++i) {
    if (windows[i].pid == $1) {
        var g = windows[i].frameGeometry;
        windows[i].frameGeometry = {x: $2, y: $3, width: g.width, height: g.height};
    }
}
print("$marker done");
SCRIPT
  run_kwin_script "$marker" "$work/$marker.js"
}
locate_windows() {
  local line p x y w h
  geometry=()
  while read -r p x y w h; do
    for name in $clients; do
      if [[ ${pid[$name]} == "$p" ]]; then geometry[$name]="$x $y $w $h"; fi
    done
  done < <(kwin_windows)
}

# One fake-input device for the whole run, as a mouse stays plugged in: kwin
# takes the seat's pointer away while no pointer device exists, and clients
# lose the first motions after it comes back.
coproc injector { "$kwininject" --stdin; }
pid[injector]=$injector_PID
inject_run() {  # kwininject options -> "INJECTED SECONDS"
  local reply
  echo "$*" >&"${injector[1]}"
  read -r reply <&"${injector[0]}" || die "kwininject has gone"
  awk '/^injected/ {print $2, $5}' <<<"$reply"
}

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
# The pointer starts in the middle of the screen, where the program appears.
inject_run --rate 1000 --count 1 --x 0 --y 0 --width 2 --height 1 >/dev/null
clients="program"
launch program "$program_bin"
if [[ -x $baseline_bin ]]; then
  launch baseline "$baseline_bin"
  clients="program baseline"
fi
if [[ -x $floor_bin ]]; then
  launch floor "$floor_bin"
  clients="$clients floor"
fi
for name in $clients; do
  wait_for 20 has_fact "$name" first_paint_ms || die "$name showed no window: $(cat "$work/$name.log")"
done
sleep 0.5
locate_windows
for name in $clients; do [[ -n ${geometry[$name]-} ]] || die "kwin shows no window of $name"; done
# A window on top of the program's goes to a free corner of the screen: the
# bare client to the top-left, the floor to the bottom-right.
declare -A corner=([baseline]="20 20" [floor]="880 640")
read -r px py pw ph <<<"${geometry[program]}"
moved=0
for name in $clients; do
  [[ -v corner[$name] ]] || continue
  read -r bx by bw bh <<<"${geometry[$name]}"
  if ((bx < px + pw && px < bx + bw && by < py + ph && py < by + bh)); then
    move_window "${pid[$name]}" ${corner[$name]}
    moved=1
  fi
done
if ((moved)); then
  sleep 0.5
  locate_windows
fi

# One stream walks the client area from 2 px inside its top-left corner.
inject() {  # NAME RATE COUNT -> "INJECTED SECONDS"
  local x y w h
  read -r x y w h <<<"${geometry[$1]}"
  inject_run --rate "$2" --count "$3" --x $((x + 2)) --y $((y + 2)) --width $((w - 4)) \
    --height $((h - 4))
}

# Waits until the client has handled what was sent, or has stopped handling.
settle() {  # NAME EXPECTED_MOVES
  local last=-1 now stable=0 deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    count_moves "$1" || return 0
    now=$moves
    ((now >= $2)) && return 0
    if ((now == last)); then ((++stable >= 10)) && return 0; else stable=0; fi
    last=$now
    sleep 0.1
  done
}

# The motion that brings the pointer onto a window from another one arrives
# as an enter: one motion to the middle of the window first, so that the
# stream's first motion (at the walk's start) is a motion.
enter() {  # NAME
  local x y w h
  read -r x y w h <<<"${geometry[$1]}"
  inject_run --rate 1000 --count 1 --x $((x + w / 2)) --y $((y + h / 2)) --width 2 --height 1 >/dev/null
  sleep 0.2  # kwin has sent it: the client has it long before this
}

# kwin ends the connection of a client that falls too far behind.
lost() {  # NAME RATE ROUND
  gone[$1]="at $2 Hz in round $3: $(tail -n1 "$work/$1.log")"
}

results=$work/results
measure() {  # NAME RATE ROUND
  local name=$1 rate=$2 round=$3 m0 m1 cpu0 cpu1 ctx0 ctx1 kw0 kw1 injected elapsed
  enter "$name"
  count_moves "$name" || { lost "$name" "$rate" "$round"; return 0; }
  m0=$moves
  cpu0=$(sched_ns "${pid[$name]}") ctx0=$(ctx_switches "${pid[$name]}") kw0=$(sched_ns "$KWIN_PID")
  read -r injected elapsed <<<"$(inject "$name" "$rate" $((rate * seconds)))"
  settle "$name" $((m0 + injected))
  count_moves "$name" || { lost "$name" "$rate" "$round"; return 0; }
  m1=$moves
  cpu1=$(sched_ns "${pid[$name]}") ctx1=$(ctx_switches "${pid[$name]}") kw1=$(sched_ns "$KWIN_PID")
  echo "$round $rate $name $injected $elapsed $((m1 - m0)) $((cpu1 - cpu0)) $((kw1 - kw0))" \
    "$((ctx1 - ctx0))" >>"$results"
}

# Warm every client up (fonts, caches, first-move paths) before measuring.
for name in $clients; do
  enter "$name"
  count_moves "$name" || die "$name has gone while warming up: $(tail -n1 "$work/$name.log")"
  n=$moves
  read -r injected _ <<<"$(inject "$name" 1000 500)"
  settle "$name" $((n + injected))
done

: >"$results"
read -r -a order <<<"$clients"
for ((round = 1; round <= rounds; ++round)); do
  for rate in $rates; do
    for ((i = 0; i < ${#order[@]}; ++i)); do
      name=${order[(i + round - 1) % ${#order[@]}]}
      [[ -v gone[$name] ]] || measure "$name" "$rate" "$round"
      kill -0 "$KWIN_PID" 2>/dev/null || die "kwin has gone at $rate Hz"
    done
  done
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

# --- Report ----------------------------------------------------------------------
printf '\nkwin %s (headless, 1280x1024, QPainter compositing): %s s per stream, %s rounds, %s cores, kernel %s\n' \
  "$(dpkg-query -W -f '${Version}' kwin-wayland 2>/dev/null || echo '?')" "$seconds" "$rounds" "$(nproc)" "$(uname -r)"
printf 'kwin scheduling: %s\n' "$(chrt -p "$KWIN_PID" | head -n1 | sed 's/.*: //')"
printf 'load average (1/5/15 min): %s at the start, %s after the rounds\n' "$load_start" "$load_end"
printf 'source: %s\n' "$(git -C "$repo" describe --always --dirty 2>/dev/null || echo unknown)"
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
  function add(key, value) { vals[key, ++count[key]] = value }
  {
    k = $2 SUBSEP $3
    add(k SUBSEP "handled", 100 * $6 / $4)
    add(k SUBSEP "counts", $6 "/" $4)
    add(k SUBSEP "sent", $4 / $5)
    add(k SUBSEP "cpu", $7 / 1e3 / $4)
    add(k SUBSEP "kwin", $8 / 1e3 / $4)
    add(k SUBSEP "ctx", $9 / $4)
    cpu[$1, $2, $3] = $7 / $4
    runs[k] = runs[k] (runs[k] == "" ? "" : " ") $6 "/" $4
  }
  END {
    for (key in cpu) {
      split(key, part, SUBSEP)
      base = cpu[part[1], part[2], "baseline"]
      if (base > 0) add(part[2] SUBSEP part[3] SUBSEP "ratio", cpu[key] / base)
    }
    nr = split(rates, rate_list, " "); nc = split(clients, client_list, " ")
    printf "%-6s %-9s %-20s %-18s %-24s %-18s %-18s %-22s %s\n", "rate", "client", "handled %", "sent Hz",
      "CPU us/motion", "x bare client", "ctx/motion", "kwin us/motion", "handled/injected per round"
    for (i = 1; i <= nr; ++i) for (j = 1; j <= nc; ++j) {
      k = rate_list[i] SUBSEP client_list[j]
      printf "%-6s %-9s %-20s %-18s %-24s %-18s %-18s %-22s %s\n", (j == 1 ? rate_list[i] : ""), client_list[j],
        cell(k SUBSEP "handled", 1), cell(k SUBSEP "sent", 0), cell(k SUBSEP "cpu", 1),
        cell(k SUBSEP "ratio", 2), cell(k SUBSEP "ctx", 2), cell(k SUBSEP "kwin", 1), runs[k]
    }
  }' "$results"

cat <<'EOT'

handled: motions the client handled (for the program and the floor: runs of
the move handler) / motions injected; sent Hz: the rate kwininject achieved.
CPU us/motion: run time of all the client's threads
(/proc/PID/task/*/schedstat) per injected motion; x bare client: that over
the bare Wayland client's in the same round. ctx/motion: voluntary +
involuntary context switches of all its threads per motion. kwin us/motion:
kwin's run time per motion while it served that client's stream (it includes
taking the injector's requests).
EOT
for name in "${!gone[@]}"; do
  printf '\n%s was disconnected %s\n' "$name" "${gone[$name]}"
done
printf 'kwin: %s\n' "$(grep -c 'error in client communication' "$KWIN_LOG") client connections ended for errors"
printf '\n%-28s' ""
for name in $clients; do printf ' %10s' "$name"; done
printf '\n%-28s' "start to first paint (ms)"
for name in $clients; do printf ' %10.1f' "$(fact "$name" first_paint_ms)"; done
printf '\n'
