#!/usr/bin/env bash
# What accessibility costs at a high move rate. On its own Xvfb with the
# AT-SPI bus of a desktop session (window/tests/run-with-a11y.sh), streams
# XTest motion at 8 kHz over the program's window in three set-ups, one after
# the other in each round (in a rotating order):
#   off       no assistive technology: the program does not register
#   on        an assistive technology active (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1),
#             nobody listening for events
#   listener  the same, with a screen reader's event listener registered
#             (libatspi through pyatspi, as Orca has it) for name changes
# and prints, as median (min-max) over the rounds, the CPU time per injected
# move of the program, of the AT-SPI bus daemon, of the AT-SPI registry and of
# the listener, measured over the stream and the second after it (when the
# last reading held back goes out), and the events the listener heard. The
# machine is shared: trust the side-by-side differences, and read them beside
# the load average printed with them.
#
#   bench/accessibility.sh [--build-dir DIR] [--seconds S] [--rounds N] [--rate HZ]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$repo/build/dev
seconds=3
rounds=3
rate=8000
args=("$@")
while (($#)); do
  case $1 in
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

if [[ ${MOUSE_RATE_A11Y_BENCH_SESSION-} != 1 ]]; then
  if [[ ! -f $build_dir/CMakeCache.txt ]]; then
    (cd "$repo" && cmake --preset dev >/dev/null)
  fi
  cmake --build "$build_dir" -j2 --target mouse-update-rate xinject xclose >/dev/null
  MOUSE_RATE_A11Y_BENCH_SESSION=1 exec bash "$repo/window/tests/run-with-a11y.sh" \
    bash "$0" "${args[@]}"
fi

program_bin=$build_dir/window/mouse-update-rate
xinject=$build_dir/tools/xinject/xinject
xclose=$build_dir/tools/xclose/xclose
probe=$repo/window/tests/atspi_probe.py
python=/usr/bin/python3  # Debian's, with python3-pyatspi
title="mouse update rate"

work=$(mktemp -d)
program_pid= listener_pid=
cleanup() {
  for p in $program_pid $listener_pid; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "accessibility bench: $*" >&2; exit 1; }

wait_for() {  # SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}
# CPU time in nanoseconds over the live threads of a process.
sched_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
bus_pid() {  # BUS-ADDRESS-OPTION... NAME: the process that owns a bus name
  gdbus call "${@:1:$#-1}" --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID "${!#}" | sed 's/.*uint32 \([0-9]*\).*/\1/'
}

# The AT-SPI bus: its launcher on the session bus, the bus daemon it runs, the registry on it.
launcher=$(bus_pid --session org.a11y.Bus)
a11y_address=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
                 --method org.a11y.Bus.GetAddress | sed "s/^('\(.*\)',)$/\1/")
bus_daemon=$(ps -o pid=,comm= --ppid "$launcher" | awk '$2 ~ /dbus/ {print $1; exit}')
[[ -n $bus_daemon ]] || die "no bus daemon under at-spi-bus-launcher ($launcher)"
registry=

# The window is centred on the 1280x1024 screen (no window manager): the moves
# go to its client area, clear of the edges.
area=(--x $(((1280 - 363) / 2 + 16)) --y $(((1024 - 320) / 2 + 16)) --width $((363 - 32)) --height $((320 - 32)))
count=$(awk -v r="$rate" -v s="$seconds" 'BEGIN {printf "%d", r * s}')

registered() {
  "$python" "$probe" tree mouse-update-rate 2>/dev/null | grep -q '"applications": \[[^]]*"mouse-update-rate"'
}

measure() {  # ROUND SETUP
  local round=$1 setup=$2 heard=-
  if [[ $setup == off ]]; then
    env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON LC_ALL=C.UTF-8 "$program_bin" >"$work/program.log" 2>&1 &
  else
    env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=C.UTF-8 "$program_bin" >"$work/program.log" 2>&1 &
  fi
  program_pid=$!
  if [[ $setup == off ]]; then
    sleep 2
  else
    wait_for 30 registered || die "the program did not register: $(cat "$work/program.log")"
    [[ -n $registry ]] || registry=$(bus_pid --address "$a11y_address" org.a11y.atspi.Registry)
  fi
  if [[ $setup == listener ]]; then
    : >"$work/listener.out"
    "$python" "$probe" listen "$(awk -v s="$seconds" 'BEGIN {print s + 4}')" >"$work/listener.out" &
    listener_pid=$!
    wait_for 30 grep -q '^listening' "$work/listener.out" || die "the listener did not start"
    sleep 0.3
  fi
  # A short stream first: the window is up and its first repaints are done.
  "$xinject" --rate "$rate" --count $((rate / 2)) "${area[@]}" >/dev/null
  sleep 0.5

  local p0 b0 r0 l0 p1 b1 r1 l1 injected
  p0=$(sched_ns "$program_pid") b0=$(sched_ns "$bus_daemon")
  r0=$([[ -n $registry ]] && sched_ns "$registry" || echo 0)
  l0=$([[ -n $listener_pid ]] && sched_ns "$listener_pid" || echo 0)
  injected=$("$xinject" --rate "$rate" --count "$count" "${area[@]}" | awk '{print $2}')
  sleep 1.2
  p1=$(sched_ns "$program_pid") b1=$(sched_ns "$bus_daemon")
  r1=$([[ -n $registry ]] && sched_ns "$registry" || echo 0)
  l1=$([[ -n $listener_pid ]] && sched_ns "$listener_pid" || echo 0)

  if [[ -n $listener_pid ]]; then
    wait "$listener_pid" || die "the listener failed"
    listener_pid=
    heard=$(grep -o '"source"' "$work/listener.out" | wc -l)
  fi
  "$xclose" --title "$title" --timeout 10 >/dev/null
  wait "$program_pid" || die "the program ended with status $?"
  program_pid=
  echo "$round $setup $injected $((p1 - p0)) $((b1 - b0)) $((r1 - r0)) $((l1 - l0)) $heard" >>"$work/results"
}

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
setups=(off on listener)
for ((round = 1; round <= rounds; ++round)); do
  for ((i = 0; i < ${#setups[@]}; ++i)); do
    measure "$round" "${setups[(i + round - 1) % ${#setups[@]}]}"
  done
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

printf '\nAccessibility at %s Hz: Xvfb 1280x1024, %s s per stream, %s rounds, %s cores, kernel %s\n' \
  "$rate" "$seconds" "$rounds" "$(nproc)" "$(uname -r)"
printf 'load average (1/5/15 min): %s at the start, %s after the rounds\n' "$load_start" "$load_end"
printf 'source: %s\n' "$(git -C "$repo" describe --always --dirty 2>/dev/null || echo unknown)"
printf 'CPU time per injected move in us, over the stream and the 1.2 s after it; median (min-max).\n\n'
awk -v setups="${setups[*]}" '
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
    add($2 SUBSEP "program", $4 / 1e3 / $3)
    add($2 SUBSEP "bus", $5 / 1e3 / $3)
    add($2 SUBSEP "registry", $6 / 1e3 / $3)
    if ($8 != "-") { add($2 SUBSEP "listener", $7 / 1e3 / $3); add($2 SUBSEP "events", $8) }
  }
  END {
    printf "%-9s %-22s %-22s %-22s %-22s %s\n", "set-up", "program", "AT-SPI bus", "registry", "listener", "events heard"
    n = split(setups, s, " ")
    for (i = 1; i <= n; ++i)
      printf "%-9s %-22s %-22s %-22s %-22s %s\n", s[i], cell(s[i] SUBSEP "program", 2), cell(s[i] SUBSEP "bus", 3),
        cell(s[i] SUBSEP "registry", 3), cell(s[i] SUBSEP "listener", 3), cell(s[i] SUBSEP "events", 0)
  }' "$work/results"
