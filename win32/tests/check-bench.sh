#!/usr/bin/env bash
# The Windows benchmark program at work under Wine: one short round at
# 125 Hz. Checks that it ran every client, that the program's test build and
# the bare window handled moves sent with SendInput, that the shipped
# program's CPU time was read, and that every window closed with exit code 0
# (win32-bench's own exit code). Its figures are not judged: on a shared
# machine they are noise, and under Wine bench/drive.py wine measures.
#   check-bench.sh BENCH_EXE PREFIX WINE WINESERVER LOG
set -euo pipefail
bench=$1 prefix=$2 wine=$3 wineserver=$4 log=$5
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
# A server left from an earlier test may hold another display's desktop.
stop_wine() { "$wineserver" -k 2>/dev/null || true; "$wineserver" -w 2>/dev/null || true; }
stop_wine
trap stop_wine EXIT

code=0
output=$("$wine" "$bench" --rounds 1 --seconds 1 --rates 125 2>>"$log") || code=$?
echo "$output"
[[ $code == 0 ]] || { echo "FAILED: win32-bench exited with $code" >&2; exit 1; }
# A row: [rate] client handled% sent-Hz cpu-us/move ratio ("-" where none).
row() { awk -v client="$1" '$1 == client || $2 == client { sub(/^ *[0-9]+ +/, ""); print; exit }' <<<"$output"; }
for client in program bare; do
  read -r _ handled _ <<<"$(row "$client")"
  awk -v h="${handled:-0}" 'BEGIN { exit !(h > 0) }' || { echo "FAILED: $client handled no move" >&2; exit 1; }
done
read -r _ handled _ cpu _ <<<"$(row shipped)"
[[ $handled == - && $cpu =~ ^[0-9.]+$ ]] || { echo "FAILED: no CPU figure for the shipped program" >&2; exit 1; }
echo "win32-bench ran every client; moves were handled; every window closed with exit code 0"
