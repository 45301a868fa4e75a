"""The Win32 window under Wine (Wine's figures, not Windows'): streams of
XTest motion into, in turn, the program's traced build (which notes each
handled move), the shipped .exe (CPU only: it tells nothing) and a bare Win32
window that only counts WM_MOUSEMOVE, each started afresh for each stream."""
import os
import subprocess
import time

from . import proc, stats
from .clients import BenchError, lines_of, wait_for_line
from .rounds import Figures, each_rate_then_client, print_figures, run_rounds
from .table import print_notes, rate_rows
from .wine_prefix import WinePrefix, shown_rect, stream_area, windows_path

LEGEND = ("handled: moves that ran the handler (bare: WM_MOUSEMOVE received) / injected; CPU: the .exe's "
          "threads and the wineserver per injected move (README.md, Benchmarks)")


def handled(report):
    """The moves the client's report counts so far."""
    lines = lines_of(report)
    if any(line.startswith("client ") for line in lines):
        counts = [int(line.split()[1]) for line in lines if line.startswith("moves ")]
        return counts[-1] if counts else 0
    return sum(1 for line in lines if line.startswith("move "))


class Desktop:
    def __init__(self, options, work):
        self.options, self.work = options, work
        self.wine = WinePrefix(options, work)
        self.exes = {"traced": self.wine.traced, "shipped": self.wine.shipped, "bare": self.wine.bare}
        self.program_rect = None
        self.clients = options.description.clients
        self.paints = {name: [] for name in self.clients}

    def measure(self, round_no, step, figures):
        rate, name = step
        report = f"{self.work}/report-{name}-{time.monotonic_ns()}.txt"
        open(report, "w").close()
        started = time.monotonic_ns()
        program = self.wine.start(self.exes[name], env={"MOUSE_RATE_PROBE_REPORT": windows_path(report)})
        try:
            if name == "shipped":
                # It reports nothing: the traced build's figures stand for where it is.
                time.sleep(3)
                rect = self.program_rect
            else:
                if not wait_for_line(report, ("shown ", "client "), 10):
                    raise BenchError(f"{self.exes[name]} showed no window")
                self.paints[name].append((time.monotonic_ns() - started) / 1e6)
                rect = shown_rect(report)
                if name == "traced":
                    self.program_rect = rect
            left, top, _, _ = rect
            # Settle: one move in, then wait for Wine to be idle.
            self.wine.injector.run(1000, 2, (left + 5, top + 5, 2, 1))
            time.sleep(0.5)
            h0 = handled(report)
            counters, server = proc.Counters(program.pid), proc.Counters(self.wine.server_pid)
            count = int(rate * self.options.seconds)
            self.wine.injector.run(rate, count, stream_area(rect))
            time.sleep(1)
            h1 = handled(report)
            cpu, _ = counters.since()
            server_ns, _ = server.since()
        finally:
            self.wine.close_window(program)
        row = (rate, name)
        if name != "shipped":
            figures.add(row, "handled", stats.per(100 * (h1 - h0), count))
        figures.add(row, "cpu", stats.per(cpu, count, 1e3))
        figures.add(row, "server", stats.per(server_ns, count, 1e3))

    def run(self):
        options = self.options
        rates = options.rates or options.description.rates
        figures = Figures()
        try:
            # Round 1 starts with the traced build: the shipped .exe stands where it stood.
            run_rounds(options.rounds, each_rate_then_client(rates, self.clients), self.measure, figures)
            version = self.wine.version()
        finally:
            self.wine.close()

        print_figures(f"Win32 window under Wine {version} (Wine's figures, not Windows'): Xvfb 1280x1024", options,
                      figures, [], [("rate", 6), ("client", 9), ("handled %", 22), ("CPU us/move (.exe)", 22),
                                    ("wineserver us/move", 0)],
                      rate_rows(rates, self.clients, lambda row: [
                          figures.cell(row, "handled", 1), figures.cell(row, "cpu", 1),
                          figures.cell(row, "server", 1)]))
        print("\nstart to first paint, ms (exec of wine64 to the painted window, polled every 5 ms):")
        for name in ("traced", "bare"):
            print(f"  {name:<8} {stats.cell(self.paints[name], 0)}")
        stripped = f"{self.work}/stripped.exe"
        subprocess.run(["x86_64-w64-mingw32-strip", "-o", stripped, self.wine.shipped], check=True)
        print(f"\nmouse-update-rate.exe: {os.path.getsize(self.wine.shipped)} bytes as built (with debug info), "
              f"{os.path.getsize(stripped)} bytes stripped (as in the ZIP)")
        print_notes(LEGEND)


def run(options, work, name):
    Desktop(options, work).run()
