"""The whole program on a headless Wayland compositor (sway, mutter, kwin):
for several rounds, the program on Qt's wayland plugin (its motion source,
and Qt's widget routing as "program-qt"), the program on its own platform
("program-own", skipped where that platform does not start), the floor of a transport that reads the socket on the GUI
thread (bench/wayland-meter-floor) and the bare Wayland client
(bench/wayland-baseline), one at a time; each window found by where the
pointer enters it, and steady streams of motion at every rate sent into a
bare strip of its client area through one pointer for the whole run. On
mutter the highest rate runs once more under load."""
import os
import subprocess
import time
from dataclasses import dataclass

from . import proc, stats
from .busy import busy_loops
from .clients import BenchError, ReportClient, wait_for
from .injector import Injector
from .rounds import Figures, each_client, print_figures, run_rounds
from .table import print_notes, rate_rows


@dataclass(frozen=True)
class Stream:
    """A steady stream of motion at `rate`, with `busy` busy loops running."""
    rate: int
    busy: int = 0

    def __str__(self):
        return f"{self.rate} +{self.busy} busy" if self.busy else str(self.rate)


class Compositor:
    """How to inject into one compositor, and where to find a new window:
    the middle of its one monitor, where the compositor shows a new window,
    and a corner outside every window where the pointer waits (mutter shows
    a new window at the top-left for a moment before it centres it)."""

    def __init__(self, injector, middle, corner, busy_stream=False):
        self.injector, self.middle, self.corner = injector, middle, corner
        self.busy_stream = busy_stream  # the highest rate once more under load


COMPOSITORS = {
    "sway": Compositor("wlinject/wlinject", (640, 512), (1278, 1022)),
    "mutter": Compositor("mutterinject/mutterinject", (320, 240), (638, 478), busy_stream=True),
    "kwin": Compositor("kwininject/kwininject", (640, 512), (1278, 1022)),
}

LEGEND = ("handled: motions handled / injected; CPU, ctx: all the client's threads per injected motion; "
          "x bare: CPU over the bare client's; compositor: its CPU per motion (README.md, Benchmarks)")

# The platform each client of the program starts on: Qt's plugin, or the
# program's own (window/wayland_platform), which reads the socket on the GUI thread.
PLATFORMS = {"program": "wayland", "program-qt": "wayland", "program-own": "mouse-rate-wayland"}


def find_strip(compositor, injector, client):
    """Where the pointer enters tells where the client area is: returns a
    bare strip of it, below the program's controls. mutter may show a new
    window at the top-left and centre it later, and after a visit to its
    own frame Qt brings an enter with no position first: the strip found
    must take a move, or the search starts again."""
    mx, my = compositor.middle
    bare = client.name in ("floor", "baseline")
    for attempt in range(10):
        injector.move(*compositor.corner)
        enters = len(client.facts("pointer_enter"))
        injector.move(mx, my)
        if bare and attempt > 0:
            time.sleep(0.3)  # it reports its first enter only
        else:
            if not wait_for(5, lambda: len(client.facts("pointer_enter")) > enters):
                continue  # no enter this time: the next attempt moves in again
            time.sleep(0.2)
        if client.fact("pointer_enter") is None:
            continue
        ex, ey = map(int, client.fact("pointer_enter").split())
        ox, oy = mx - ex, my - ey
        m0 = client.moves()
        injector.move(ox + 20, oy + 280)
        injector.move(ox + 21, oy + 280)
        time.sleep(0.3)
        if client.moves() > m0:
            return (ox + 8, oy + 256, 340, 56)
        time.sleep(0.5)
    raise BenchError(f"{client.name}'s window took no enter at {mx} {my}, "
                     "or no move where the pointer entered it")

def settled_strip(compositor, injector, client):
    """find_strip, until two searches half a second apart agree: mutter
    may centre a new window after the pointer has found it where it first
    showed it. The bare clients report their first enter only, so for them
    the first search stands."""
    strip = find_strip(compositor, injector, client)
    if client.name in ("floor", "baseline"):
        return strip
    for _ in range(10):
        time.sleep(0.5)
        again = find_strip(compositor, injector, client)
        if again == strip:
            return strip
        strip = again
    raise BenchError(f"{client.name}'s window did not stay in one place")


class Desktop:
    def __init__(self, options, work, name):
        self.options, self.work, self.name = options, work, name
        self.compositor = COMPOSITORS[name]
        self.compositor_pid = int(os.environ["COMPOSITOR_PID"])
        build = options.build_dir
        self.binaries = {"program": f"{build}/bench/mouse-update-rate-counting",
                         "floor": f"{build}/bench/wayland-meter-floor",
                         "baseline": f"{build}/bench/wayland-baseline"}
        self.injector = Injector(f"{build}/tools/{self.compositor.injector}", f"{work}/injector.log")
        self.gone = []
        self.clients = list(options.description.clients)
        self.streams = [Stream(rate) for rate in options.rates or options.description.rates]
        if self.compositor.busy_stream:
            busy = os.cpu_count() if options.busy is None else options.busy
            if busy:
                self.streams.append(Stream(max(stream.rate for stream in self.streams), busy))

    def start(self, name):
        # The pointer waits in a corner, outside every window, while the client starts.
        self.injector.move(*self.compositor.corner)
        binary = self.binaries["program" if name.startswith("program") else name]
        env = {"MOUSE_RATE_BENCH_MOTION_SOURCE": "off" if name == "program-qt" else "on"}
        if name in PLATFORMS:
            env["QT_QPA_PLATFORM"] = PLATFORMS[name]
        return ReportClient(name, [binary], self.work, env)

    def launch(self, name):
        client = self.start(name)
        client.wait_for_fact("first_paint_ms")
        time.sleep(0.5)  # the compositor places the window once it knows its size
        return client

    def skip_own_platform_if_it_cannot_start(self):
        """The program's own platform declines a compositor that lacks what
        it needs (subsurfaces, shared memory, xdg-shell), and Qt then has no
        platform to fall back on: that client leaves the run, with the reason
        printed."""
        client = self.start("program-own")
        try:
            wait_for(20, lambda: client.fact("first_paint_ms") is not None or not client.alive())
            if client.fact("first_paint_ms") is None:
                last_words = (client.log_text().splitlines() or ["no message"])[-1]
                self.clients.remove("program-own")
                self.gone.append(f"program-own skipped: the program on its own platform showed no window on "
                                 f"{self.name} (exit status {client.process.poll()}, {last_words})")
        finally:
            client.stop()

    def measure(self, client, strip, stream, round_no, figures, first_paint):
        count = int(stream.rate * self.options.seconds)
        before = client.moves()
        if before is None:
            return False
        with busy_loops(stream.busy):
            counters, compositor = proc.Counters(client.pid), proc.Counters(self.compositor_pid)
            injected, elapsed = self.injector.run(stream.rate, count, strip)
            client.settle(before + injected)
            after = client.moves()
            if after is None:
                return False
            cpu, ctx = counters.since()
            compositor_ns, _ = compositor.since()
            load = float(proc.load_average().split()[0])
        row = (stream, client.name)
        figures.add_cpu(round_no, row, stats.per(cpu, injected, 1e3))
        figures.add(row, "handled", stats.per(100 * (after - before), injected))
        figures.add(row, "sent", injected / elapsed if elapsed > 0 else None)
        figures.add(row, "ctx", stats.per(ctx, injected))
        figures.add(row, "compositor", stats.per(compositor_ns, injected, 1e3))
        figures.add(row, "paint", first_paint)
        figures.add(row, "load", load)
        return True

    def run_client(self, round_no, name, figures):
        """Launches `name`, finds its strip, warms it up and measures every
        stream; stops at a stream that the client did not live through."""
        client = self.launch(name)
        try:
            first_paint = float(client.fact("first_paint_ms"))
            try:
                strip = settled_strip(self.compositor, self.injector, client)
            except BenchError as error:
                # mutter withholds the pointer from a window whose pong it
                # waits for: that round of the client is lost, not the run.
                state = "running" if client.alive() else f"ended with status {client.process.poll()}"
                self.gone.append(f"{name} left out of round {round_no}: {error} (the client was {state})")
                return
            warm, _ = self.injector.run(1000, 500, strip)  # fonts, caches, first-move paths
            client.settle(client.moves() + warm)
            for stream in self.streams:
                if not self.measure(client, strip, stream, round_no, figures, first_paint):
                    # kwin ends the connection of a client that falls too far behind.
                    last_words = (client.log_text().splitlines() or ["no message"])[-1]
                    self.gone.append(f"{name} was disconnected in the {stream} Hz stream of round {round_no}: "
                                     f"exit status {client.process.poll()}, {last_words}")
                    break
        finally:
            client.stop()
        if not os.path.exists(f"/proc/{self.compositor_pid}"):
            raise BenchError(f"{self.name} has gone")

    def run(self):
        options = self.options
        figures = Figures()
        self.skip_own_platform_if_it_cannot_start()
        run_rounds(options.rounds, each_client(self.clients), self.run_client, figures)
        self.injector.close()
        figures.add_ratios("baseline")

        busy = [stream.busy for stream in self.streams if stream.busy]
        lines = self.extra_lines()
        cells = "Each cell: median (min-max) over the rounds."
        if busy:
            cells += f"\n\n+N busy: N busy loops (sh, one process each) run through that stream; {os.cpu_count()} cores"
        print_figures(self.heading(), options, figures, lines,
                      [("rate", 15 if busy else 6), ("client", 11), ("handled %", 20), ("sent Hz", 18),
                       ("CPU us/motion", 20), ("x bare", 18), ("ctx/motion", 18), ("compositor us/motion", 22),
                       ("first paint ms", 22), ("load (1 min)", 0)],
                      rate_rows(self.streams, self.clients, lambda row: [
                          figures.cell(row, "handled", 1), figures.cell(row, "sent", 0), figures.cell(row, "cpu", 1),
                          figures.cell(row, "ratio", 2), figures.cell(row, "ctx", 2),
                          figures.cell(row, "compositor", 1), figures.cell(row, "paint", 0),
                          figures.cell(row, "load", 2)]),
                      cells)
        for line in self.gone:
            print(line)
        print_notes(LEGEND)

    def heading(self):
        if self.name == "kwin":
            version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "kwin-wayland"],
                                     capture_output=True, text=True).stdout or "?"
            return f"kwin {version} (headless, 1280x1024, QPainter compositing)"
        if self.name == "mutter":
            version = subprocess.run(["mutter", "--version"], capture_output=True, text=True).stdout.split("\n")[0]
            return f"{version or 'mutter'} (headless, 640x480)"
        return f"{self.name} (headless)"

    def extra_lines(self):
        if self.name != "kwin":
            return []
        scheduling = subprocess.run(["chrt", "-p", str(self.compositor_pid)], capture_output=True,
                                    text=True).stdout.splitlines()
        with open(os.environ["KWIN_LOG"], errors="replace") as log:
            errors = log.read().count("error in client communication")
        return [f"kwin scheduling: {scheduling[0].split(': ', 1)[-1] if scheduling else '?'}",
                f"kwin: {errors} client connections ended for errors"]


def run(options, work, name):
    Desktop(options, work, name).run()
