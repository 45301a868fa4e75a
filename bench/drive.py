#!/usr/bin/env python3
"""The whole-program benchmarks: builds what a desktop needs, starts the
desktop through its harness, runs the clients side by side on it, injects
motion into each, counts CPU time and context switches of every thread from
/proc, and prints per rate (or set-up) and client the median and range over
the rounds, with the load average. The machine is shared and noisy: trust
figures measured side by side.

  bench/drive.py DESKTOP... [--build-dir DIR] [--windows-build-dir DIR]
                 [--seconds S] [--rounds N] [--rates "1000 8000"] [--busy N] [--soak]
                 [--baseline PROGRAM.exe]
  bench/drive.py callgrind [--desktop sway|kwin] ... (--help: its own options)

Desktops:
  x11                 the program (its motion source and Qt's path), a bare Qt widget and a bare
                      Xlib window on a private Xvfb
  sway, mutter, kwin  the program, the floor of a GUI-thread transport and a bare Wayland client
                      on a private headless compositor; on mutter the program on Qt's plugin and
                      on its own, and a bare client
  wine                the Win32 window (traced build and shipped .exe) beside a bare Win32 window
  accessibility       the program at 8 kHz with no assistive technology, one active, and a
                      screen reader's listener on the AT-SPI bus
  wine-accessibility  the same for the Win32 window under Wine, with an MSAA client
  callgrind           not a desktop but a mode of its own: the instructions of one move under
                      callgrind on a headless sway or kwin (driver/callgrind_moves.py)

--rates sets the rates (accessibility: its one rate); --busy (mutter) the busy loops that run through
an extra stream at the highest rate (0: no such stream; default: one per core); --soak (x11) adds a
60 s stream at 8 kHz for memory growth; --baseline (wine-accessibility) adds another build of the
.exe with no client as a fourth set-up. Without --build-dir the dev preset's tree is built
(build/dev), without --windows-build-dir the windows preset's (build/windows).
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from driver import callgrind_moves  # noqa: E402
from driver.clients import BenchError  # noqa: E402
from driver.desktops import DESKTOPS  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse_options(argv):
    parser = argparse.ArgumentParser(prog="bench/drive.py", description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n\n", 2)[2])
    parser.add_argument("desktops", nargs="+", choices=sorted(DESKTOPS), metavar="DESKTOP")
    parser.add_argument("--build-dir", default=os.path.join(REPO, "build/dev"))
    parser.add_argument("--windows-build-dir", default=os.path.join(REPO, "build/windows"))
    parser.add_argument("--seconds", type=float)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--rates", type=lambda text: [int(rate) for rate in text.split()])
    parser.add_argument("--busy", type=int)
    parser.add_argument("--soak", action="store_true")
    parser.add_argument("--baseline")
    parser.add_argument("--inside", help=argparse.SUPPRESS)  # run inside the desktop's harness
    options = parser.parse_args(argv)
    options.build_dir = os.path.realpath(options.build_dir)
    options.windows_build_dir = os.path.realpath(options.windows_build_dir)
    if options.baseline:
        options.baseline = os.path.realpath(options.baseline)
    options.repo = REPO
    return options


def build(preset, build_dir, targets):
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        if build_dir == os.path.join(REPO, "build", preset):
            command = ["cmake", "--preset", preset]
        else:
            command = ["cmake", "--preset", preset, "-B", build_dir]
        subprocess.run(command, cwd=REPO, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", *targets], check=True,
                   stdout=subprocess.DEVNULL)


def inner_command(name, argv):
    """This driver again, inside the desktop's harness."""
    return [sys.executable, os.path.abspath(__file__), name, "--inside", name, *argv]


def main(argv):
    if argv[:1] == ["callgrind"]:
        return callgrind_moves.main(argv[1:], build)
    options = parse_options(argv)
    if options.inside:
        description = options.description = DESKTOPS[options.inside]
        if options.seconds is None:
            options.seconds = description.seconds
        options.build_dir = options.windows_build_dir if description.preset == "windows" else options.build_dir
        with tempfile.TemporaryDirectory(prefix="bench-") as work:
            description.run(options, work, options.inside)
        return 0
    forwarded = [arg for arg in argv if arg not in options.desktops]
    for name in options.desktops:
        description = DESKTOPS[name]
        build_dir = options.windows_build_dir if description.preset == "windows" else options.build_dir
        build(description.preset, build_dir, description.targets)
        sys.stdout.flush()
        done = subprocess.run([*description.harness(REPO, build_dir), *inner_command(name, forwarded)])
        if done.returncode != 0:
            print(f"drive: {name} failed (exit status {done.returncode})", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except BenchError as error:
        print(f"drive: {error}", file=sys.stderr)
        sys.exit(1)
