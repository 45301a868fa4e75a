#!/usr/bin/env bash
# Runs the Windows benchmark program (win32-bench.exe, bench/win32_bench.cpp)
# under Wine on a private Xvfb and the benchmarks' private Wine prefix, so
# that it can be tried here: Wine's figures, not Windows' (the program says
# so in its report). On Windows, run win32-bench.exe itself (see README.md).
# The options after --build-dir are win32-bench's own.
#
#   bench/win32-bench-wine.sh [--build-dir DIR] [--seconds S] [--rounds N] [--rates "125 1000 8000"]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$repo/build/windows
if [[ ${1:-} == --build-dir ]]; then
  build_dir=$(realpath -m "$2")
  shift 2
fi
[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,8p' "$0"; exit 0; }

if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  (cd "$repo" && cmake --preset windows >/dev/null)
fi
cmake --build "$build_dir" -j2 --target win32-bench >/dev/null
bench=$build_dir/win32/tests/win32-bench.exe
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

work=$(mktemp -d)
export WINEPREFIX=$build_dir/win32/bench-wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
xvfb_pid=
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "win32-bench-wine: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

bash "$repo/win32/tests/setup-wine-prefix.sh" "$WINEPREFIX" "$wine" "$wineserver" "$work/wine.log"
"$wineserver" -p
echo "source: $(git -C "$repo" describe --always --dirty 2>/dev/null || echo unknown)"
"$wine" "$bench" "$@" 2> >(grep -v '^\(fixme\|err\|warn\):' >&2)
