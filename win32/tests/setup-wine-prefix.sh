#!/usr/bin/env bash
# Makes the Wine tests' private prefix in the build folder, once: no window
# manager wait at exit (Managed=N), Wine's own messages to the log.
#   setup-wine-prefix.sh PREFIX WINE WINESERVER LOG
set -euo pipefail
prefix=$1 wine=$2 wineserver=$3 log=$4
# winemenubuilder off: wineboot would write file associations into the host user's menus.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
if [[ ! -f $prefix/.mouse-rate-ready ]]; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  "$wine" wineboot -i >>"$log" 2>&1
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$log" 2>&1
  "$wineserver" -k >>"$log" 2>&1 || true
  "$wineserver" -w >>"$log" 2>&1 || true
  touch "$prefix/.mouse-rate-ready"
fi
