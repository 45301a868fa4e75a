#!/usr/bin/env bash
# Benchmark of the Win32 window under Wine (Wine's figures, not Windows'):
# on a private Xvfb and a private Wine prefix, steady streams of XTest motion
# at 125 Hz, 1 kHz and 8 kHz into, in turn, the program's traced build (which
# notes each handled move), the shipped .exe (CPU only: it tells nothing) and
# a bare Win32 window that only counts WM_MOUSEMOVE, each started afresh for
# each stream, for several rounds. Prints per rate and client the median and
# range over the rounds of: moves handled / injected, CPU time per injected
# move of the Windows process and of the prefix's wineserver; then start to
# first paint (from exec to the window painted, polled every 5 ms) and the
# .exe's size.
#
#   bench/wine-window.sh [--build-dir DIR] [--seconds S] [--rounds N] [--rates "125 1000 8000"]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$repo/build/windows
seconds=2
rounds=3
rates="125 1000 8000"
while (($#)); do
  case $1 in
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --rates) rates=$2; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  (cd "$repo" && cmake --preset windows >/dev/null)
fi
cmake --build "$build_dir" -j2 --target mouse-update-rate win32_probe win32-bare-window win32_wine_test_driver >/dev/null
shipped=$build_dir/win32/mouse-update-rate.exe
traced=$build_dir/win32/tests/probe/mouse-update-rate.exe
bare=$build_dir/win32/tests/win32-bare-window.exe
xinject=$build_dir/win32/tests/host/xinject/xinject
xclose=$build_dir/win32/tests/host/xclose/xclose
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

work=$(mktemp -d)
export WINEPREFIX=$build_dir/win32/bench-wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
xvfb_pid= client_pid=
cleanup() {
  [[ -n $client_pid ]] && kill "$client_pid" 2>/dev/null
  "$wineserver" -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "wine-window: $*" >&2; exit 1; }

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
now_ns() { date +%s%N; }

# Starts CLIENT (traced|shipped|bare); sets client_pid, report, first_paint_ms.
report=
first_paint_ms=
launch() {
  local exe=$1 t0
  report=$work/report-$RANDOM.txt
  : >"$report"
  t0=$(now_ns)
  MOUSE_RATE_PROBE_REPORT="Z:${report//\//\\}" "$wine" "$exe" >>"$work/wine.log" 2>&1 &
  client_pid=$!
  if [[ $exe == "$shipped" ]]; then
    # It reports nothing: the traced build's figure stands for its first paint.
    sleep 3
    first_paint_ms=
    return
  fi
  for _ in $(seq 2000); do
    grep -qE '^(shown|client) ' "$report" && break
    sleep 0.005
  done
  grep -qE '^(shown|client) ' "$report" || die "$exe showed no window"
  first_paint_ms=$(( ($(now_ns) - t0) / 1000000 ))
}
close_client() {
  "$xclose" --title "mouse update rate" --timeout 10 >/dev/null || true
  wait "$client_pid" 2>/dev/null || true
  client_pid=
}
handled() {  # the moves the client's report counts so far
  if grep -q '^client ' "$report"; then
    sed -n 's/^moves //p' "$report" | tail -n1
  else
    grep -c '^move ' "$report" || true
  fi
}
client_rect() {  # "L T R B" of the client area on the screen
  if grep -q '^client ' "$report"; then
    sed -n 's/^client //p' "$report"
  else
    sed -n 's/^shown [^|]*|[^|]*|\([^|]*\)|.*/\1/p' "$report"
  fi
}

results=$work/results
: >"$results"
rect_of_program=
declare -A paint=()
for ((round = 1; round <= rounds; ++round)); do
  for rate in $rates; do
    for client in traced shipped bare; do
      case $client in traced) exe=$traced ;; shipped) exe=$shipped ;; bare) exe=$bare ;; esac
      launch "$exe"
      paint[$client]+="${first_paint_ms:-} "
      if [[ $client == shipped ]]; then rect=$rect_of_program; else rect=$(client_rect); fi
      [[ $client == traced ]] && rect_of_program=$rect
      read -r l t r b <<<"$rect"
      # Settle: one move in, then wait for Wine to be idle.
      "$xinject" --rate 1000 --count 2 --x $((l + 5)) --y $((t + 5)) --width 2 --height 1 >/dev/null
      sleep 0.5
      h0=$(handled); h0=${h0:-0}
      c0=$(sched_ns "$client_pid") s0=$(sched_ns "$server_pid")
      count=$((rate * seconds))
      "$xinject" --rate "$rate" --count "$count" --x $((l + 4)) --y $((t + 20)) --width $((r - l - 8)) \
        --height $((b - t - 24)) >/dev/null
      sleep 1
      h1=$(handled); h1=${h1:-0}
      c1=$(sched_ns "$client_pid") s1=$(sched_ns "$server_pid")
      close_client
      [[ $client == shipped ]] && h1=- h0=0
      echo "$round $rate $client $count $h0 $h1 $((c1 - c0)) $((s1 - s0))" >>"$results"
    done
  done
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

printf '\nWin32 window under Wine %s (Wine'"'"'s figures, not Windows'"'"'): Xvfb 1280x1024, %s s per stream, %s rounds, %s cores\n' \
  "$("$wine" --version)" "$seconds" "$rounds" "$(nproc)"
printf 'load average (1/5/15 min): %s at the start, %s after the rounds\n' "$load_start" "$load_end"
printf 'source: %s\nEach cell: median (min-max) over the rounds.\n\n' \
  "$(git -C "$repo" describe --always --dirty 2>/dev/null || echo unknown)"
awk -v rates="$rates" '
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
    if ($6 != "-") add(k SUBSEP "handled", 100 * ($6 - $5) / $4)
    add(k SUBSEP "cpu", $7 / 1e3 / $4)
    add(k SUBSEP "server", $8 / 1e3 / $4)
  }
  END {
    split("traced shipped bare", clients, " ")
    printf "%-6s %-9s %-22s %-22s %-22s\n", "rate", "client", "handled %", "CPU us/move (.exe)", "wineserver us/move"
    n = split(rates, r, " ")
    for (i = 1; i <= n; ++i) for (j = 1; j <= 3; ++j) {
      k = r[i] SUBSEP clients[j]
      printf "%-6s %-9s %-22s %-22s %-22s\n", (j == 1 ? r[i] : ""), clients[j], cell(k SUBSEP "handled", 1),
        cell(k SUBSEP "cpu", 1), cell(k SUBSEP "server", 1)
    }
  }' "$results"
median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)] " (" v[1] "-" v[NR] ")"}'; }
printf '\nstart to first paint, ms (exec of wine64 to the painted window, polled every 5 ms):\n'
for client in traced bare; do printf '  %-8s %s\n' "$client" "$(median <<<"${paint[$client]}")"; done
strip_size=$(x86_64-w64-mingw32-strip -o "$work/stripped.exe" "$shipped" && stat -c %s "$work/stripped.exe")
printf '\nmouse-update-rate.exe: %d bytes as built (with debug info), %d bytes stripped (as in the ZIP)\n' \
  "$(stat -c %s "$shipped")" "$strip_size"
cat <<'EOT'

traced: the program built with its form trace (notes each handled move in
memory, written out when idle); shipped: the .exe of the ZIP, CPU only; bare:
a bare Win32 window that only counts WM_MOUSEMOVE. handled: moves that ran
the handler (bare: WM_MOUSEMOVE received) / moves injected. CPU: run time of
all the Windows process's threads (/proc/PID/task/*/schedstat) and of the
prefix's wineserver, per injected move. Wine merges queued motion when its GUI
thread falls behind, and the Win32 queue keeps only the latest WM_MOUSEMOVE:
fewer moves handled means less work per injected move.
EOT
