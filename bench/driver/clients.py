"""A client under measurement: a process that writes a bench report
(bench_report.h: facts, and a snapshot line per SIGUSR1), and waiting for
things to happen."""
import os
import signal
import subprocess
import time


class BenchError(RuntimeError):
    pass


def wait_for(seconds, predicate, interval=0.02):
    """Polls `predicate` until it holds, for at most `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        if predicate():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(interval)


def lines_of(path):
    """The lines of a report file so far; none before it exists."""
    try:
        with open(path, errors="replace") as report:
            return report.read().splitlines()
    except OSError:
        return []


def wait_for_line(path, prefixes, seconds, interval=0.005):
    """Polls a report file until a line starts with one of `prefixes`."""
    return wait_for(seconds, lambda: any(line.startswith(prefixes) for line in lines_of(path)), interval)


class ReportClient:
    def __init__(self, name, argv, work, env=None):
        self.name = name
        self.report = os.path.join(work, f"{name}.report")
        self.times = os.path.join(work, f"{name}.times")
        self.log = os.path.join(work, f"{name}.log")
        self._seq = 0
        open(self.report, "w").close()
        full_env = dict(os.environ, MOUSE_RATE_BENCH_REPORT=self.report, MOUSE_RATE_BENCH_TIMES=self.times,
                        **(env or {}))
        full_env["MOUSE_RATE_BENCH_T0_NS"] = str(time.time_ns())
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(argv, env=full_env, stdout=log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def facts(self, key):
        """The values of every "KEY values" line so far."""
        prefix = key + " "
        return [line[len(prefix):] for line in lines_of(self.report) if line.startswith(prefix)]

    def fact(self, key):
        """The values of the last "KEY values" line, or None."""
        found = self.facts(key)
        return found[-1] if found else None

    def log_text(self):
        with open(self.log, errors="replace") as log:
            return log.read().strip()

    def wait_for_fact(self, key, seconds=20):
        if not wait_for(seconds, lambda: self.fact(key) is not None):
            raise BenchError(f"{self.name} showed no window: {self.log_text()}")
        return self.fact(key)

    def alive(self):
        return self.process.poll() is None

    def snapshot(self):
        """The client's snapshot: MOVES LABEL1_PAINTS LABEL2_PAINTS LAST_MOVE_NS
        LAST_PAINT_NS NOW_NS (as ints); None when the client has gone."""
        self._seq += 1
        key = f"snap {self._seq}"
        try:
            os.kill(self.pid, signal.SIGUSR1)
        except ProcessLookupError:
            return None
        if not wait_for(10, lambda: self.fact(key) is not None):
            if self.alive():
                raise BenchError(f"{self.name} wrote no snapshot")
            return None
        return [int(field) for field in self.fact(key).split()]

    def live_snapshot(self):
        """The snapshot of a client that must still be running."""
        snap = self.snapshot()
        if snap is None:
            raise BenchError(f"{self.name} has gone: {self.log_text()}")
        return snap

    def moves(self):
        snap = self.snapshot()
        return None if snap is None else snap[0]

    def settle(self, expected):
        """Waits until the client has handled `expected` moves in all, or has
        stopped handling them (ten snapshots alike), for at most 10 s."""
        last, stable = -1, 0
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            now = self.moves()
            if now is None or now >= expected:
                return
            stable = stable + 1 if now == last else 0
            if stable >= 10:
                return
            last = now
            time.sleep(0.1)

    def stop(self):
        if self.alive():
            self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

