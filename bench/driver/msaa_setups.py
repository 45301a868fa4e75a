"""Accessibility of the Win32 window under Wine: the shipped .exe beside the
prefix's wineserver and an MSAA client (win32/tests/msaa); set-ups off,
asked, listener and, with --baseline, another build (see setups.py)."""
import time

from .clients import BenchError, wait_for_line
from .setups import run as run_setups
from .wine_prefix import WinePrefix, shown_rect, stream_area, windows_path


class Msaa:
    """The Win32 window under Wine beside the prefix's wineserver and an MSAA client."""
    roles = [("program", "program (.exe)", 2), ("server", "wineserver", 2), ("listener", "listener", 3)]

    def __init__(self, options, work):
        self.options, self.work = options, work
        self.wine = WinePrefix(options, work)
        self.injector = self.wine.injector
        self.pids = {"server": self.wine.server_pid}
        self.setups = ["off", "asked", "listener"] + (["baseline"] if options.baseline else [])
        # Where the client area lands: the traced build reports it (the shipped
        # .exe is the same window in the same place).
        report = f"{work}/report.txt"
        open(report, "w").close()
        traced = self.wine.start(self.wine.traced, env={"MOUSE_RATE_PROBE_REPORT": windows_path(report)})
        shown = wait_for_line(report, ("shown ",), 30, 0.01)
        self.wine.close_window(traced)
        if not shown:
            raise BenchError("the traced build showed no window")
        self.area = stream_area(shown_rect(report))

    def start(self, setup):
        program = self.wine.start(self.options.baseline if setup == "baseline" else self.wine.shipped)
        time.sleep(3)
        self.out = f"{self.work}/client-{setup}-{time.monotonic_ns()}.txt"
        listener = None
        if setup == "asked":
            if self.wine.start(self.wine.msaa_client, windows_path(self.out), "names").wait() != 0:
                raise BenchError("the client failed")
            if not wait_for_line(self.out, ("name ",), 0):
                raise BenchError("the client read no names")
        elif setup == "listener":
            open(self.out, "w").close()
            listener = self.wine.start(self.wine.msaa_client, windows_path(self.out), "listen",
                                       str(self.options.seconds + 6), "ask")
            if not wait_for_line(self.out, ("listening", "done"), 30, 0.02) or \
                    not wait_for_line(self.out, ("listening",), 0):
                raise BenchError("the listener did not start")
        return program, listener

    def heard(self, listener):
        with open(self.out, errors="replace") as out:
            return sum(1 for line in out if line.startswith("event "))

    def close(self, program):
        return self.wine.close_window(program)

    def finish(self):
        self.wine.close()

    def title(self):
        return (f"Win32 window accessibility under Wine {self.wine.version()} (Wine's figures, not Windows') "
                f"at {self.rate} Hz: Xvfb 1280x1024")

    def notes(self):
        return [f"baseline: {self.options.baseline}, with no client"] if self.options.baseline else []


def run(options, work, name):
    run_setups(Msaa(options, work), options)
