"""What accessibility costs at a high move rate: the program's window under
a stream of motion in several set-ups, one after the other in each round (in
a rotating order), and, per set-up, the CPU time per injected move of the
program and of each process that serves an assistive technology, measured
over the stream and the 1.2 s after it (when the last reading held back goes
out), with the events a listener heard.

On X11 (the AT-SPI bus of run-with-a11y.sh):
  off       no assistive technology: the program does not register
  on        an assistive technology active (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1),
            nobody listening for events
  listener  the same, with a screen reader's event listener registered
            (libatspi through pyatspi, as Orca has it) for name changes
Under Wine (the shipped .exe and win32/tests/msaa, a separate process):
  off       no client: nobody has asked for the window's accessible object,
            so the readouts announce nothing
  asked     a client has asked for it once: the readouts send
            EVENT_OBJECT_NAMECHANGE, nobody hooks them
  listener  a screen reader's listener: asked, and an out-of-context WinEvent
            hook on the window's process that reads each event's name back
            through AccessibleObjectFromEvent, as a screen reader does
  baseline  (with --baseline) another build of the program with no client, to
            hold the move handler's cost against under the same load"""
import os
import re
import subprocess
import time

from . import proc, stats
from .clients import BenchError, wait_for
from .injector import Injector
from .table import Samples, print_heading, print_table, rotated
from .wine_prefix import WinePrefix, shown_rect, stream_area, wait_for_line, windows_path

RATE = 8000
AFTER_STREAM_S = 1.2


def client_size(repo):
    """The program's client size, from the layout's one home."""
    with open(f"{repo}/form/form_layout.h") as header:
        text = header.read()
    return tuple(int(re.search(rf"constexpr int {name} = (\d+);", text).group(1))
                 for name in ("ClientWidth", "ClientHeight"))


def process_of_bus_name(bus_options, name):
    reply = subprocess.run(["gdbus", "call", *bus_options, "--dest", "org.freedesktop.DBus", "--object-path",
                            "/org/freedesktop/DBus", "--method",
                            "org.freedesktop.DBus.GetConnectionUnixProcessID", name],
                           capture_output=True, text=True, check=True).stdout
    return int(re.search(r"uint32 (\d+)", reply).group(1))


class AtSpi:
    """The program on X11 beside the AT-SPI bus daemon, its registry and a listener."""
    setups = ["off", "on", "listener"]
    roles = [("program", "program", 2), ("bus", "AT-SPI bus", 3), ("registry", "registry", 3),
             ("listener", "listener", 3)]

    def __init__(self, options, work):
        self.options, self.work = options, work
        build = options.build_dir
        self.program = f"{build}/window/mouse-update-rate"
        self.xclose = f"{build}/tools/xclose/xclose"
        self.probe = f"{options.repo}/window/tests/atspi_probe.py"
        self.python = "/usr/bin/python3"  # Debian's, with python3-pyatspi
        self.injector = Injector(f"{build}/tools/xinject/xinject", f"{work}/xinject.log")
        launcher = process_of_bus_name(["--session"], "org.a11y.Bus")
        reply = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"],
                               capture_output=True, text=True, check=True).stdout
        self.address = re.match(r"^\('(.*)',\)$", reply.strip()).group(1)
        self.pids = {"bus": self.bus_daemon(launcher)}
        # The window is centred on the 1280x1024 screen (no window manager):
        # the moves go to its client area, clear of the edges.
        width, height = client_size(options.repo)
        self.area = ((1280 - width) // 2 + 16, (1024 - height) // 2 + 16, width - 32, height - 32)

    @staticmethod
    def bus_daemon(launcher):
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{pid}/comm") as comm:
                    name = comm.read()
            except OSError:
                continue
            if int(fields[1]) == launcher and "dbus" in name:
                return int(pid)
        raise BenchError(f"no bus daemon under at-spi-bus-launcher ({launcher})")

    def registered(self):
        tree = subprocess.run([self.python, self.probe, "tree", "mouse-update-rate"], capture_output=True,
                              text=True).stdout
        return re.search(r'"applications": \[[^]]*"mouse-update-rate"', tree) is not None

    def start(self, setup):
        env = dict(os.environ, LC_ALL="C.UTF-8")
        if setup == "off":
            env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        else:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        with open(f"{self.work}/program.log", "w") as log:
            program = subprocess.Popen([self.program], env=env, stdout=log, stderr=subprocess.STDOUT)
        if setup == "off":
            time.sleep(2)
        else:
            if not wait_for(30, self.registered, 0.05):
                raise BenchError("the program did not register")
            if "registry" not in self.pids:
                self.pids["registry"] = process_of_bus_name(["--address", self.address], "org.a11y.atspi.Registry")
        listener = None
        if setup == "listener":
            out = f"{self.work}/listener.out"
            with open(out, "w") as file:
                listener = subprocess.Popen([self.python, self.probe, "listen", str(self.options.seconds + 4)],
                                            stdout=file)
            if not wait_for_line(out, ("listening",), 30, 0.05):
                raise BenchError("the listener did not start")
            time.sleep(0.3)
        return program, listener

    def heard(self, listener):
        with open(f"{self.work}/listener.out") as out:
            return out.read().count('"source"')

    def close(self, program):
        subprocess.run([self.xclose, "--title", "mouse update rate", "--timeout", "10"], stdout=subprocess.DEVNULL)
        return program.wait(timeout=20)

    def finish(self):
        self.injector.close()

    def title(self):
        return f"Accessibility at {self.rate} Hz: Xvfb 1280x1024"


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


def measure(bench, setup, samples):
    program, listener = bench.start(setup)
    rate = bench.rate
    # A short stream first: the window is up and its first repaints are done.
    bench.injector.run(rate, rate // 2, bench.area)
    time.sleep(0.5)
    watched = dict(bench.pids, program=program.pid, **({"listener": listener.pid} if listener else {}))
    counters = {role: proc.Counters(pid) for role, pid in watched.items()}
    injected, _ = bench.injector.run(rate, int(rate * bench.options.seconds), bench.area)
    time.sleep(AFTER_STREAM_S)
    for role, counter in counters.items():
        samples.add(setup, role, stats.per(counter.since()[0], injected, 1e3))
    if listener:
        if listener.wait(timeout=60) != 0:
            raise BenchError("the listener failed")
        samples.add(setup, "events", bench.heard(listener))
    status = bench.close(program)
    if status != 0:
        raise BenchError(f"the program ended with status {status}")


def run(options, work, name):
    bench = (AtSpi if name == "accessibility" else Msaa)(options, work)
    bench.rate = options.rates[0] if options.rates else RATE
    samples = Samples()
    load_start = proc.load_average()
    try:
        for round_no in range(1, options.rounds + 1):
            for setup in rotated(bench.setups, round_no):
                measure(bench, setup, samples)
        load_end = proc.load_average()
        title = bench.title()
    finally:
        bench.finish()
    print_heading(title, options, options.repo, load_start, load_end)
    if options.baseline and name != "accessibility":
        print(f"baseline: {options.baseline}, with no client")
    print(f"CPU time per injected move in us, over the stream and the {AFTER_STREAM_S} s after it; "
          "median (min-max).\n")
    print_table([("set-up", 9)] + [(heading, 22) for _, heading, _ in bench.roles] + [("events heard", 0)],
                [[setup] + [samples.cell(setup, role, digits) for role, _, digits in bench.roles] +
                 [samples.cell(setup, "events", 0)] for setup in bench.setups])
