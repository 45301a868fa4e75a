#!/usr/bin/env bash
# What accessibility costs the Win32 window at a high move rate, under Wine
# (Wine's figures, not Windows'). On a private Xvfb and a private Wine prefix,
# streams XTest motion at 8 kHz over the shipped .exe's window in three
# set-ups, one after the other in each round (in a rotating order):
#   off       no client: nobody has asked for the window's accessible object,
#             so the readouts announce nothing
#   asked     a client (win32/tests/msaa, a separate process) has asked for it
#             once: the readouts send EVENT_OBJECT_NAMECHANGE, nobody hooks them
#   listener  a screen reader's listener: asked, and an out-of-context WinEvent
#             hook on the window's process that reads each event's name back
#             through AccessibleObjectFromEvent, as a screen reader does
# and prints, as median (min-max) over the rounds, the CPU time per injected
# move of the program, of the prefix's wineserver and of the listener,
# measured over the stream and the 1.2 s after it (when the last reading held
# back goes out), and the events the listener heard. The machine is shared:
# trust the side-by-side differences, read beside the load average.
#
#   bench/wine-accessibility.sh [--build-dir DIR] [--baseline PROGRAM.exe] [--seconds S] [--rounds N] [--rate HZ]
# --baseline adds a fourth set-up to each round: another build of the program
# (an earlier one, say) with no client, to hold the move handler's cost
# against under the same load.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$repo/build/windows
seconds=3
rounds=3
rate=8000
baseline=
while (($#)); do
  case $1 in
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --baseline) baseline=$(realpath -m "$2"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  (cd "$repo" && cmake --preset windows >/dev/null)
fi
cmake --build "$build_dir" -j2 --target mouse-update-rate win32_probe win32_msaa_client win32_wine_test_driver >/dev/null
shipped=$build_dir/win32/mouse-update-rate.exe
traced=$build_dir/win32/tests/probe/mouse-update-rate.exe
client_exe=$build_dir/win32/tests/msaa-client.exe
xinject=$build_dir/win32/tests/host/xinject/xinject
xclose=$build_dir/win32/tests/host/xclose/xclose
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

work=$(mktemp -d)
export WINEPREFIX=$build_dir/win32/bench-wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
xvfb_pid= program_pid= listener_pid=
cleanup() {
  for p in $program_pid $listener_pid; do kill "$p" 2>/dev/null || true; done
  "$wineserver" -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "wine-accessibility: $*" >&2; exit 1; }
windows_path() { local p="Z:$1"; echo "${p//\//\\}"; }

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || die "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

bash "$repo/win32/tests/setup-wine-prefix.sh" "$WINEPREFIX" "$wine" "$wineserver" "$work/wine.log"
"$wineserver" -p
# The prefix's server: the one working in the folder named after the prefix's device and inode.
server_dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
server_pid=
for _ in $(seq 100); do
  for p in $(pgrep -x wineserver64 || true) $(pgrep -x wineserver || true); do
    [[ $(readlink "/proc/$p/cwd" 2>/dev/null) == */"$server_dir" ]] && server_pid=$p
  done
  [[ -n $server_pid ]] && break
  sleep 0.05
done
[[ -n $server_pid ]] || die "cannot find the prefix's wineserver"

sched_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }

# Where the client area lands: the traced build reports it (the shipped .exe
# is the same window in the same place).
report=$work/report.txt
: >"$report"
MOUSE_RATE_PROBE_REPORT=$(windows_path "$report") "$wine" "$traced" >>"$work/wine.log" 2>&1 &
program_pid=$!
for _ in $(seq 3000); do grep -q '^shown ' "$report" && break; sleep 0.01; done
read -r l t r b <<<"$(sed -n 's/^shown [^|]*|[^|]*|\([^|]*\)|.*/\1/p' "$report")"
[[ -n ${b:-} ]] || die "the traced build showed no window"
"$xclose" --title "mouse update rate" --timeout 10 >/dev/null || true
wait "$program_pid" 2>/dev/null || true
program_pid=
area=(--x $((l + 4)) --y $((t + 20)) --width $((r - l - 8)) --height $((b - t - 24)))
count=$(awk -v r="$rate" -v s="$seconds" 'BEGIN {printf "%d", r * s}')

measure() {  # ROUND SETUP
  local round=$1 setup=$2 heard=- out=$work/client-$RANDOM.txt program=$shipped
  [[ $setup == baseline ]] && program=$baseline
  "$wine" "$program" >>"$work/wine.log" 2>&1 &
  program_pid=$!
  sleep 3
  case $setup in
    asked)
      "$wine" "$client_exe" "$(windows_path "$out")" names >>"$work/wine.log" 2>&1 || die "the client failed"
      grep -q '^name ' "$out" || die "the client read no names: $(cat "$out")"
      ;;
    listener)
      : >"$out"
      "$wine" "$client_exe" "$(windows_path "$out")" listen "$(awk -v s="$seconds" 'BEGIN {print s + 6}')" ask \
        >>"$work/wine.log" 2>&1 &
      listener_pid=$!
      for _ in $(seq 1500); do grep -qE '^(listening|done)' "$out" && break; sleep 0.02; done
      grep -q '^listening' "$out" || die "the listener did not start: $(cat "$out")"
      ;;
  esac
  # A short stream first: the window is up and its first repaints are done.
  "$xinject" --rate "$rate" --count $((rate / 2)) "${area[@]}" >/dev/null
  sleep 0.5

  local p0 s0 l0 p1 s1 l1 injected
  p0=$(sched_ns "$program_pid") s0=$(sched_ns "$server_pid")
  l0=$([[ -n $listener_pid ]] && sched_ns "$listener_pid" || echo 0)
  injected=$("$xinject" --rate "$rate" --count "$count" "${area[@]}" | awk '{print $2}')
  sleep 1.2
  p1=$(sched_ns "$program_pid") s1=$(sched_ns "$server_pid")
  l1=$([[ -n $listener_pid ]] && sched_ns "$listener_pid" || echo 0)

  if [[ -n $listener_pid ]]; then
    wait "$listener_pid" || die "the listener failed"
    listener_pid=
    heard=$(grep -c '^event ' "$out" || true)
  fi
  "$xclose" --title "mouse update rate" --timeout 10 >/dev/null
  wait "$program_pid" || die "the program ended with status $?"
  program_pid=
  echo "$round $setup $injected $((p1 - p0)) $((s1 - s0)) $((l1 - l0)) $heard" >>"$work/results"
}

setups=(off asked listener)
[[ -n $baseline ]] && setups+=(baseline)
for ((round = 1; round <= rounds; ++round)); do
  for ((i = 0; i < ${#setups[@]}; ++i)); do
    measure "$round" "${setups[(i + round - 1) % ${#setups[@]}]}"
  done
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

printf '\nWin32 window accessibility under Wine %s (Wine'"'"'s figures, not Windows'"'"') at %s Hz: Xvfb 1280x1024, %s s per stream, %s rounds, %s cores\n' \
  "$("$wine" --version)" "$rate" "$seconds" "$rounds" "$(nproc)"
printf 'load average (1/5/15 min): %s at the start, %s after the rounds\n' "$load_start" "$load_end"
printf 'source: %s\n' "$(git -C "$repo" describe --always --dirty 2>/dev/null || echo unknown)"
[[ -n $baseline ]] && printf 'baseline: %s, with no client\n' "$baseline"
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
    add($2 SUBSEP "server", $5 / 1e3 / $3)
    if ($7 != "-") { add($2 SUBSEP "listener", $6 / 1e3 / $3); add($2 SUBSEP "events", $7) }
  }
  END {
    printf "%-9s %-22s %-22s %-22s %s\n", "set-up", "program (.exe)", "wineserver", "listener", "events heard"
    n = split(setups, s, " ")
    for (i = 1; i <= n; ++i)
      printf "%-9s %-22s %-22s %-22s %s\n", s[i], cell(s[i] SUBSEP "program", 2), cell(s[i] SUBSEP "server", 2),
        cell(s[i] SUBSEP "listener", 3), cell(s[i] SUBSEP "events", 0)
  }' "$work/results"
