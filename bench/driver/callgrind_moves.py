"""callgrind as a mode of the driver: where the program's instructions go
per handled move on a headless sway (or kwin). The program runs under
callgrind (every thread), takes a warm-up stream, then its counters are
zeroed, a measured stream goes in, and they are dumped. Prints instructions
per handled move all in, without the paced repaints, per repaint, per wake-up
of the event loop, and for the functions named on the command line
(inclusive), with the load average. Figures, not a test: compare runs made
side by side.

  bench/drive.py callgrind [--desktop sway|kwin] [--program window|counting]
                           [--platform mouse-rate-wayland] [--rate 1000]
                           [--count 2000] [--warm-up 500] [--keep DIR]
                           [--wayland-events] [FUNCTION ...]

--program counting runs the benchmark's build of the program
(bench/mouse-update-rate-counting) in place of the shipped one; on kwin it is
the only choice, as a client cannot learn where kwin put its window, and the
window is found where the pointer enters it, as the benchmark driver finds it.
--wayland-events runs the program without callgrind, with WAYLAND_DEBUG=client,
and prints instead the events it received during the measured stream, per
injected motion, by interface and name.

Environment variables given as NAME=VALUE before the functions reach the
program (QT_NO_GLIB=1, say)."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from . import proc, wayland
from .callgrind import matching, read_dump
from .clients import ReportClient, wait_for
from .desktops import DESKTOPS
from .injector import Injector

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DRIVER = os.path.join(REPO, "bench", "drive.py")

TITLE = "mouse update rate"
HANDLER = "TForm::HoverMove"
REPAINT = "QWidgetRepaintManager::sync()"
WAKE_UP = "wayland_platform::Connection::ReadSocket"
PACER = "RepaintPacer::Fire"
# Named by their C++ signature in callgrind's output: matched at the start.
DEFAULT_FUNCTIONS = [HANDLER, REPAINT, "wayland_platform::Connection::ReadSocket",
                     "wayland_platform::Connection::DispatchQueued", "g_main_context_iteration",
                     "QEventDispatcherUNIX::processEvents", "wl_display_dispatch_pending",
                     "wl_display_read_events", "wl_display_flush", "RecordMove", "QWidgetRepaintManager::flush",
                     "QPainter::drawText", "wayland_platform::Window::Present"]


def parse_options(argv):
    parser = argparse.ArgumentParser(prog="bench/drive.py callgrind", description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(REPO, "build/dev"))
    parser.add_argument("--desktop", choices=["sway", "kwin"], default="sway")
    parser.add_argument("--program", choices=["window", "counting"],
                        help="the shipped program (sway's default) or the benchmark's counting build (kwin's)")
    parser.add_argument("--wayland-events", action="store_true",
                        help="no callgrind: count the Wayland events received per motion instead")
    parser.add_argument("--platform", default="mouse-rate-wayland")
    parser.add_argument("--rate", type=int, default=1000)
    parser.add_argument("--count", type=int, default=2000)
    parser.add_argument("--warm-up", type=int, default=500)
    parser.add_argument("--keep", help="a folder for callgrind's dump")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("rest", nargs="*", help="NAME=VALUE for the program, or a function to report")
    options = parser.parse_args(argv)
    options.program = options.program or ("window" if options.desktop == "sway" else "counting")
    if options.desktop == "kwin" and options.program == "window":
        parser.error("on kwin the window is found through the counting build: --program counting")
    options.env = dict(item.split("=", 1) for item in options.rest if re.match(r"^[A-Z_]+=", item))
    options.functions = [item for item in options.rest if item not in
                         [f"{k}={v}" for k, v in options.env.items()]] or DEFAULT_FUNCTIONS
    return options


def client_area():
    """The program's client area on the output, (x, y, width, height), from sway's tree."""
    tree = json.loads(subprocess.run(["swaymsg", "-r", "-t", "get_tree"], capture_output=True, text=True,
                                     check=True).stdout)
    stack = [tree]
    while stack:
        node = stack.pop()
        if node.get("name") == TITLE and node.get("pid"):
            rect, inner = node["rect"], node["window_rect"]
            return rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"], inner["height"]
        stack += node.get("nodes", []) + node.get("floating_nodes", [])
    return None


def program_binary(options):
    if options.program == "counting":
        return os.path.join(options.build_dir, "bench/mouse-update-rate-counting")
    return os.path.join(options.build_dir, "window/mouse-update-rate")


def debug_offset(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def received_events(path, start, end):
    """The events WAYLAND_DEBUG logged as received between two offsets of the
    log, by "interface.event", and the requests sent, by "interface.request"."""
    received, sent = {}, {}
    with open(path, "rb") as log:
        log.seek(start)
        text = log.read(end - start).decode(errors="replace")
    for line in text.splitlines():
        match = re.match(r"^\[[\d. ]+\]\s*(?:discarded\s+)?(->\s+)?([A-Za-z_0-9]+)@\d+\.([A-Za-z_0-9]+)\(", line)
        if match:
            table = sent if match.group(1) else received
            key = f"{match.group(2)}.{match.group(3)}"
            table[key] = table.get(key, 0) + 1
    return received, sent


def print_events(options, injected, received, sent):
    print(f"Wayland traffic of the program on {options.desktop}, platform {options.platform}, "
          f"{injected} motions at {options.rate} Hz after {options.warm_up} warm-up (no callgrind)")
    for heading, table in (("received", received), ("sent", sent)):
        print(f"{heading:40} {'count':>8} {'per motion':>11}")
        for key, count in sorted(table.items(), key=lambda item: -item[1]):
            print(f"  {key:38} {count:>8} {count / max(injected, 1):>11.3f}")


def inside(options):
    work = tempfile.mkdtemp(prefix="callgrind-moves-")
    out = os.path.join(work, "callgrind.out")
    env = dict(os.environ, QT_QPA_PLATFORM=options.platform, **options.env)
    program = program_binary(options)
    compositor = wayland.COMPOSITORS[options.desktop]
    injector = Injector(os.path.join(options.build_dir, "tools", compositor.injector), os.path.join(work, "inject.log"))
    injector.move(*compositor.corner)  # the pointer waits in a corner while the window comes up
    argv = [program] if options.wayland_events else \
        ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", "--separate-threads=no", program]
    debug_log = os.path.join(work, "program.log")
    if options.wayland_events:
        env["WAYLAND_DEBUG"] = "client"
    client = log = None
    if options.program == "counting":
        client = ReportClient("program", argv, work, env)
        debug_log = client.log
        program_process = client.process
    else:
        log = open(debug_log, "w")
        program_process = subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        if options.desktop == "sway":
            if not wait_for(120, lambda: client_area() is not None):
                raise SystemExit("drive callgrind: the window did not appear")
            time.sleep(3)  # placed, painted, settled
            x, y, width, height = client_area()
            # A bare strip of the client area below the controls, as the benchmark's.
            strip = (x + 8, y + 256, min(340, width - 16), 56)
        else:
            client.wait_for_fact("first_paint_ms", 120)
            time.sleep(3)  # placed, painted, settled
            # As the benchmark driver finds a window: where the pointer enters it.
            strip = wayland.settled_strip(compositor, injector, client)
        injector.move(strip[0] + 4, strip[1] + 4)
        injector.run(options.rate, options.warm_up, strip)
        time.sleep(3)
        if not options.wayland_events:
            subprocess.run(["callgrind_control", "-z", str(program_process.pid)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        load_before = proc.load_average()
        start = debug_offset(debug_log)
        injected, seconds = injector.run(options.rate, options.count, strip)
        time.sleep(3)  # the last moves handled and their repaint out
        end = debug_offset(debug_log)
        if not options.wayland_events:
            subprocess.run(["callgrind_control", "-d", str(program_process.pid)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        load_after = proc.load_average()
    finally:
        injector.close()
        program_process.terminate()
        program_process.wait(timeout=60)
        if log is not None:
            log.close()
    if options.wayland_events:
        print_events(options, injected, *received_events(debug_log, start, end))
        print(f"load average before {load_before}, after {load_after}")
        shutil.rmtree(work, ignore_errors=True)
        return
    dumps = sorted(name for name in os.listdir(work) if name.startswith("callgrind.out.") and name[-1].isdigit())
    total, inclusive, calls = read_dump(os.path.join(work, dumps[-1]))
    moves, repaints, wakeups = matching(calls, HANDLER), matching(calls, REPAINT), matching(calls, WAKE_UP)
    repaint_ir = matching(inclusive, REPAINT)
    # The event loop's own share: all but the socket's handler, the repaints and their pacing timer.
    loop_ir = total - matching(inclusive, WAKE_UP) - repaint_ir - matching(inclusive, PACER)
    program = "" if options.program == "window" else f", program {options.program}"
    print(f"callgrind on {options.desktop}{program}, platform {options.platform}, "
          f"{' '.join(f'{k}={v}' for k, v in options.env.items())}")
    print(f"{injected} motions at {options.rate} Hz in {seconds:.2f} s after {options.warm_up} warm-up; "
          f"load average before {load_before}, after {load_after}")
    print(f"handled moves {moves}, repaints {repaints}, socket wake-ups {wakeups}")
    if moves:
        print(f"instructions per handled move, all in: {total / moves:,.0f}")
        print(f"instructions per handled move, without repaints: {(total - repaint_ir) / moves:,.0f}")
    if repaints:
        print(f"instructions per repaint ({REPAINT}, inclusive): {repaint_ir / repaints:,.0f}")
    if wakeups:
        print(f"instructions per wake-up in the event loop, outside the socket's handler and the repaints: "
              f"{loop_ir / wakeups:,.0f}")
    print(f"{'function (inclusive)':60} {'calls':>8} {'Ir/move':>10}")
    for name in options.functions:
        called = matching(calls, name)
        print(f"{name[:60]:60} {called:>8} {matching(inclusive, name) / max(moves, 1):>10,.0f}")
    if options.keep:
        os.makedirs(options.keep, exist_ok=True)
        shutil.copy(os.path.join(work, dumps[-1]), os.path.join(options.keep, "callgrind.out"))
    shutil.rmtree(work, ignore_errors=True)


def main(argv, build):
    """Runs the mode; `build(preset, build_dir, targets)` builds what it needs."""
    options = parse_options(argv)
    if options.inside:
        inside(options)
        return 0
    program = "mouse-update-rate" if options.program == "window" else "mouse-update-rate-counting"
    injector = os.path.basename(wayland.COMPOSITORS[options.desktop].injector)
    build("dev", options.build_dir, [program, injector])
    sys.stdout.flush()
    harness = DESKTOPS[options.desktop].harness(REPO, options.build_dir)
    return subprocess.run([*harness, sys.executable, DRIVER, "callgrind", "--inside", *argv]).returncode
