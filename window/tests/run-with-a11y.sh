#!/usr/bin/env bash
# Runs a command as under a desktop session with an assistive technology's
# bus: a private D-Bus session bus (dbus-run-session), the AT-SPI bus started
# through it (org.a11y.Bus.GetAddress, which starts at-spi-bus-launcher) and a
# private display: Xvfb (run-with-xvfb.sh), or with `--on sway` a headless
# sway (run-with-sway.sh). Programs find the AT-SPI bus through the
# session bus, as on a desktop; AT_SPI_BUS_ADDRESS stays unset (Qt 6.4 never
# registers its application when it is set). Everything ends with the session
# bus, and the buses' sockets live in a folder of this run's own.
set -euo pipefail

display=xvfb
if [[ ${1-} == --on ]]; then display=$2; shift 2; fi
[[ $display == xvfb || $display == sway ]] || { echo "no display harness for '$display'" >&2; exit 2; }

if [[ ${1-} != --inside-session ]]; then
  runtime=$(mktemp -d)
  trap 'rm -rf "$runtime"' EXIT
  status=0
  XDG_RUNTIME_DIR=$runtime dbus-run-session -- bash "$0" --on "$display" --inside-session "$@" || status=$?
  exit "$status"
fi
shift

here=$(cd "$(dirname "$0")" && pwd)
unset AT_SPI_BUS_ADDRESS
if ! gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
       --method org.a11y.Bus.GetAddress >/dev/null; then
  echo "the AT-SPI bus did not start (at-spi2-core)" >&2
  exit 1
fi
exec bash "$here/run-with-$display.sh" "$@"
