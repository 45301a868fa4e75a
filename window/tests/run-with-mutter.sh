#!/usr/bin/env bash
# Runs a command as a client of a private headless mutter (GNOME's
# compositor: a virtual 640x480 monitor, no GPU, no Xwayland), so that the
# Wayland tests need no session of their own. mutter wants a D-Bus session bus
# for its remote-desktop and screen-cast services, and those need PipeWire to
# start a session that moves the pointer to absolute positions: both run here
# on a bus and in a runtime folder of their own, and stop with mutter. mutter
# and PipeWire run as root as well as any user, so they run as the tests'
# user. Settings come from the built-in defaults, not the user's dconf.
#
# The command gets WAYLAND_DISPLAY (the socket's absolute path) and
# DBUS_SESSION_BUS_ADDRESS (the private bus, where mutterinject finds mutter)
# and COMPOSITOR_PID (for benchmarks). It runs on the Qt platform
# WAYLAND_TEST_PLATFORM names, or on the program's own choice unless set. With MUTTER_TEST_LOG set, a command
# that fails is followed by mutter's log.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/server_harness.sh"

runtime=$work/runtime
mkdir -m 0700 "$runtime"
socket_name=wayland-test
base_env=(env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$runtime" GSETTINGS_BACKEND=memory)

# The bus: its address comes back on a pipe once it listens.
"${base_env[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" \
  --print-address=3 3>"$work/bus-address" 2>"$work/dbus.log" &
server_pids+=($!)
wait_for 4 "$!" test -s "$work/bus-address" || die "the D-Bus daemon did not start" "$work/dbus.log"
bus=$(head -n1 "$work/bus-address")
base_env+=(DBUS_SESSION_BUS_ADDRESS="$bus")

"${base_env[@]}" pipewire >"$work/pipewire.log" 2>&1 &
server_pids+=($!)

"${base_env[@]}" MUTTER_DEBUG_DISABLE_ANIMATIONS=1 \
  mutter --headless --wayland --no-x11 --virtual-monitor 640x480 --wayland-display "$socket_name" \
  >"$work/mutter.log" 2>&1 &
mutter_pid=$!
server_pids+=("$mutter_pid")

# Ready once the Wayland socket is there, mutter owns its remote-desktop name
# on the bus and PipeWire has its socket.
ready() {
  [[ -S $runtime/$socket_name && -S $runtime/pipewire-0 ]] &&
    "${base_env[@]}" dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.gnome.Mutter.RemoteDesktop 2>/dev/null |
    grep -q 'boolean true'
}
wait_for 15 "$mutter_pid" ready ||
  die "mutter did not start, or offered no socket or no remote desktop:" "$work/mutter.log" "$work/pipewire.log"

export WAYLAND_DISPLAY=$runtime/$socket_name DBUS_SESSION_BUS_ADDRESS=$bus COMPOSITOR_PID=$mutter_pid
run_client "${WAYLAND_TEST_PLATFORM-}" "$@"
if ((status != 0)) && [[ -n ${MUTTER_TEST_LOG:-} ]]; then cat "$work/mutter.log" >&2; fi
exit "$status"
