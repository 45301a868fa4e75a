#!/usr/bin/env bash
# Runs a command as a client of a private headless kwin (KDE Plasma's
# compositor: one virtual 1280x1024 output, QPainter compositing, no lock
# screen, no global shortcuts, no activities, no Xwayland) on a private D-Bus
# session bus, so that the kwin tests need no Plasma session. kwin runs as
# the command's own user, with runtime, configuration, data and cache folders
# of its own; the command finds it through WAYLAND_DISPLAY, and its D-Bus
# interfaces (org.kde.KWin: scripting and the rest) through
# DBUS_SESSION_BUS_ADDRESS. COMPOSITOR_PID and KWIN_LOG name kwin's process
# and the file its output goes to (what kwin scripts print lands there), for
# benchmarks.
#
#   run-with-kwin.sh [--scale SCALE] [--size WIDTHxHEIGHT] [--screenshots]
#                    [--fake-input EXECUTABLE]... COMMAND [ARGUMENTS...]
#
# --scale gives the output that scale (fractional too), --size its size in
# logical pixels (1280x1024 unless given): kwin's virtual backend takes the
# size as the output's logical one and makes its mode the size times the
# scale.
#
# kwin offers its fake-input protocol only to the executables that a desktop
# entry names with org_kde_kwin_fake_input among its X-KDE-Wayland-Interfaces:
# the harness writes one such entry for COMMAND and one for each --fake-input,
# in kwin's own data folder, with a menu that makes KService list them. With
# --screenshots the entries also name kwin's screenshot interface
# (org.kde.KWin.ScreenShot2) among their X-KDE-DBUS-Restricted-Interfaces,
# which kwin serves only to the executables so named.
#
# Run as root, kwin gives its main thread real-time priority (SCHED_RR), as it
# does wherever it is allowed to.
set -euo pipefail

granted=()
scale=1
size=1280x1024
restricted_dbus=
usage="usage: run-with-kwin.sh [--scale SCALE] [--size WIDTHxHEIGHT] [--screenshots] [--fake-input EXECUTABLE]... COMMAND [ARGUMENTS...]"
while (($#)); do
  case $1 in
    --fake-input) granted+=("$2"); shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --screenshots) restricted_dbus=org.kde.KWin.ScreenShot2; shift ;;
    *) break ;;
  esac
done
(($#)) || { echo "$usage" >&2; exit 2; }
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "$usage" >&2; exit 2; }
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
granted+=("$1")

source "$(dirname "${BASH_SOURCE[0]}")/server_harness.sh"

runtime=$work/runtime
mkdir -m 0700 "$runtime"
mkdir -p "$work/home" "$work/config/menus" "$work/cache" "$work/data/applications" "$work/bin"

# kwin finds an entry through KService, whose database holds only the
# applications that the menu file reaches; KF6 ships no menu of its own (a
# Plasma session brings one), so without this file kwin 6 sees no entry at
# all. KF6 reads applications.menu, Debian's KF5 kf5-applications.menu.
for menu in applications.menu kf5-applications.menu; do
  cat >"$work/config/menus/$menu" <<'MENU'
<Menu>
  <Name>Applications</Name>
  <DefaultAppDirs/>
  <DefaultDirectoryDirs/>
</Menu>
MENU
done

i=0
for executable in "${granted[@]}"; do
  path=$(type -P -- "$executable") && path=$(realpath -e -- "$path") ||
    die "no executable $executable to grant fake input to"
  i=$((i + 1))
  cat >"$work/data/applications/fake-input-$i.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=$(basename -- "$path")
NoDisplay=true
Exec=$path
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
X-KDE-DBUS-Restricted-Interfaces=$restricted_dbus
ENTRY
done

# kwin 6 takes each output's scale from its own output configuration, which
# it makes on its first start from the output's physical size (scale 1 for
# the virtual output, whatever --scale said): the harness writes one with the
# output's mode and scale. kwin 5.27 reads no such file and keeps --scale.
mode=$(awk -v w="$width" -v h="$height" -v s="$scale" \
  'BEGIN { if (w * s != int(w * s) || h * s != int(h * s)) exit 1; printf "%d %d", w * s, h * s }') ||
  die "the output of $size logical pixels at scale $scale has no whole mode"
read -r mode_width mode_height <<<"$mode"
cat >"$work/config/kwinoutputconfig.json" <<CONFIG
[
  {"name": "outputs", "data": [{"connectorName": "Virtual-0", "scale": $scale,
    "mode": {"width": $mode_width, "height": $mode_height, "refreshRate": 60000}}]},
  {"name": "setups", "data": [{"lidClosed": false, "outputs": [
    {"enabled": true, "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]}
]
CONFIG

dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >"$work/bus.log" 2>&1 &
bus_pid=$!
server_pids+=("$bus_pid")
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
wait_for 10 "$bus_pid" gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
  -m org.freedesktop.DBus.GetId >/dev/null || die "the D-Bus session did not start:" "$work/bus.log"

# Debian's kwin_wayland carries a file capability (cap_sys_resource, only to
# raise its open-file limit) that a container may refuse at exec with
# "Operation not permitted"; a plain copy carries none. The copy keeps the
# name: kwin's own Qt platform plugin loads only in a program of that name.
kwin=$(type -P kwin_wayland) || die "no kwin_wayland (package kwin-wayland, see scripts/install-deps)"
cp "$kwin" "$work/bin/kwin_wayland"
socket=wayland-kwin
env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$runtime" \
  XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
  DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" KWIN_COMPOSE=Q \
  "$work/bin/kwin_wayland" --virtual --width "$width" --height "$height" --scale "$scale" --socket "$socket" \
  --no-lockscreen --no-global-shortcuts --no-kactivities >"$work/kwin.log" 2>&1 &
kwin_pid=$!
server_pids+=("$kwin_pid")

# The socket comes first; scripting on the bus once the workspace exists.
wait_for 30 "$kwin_pid" test -S "$runtime/$socket" &&
  wait_for 30 "$kwin_pid" gdbus introspect --session -d org.kde.KWin -o /Scripting >/dev/null ||
  die "kwin did not start:" "$work/kwin.log"

export WAYLAND_DISPLAY=$socket XDG_RUNTIME_DIR=$runtime
export COMPOSITOR_PID=$kwin_pid KWIN_LOG=$work/kwin.log
# The platform WAYLAND_TEST_PLATFORM names, or the program's own choice.
if [[ -n ${WAYLAND_TEST_PLATFORM-} ]]; then export QT_QPA_PLATFORM=$WAYLAND_TEST_PLATFORM; else unset QT_QPA_PLATFORM; fi
unset DISPLAY

status=0
"$@" || status=$?
((status == 0)) || { echo "run-with-kwin: kwin's log:" >&2; cat "$work/kwin.log" >&2; }
exit "$status"
