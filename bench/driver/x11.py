"""The whole program through a real X server (a private Xvfb): the program on
its own motion source and on Qt's path, a bare Qt widget (the floor of Qt's
event path) and a bare Xlib window (the baseline: what any X client pays),
side by side, XTest motion into each client area in turn."""
import os
import subprocess
import time

from . import proc, stats
from .clients import BenchError, ReportClient
from .injector import Injector
from .rounds import Figures, each_rate_then_client, print_figures, run_rounds
from .table import print_notes, print_table, rate_rows

SOAK_SECONDS = 60
SOAK_RATE = 8000

LEGEND = ("handled: moves handled / injected; CPU, ctx: all the client's threads per injected move; "
          "x bare Xlib: CPU over the bare Xlib window's; fidelity: |handled - sent interval|; "
          "lag: a lone move to the next readout paint (README.md, Benchmarks)")

# Each client: its binary in bench/ and its environment. The program centres
# itself; its second instance, on Qt's path, goes to the top right.
CLIENTS = {
    "program": ("mouse-update-rate-counting", {"MOUSE_RATE_BENCH_MOTION_SOURCE": "on"}),
    "program-qt": ("mouse-update-rate-counting", {"MOUSE_RATE_BENCH_MOTION_SOURCE": "off",
                                                  "MOUSE_RATE_BENCH_AT": "900 40"}),
    "qt-floor": ("qt-floor", {}),
    "baseline": ("xlib-baseline", {}),
}


class Desktop:
    def __init__(self, options, work):
        self.options = options
        self.work = work
        self.build = options.build_dir
        self.server_pid = int(os.environ["COMPOSITOR_PID"])
        self.injector = Injector(f"{self.build}/tools/xinject/xinject", f"{work}/xinject.log")
        self.clients = {}

    def bin(self, name):
        return f"{self.build}/bench/{name}"

    def launch(self):
        for name in self.options.description.clients:
            binary, env = CLIENTS[name]
            self.clients[name] = ReportClient(name, [self.bin(binary)], self.work, env)
        for client in self.clients.values():
            client.wait_for_fact("geometry")
        # A build without the motion source switch runs one path only: then
        # "program" is that path and there is no second instance to measure.
        self.note = None
        if self.clients["program-qt"].fact("motion_source") != "off":
            self.clients.pop("program-qt").stop()
            self.note = 'this build has no motion source switch: "program" runs the one path it has'

    def inject(self, client, rate, count, *options):
        """Streams walk the client area from 2 px inside its top-left corner; a
        single move lands in its middle instead. Qt drops a move to where it
        last saw the pointer in the window, even after the pointer has been
        elsewhere, so a stream must never start where a single move ended."""
        x, y, w, h = map(int, client.fact("geometry").split())
        area = (x + w // 2, y + h // 2, 2, 1) if count == 1 else (x + 2, y + 2, w - 4, h - 4)
        return self.injector.run(rate, count, area, *options)

    def measure(self, round_no, step, figures):
        rate, name = step
        capacity = self.capacity
        client = self.clients[name]
        count = int(rate * self.options.seconds)
        m0, p10, p20, *_ = client.live_snapshot()
        counters, server = proc.Counters(client.pid), proc.Counters(self.server_pid)
        sent = f"{self.work}/sent"
        injected, elapsed = self.inject(client, rate, count, "--times", sent)
        client.settle(m0 + injected)
        m1, p11, p21, *_ = client.live_snapshot()
        cpu, ctx = counters.since()
        server_ns, _ = server.since()
        row = (rate, name)
        fidelity = None
        # Per move only when every move arrived: a lost one would pair the rest wrongly.
        if m1 - m0 == injected and injected <= capacity:
            done = subprocess.run([self.bin("move-fidelity"), sent, client.times, str(m0)], capture_output=True,
                                  text=True)
            if done.returncode == 0:
                fidelity = [float(v) for v in done.stdout.split()[:4]]
        if name.startswith("program"):
            # One more move after a pause, outside the stream's figures: its
            # interval text changes for sure, and the time to the next paint
            # of a readout shows whether the latest text reaches the screen.
            time.sleep(0.3)
            one, _ = self.inject(client, 1000, 1)
            client.settle(m1 + one)
            time.sleep(0.2)  # well over one refresh
            _, _, _, last_move, last_paint, _ = client.live_snapshot()
            figures.add(row, "lag", (last_paint - last_move) / 1e6)
            # The last move came after a pause of over 100 ms, which leaves the
            # average alone: the rate readout still shows the stream's rate.
            self.shown.setdefault(row, []).append(client.fact("painted Label2") or "?")
            figures.add(row, "paints", (p11 - p10) / elapsed)
            figures.add(row, "paints2", (p21 - p20) / elapsed)
        figures.add_cpu(round_no, row, stats.per(cpu, injected, 1e3))
        figures.add(row, "handled", stats.per(100 * (m1 - m0), injected))
        figures.add(row, "sent", injected / elapsed)
        figures.add(row, "ctx", stats.per(ctx, injected))
        figures.add(row, "server", stats.per(server_ns, injected, 1e3))
        for figure, value in zip(("p50", "p90", "p99", "max"), fidelity or []):
            figures.add(row, figure, value)

    def soak(self):
        program = self.clients["program"]
        rss0 = proc.memory_kib(program.pid, "VmRSS")
        m0 = program.live_snapshot()[0]
        injected, _ = self.inject(program, SOAK_RATE, SOAK_RATE * SOAK_SECONDS)
        program.settle(m0 + injected)
        m1 = program.live_snapshot()[0]
        rss1 = proc.memory_kib(program.pid, "VmRSS")
        return (f"soak: {SOAK_SECONDS} s at {SOAK_RATE} Hz into the program: handled {m1 - m0} of {injected}, "
                f"VmRSS {rss0} -> {rss1} KiB (growth {rss1 - rss0:+d} KiB)")

    def close_programs(self):
        """Closes each program as a window manager would; both share a title:
        close one, see which ended, then the other."""
        codes = {}
        programs = {name: c for name, c in self.clients.items() if name.startswith("program")}
        while programs:
            subprocess.run([f"{self.build}/tools/xclose/xclose", "--title", "mouse update rate", "--timeout", "10"],
                           stdout=subprocess.DEVNULL)
            ended = None
            deadline = time.monotonic() + 10
            while ended is None and time.monotonic() < deadline:
                ended = next((name for name, c in programs.items() if not c.alive()), None)
                time.sleep(0.02)
            if ended is None:
                raise BenchError("no program ended on WM_DELETE_WINDOW")
            codes[ended] = programs.pop(ended).process.returncode
        return codes

    def run(self):
        options = self.options
        rates = options.rates or options.description.rates
        figures = Figures()
        self.launch()
        names = list(self.clients)
        self.capacity = capacity = int(self.clients["baseline"].fact("move_times_capacity"))
        # Warm every client up (fonts, caches, first-move paths) before measuring.
        for client in self.clients.values():
            n = client.live_snapshot()[0]
            injected, _ = self.inject(client, 1000, 500)
            client.settle(n + injected)
        self.shown = {}
        run_rounds(options.rounds, each_rate_then_client(rates, names), self.measure, figures)
        figures.add_ratios("baseline")
        soak_line = self.soak() if options.soak else None
        peak = {name: proc.memory_kib(c.pid, "VmHWM") for name, c in self.clients.items()}
        first_paint = {name: float(c.fact("first_paint_ms")) for name, c in self.clients.items()}
        codes = self.close_programs()
        self.injector.close()
        for client in self.clients.values():
            client.stop()

        lines = [f"refresh rate of the screen as the program sees it: {self.clients['program'].fact('refresh_hz')} Hz"]
        if self.note:
            lines.append(self.note)
        print_figures("Whole-program benchmark: Xvfb 1280x1024", options, figures, lines,
                      [("rate", 6), ("client", 11), ("handled %", 20), ("sent Hz", 20), ("CPU us/move", 20),
                       ("x bare Xlib", 18), ("ctx switches/move", 18), ("X server us/move", 18)],
                      rate_rows(rates, names, lambda row: [
                          figures.cell(row, "handled", 1), figures.cell(row, "sent", 0), figures.cell(row, "cpu", 1),
                          figures.cell(row, "ratio", 2), figures.cell(row, "ctx", 2),
                          figures.cell(row, "server", 1)]))
        print()

        def fidelity_cells(row):
            paints = "-"
            if row[1].startswith("program"):
                paints = f"{figures.cell(row, 'paints', 0)} / {figures.cell(row, 'paints2', 0)}"
            return [figures.cell(row, "p50", 1), figures.cell(row, "p90", 1), figures.cell(row, "p99", 1),
                    figures.cell(row, "max", 1), paints, figures.cell(row, "lag", 1),
                    " ".join(self.shown.get(row, [])) or "-"]
        print_table([("rate", 6), ("client", 11), ("fidelity p50 us", 19), ("p90 us", 21), ("p99 us", 23),
                     ("max us", 25), ("paints/s L1 / L2", 24), ("lag ms", 15), ("readouts", 0)],
                    rate_rows(rates, names, fidelity_cells))
        print("\n" + f"{'':<28}" + "".join(f" {name:>10}" for name in names))
        print(f"{'peak RSS (VmHWM, KiB)':<28}" + "".join(f" {peak[name]:>10d}" for name in names))
        print(f"{'start to first paint (ms)':<28}" + "".join(f" {first_paint[name]:>10.1f}" for name in names))
        print(f"(peak RSS includes the {capacity * 8 // 1024} KiB of move times each client keeps)")
        if soak_line:
            print("\n" + soak_line)
        for name, code in codes.items():
            print(f"{name} closed through WM_DELETE_WINDOW: exit code {code}")
        print_notes(LEGEND)


def run(options, work, name):
    Desktop(options, work).run()
