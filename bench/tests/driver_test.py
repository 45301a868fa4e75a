"""The benchmark driver's pure parts: median and range, percentiles, ratios,
an injector's result line, the /proc fields it sums over threads, the
rotation of clients over rounds, and the ping recorder: the Wayland messages
it reads, its log, and what it passes through."""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, BENCH)

from driver import proc, stats  # noqa: E402
from driver.injector import parse_result_line  # noqa: E402
from driver.ping_recorder import parse_log_line, read_log, reply_times, time_without_pointer  # noqa: E402
from driver.table import Samples, add_ratios, rotated  # noqa: E402
from driver.wayland_wire import MessageReader, PingWatch, message  # noqa: E402


class MedianAndRange(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("one value", [7], (7, 7, 7)),
            ("odd count, unsorted", [3, 1, 2], (2, 1, 3)),
            ("even count: the mean of the middle two", [4, 1, 3, 2], (2.5, 1, 4)),
            ("ties", [5, 5, 1], (5, 1, 5)),
            ("negative and fractional", [-1.5, 0.25, -0.5], (-0.5, -1.5, 0.25)),
        ]
        for name, values, expected in cases:
            with self.subTest(name):
                self.assertEqual(stats.median_and_range(values), expected)

    def test_cells(self):
        cases = [
            ("no value", [], 1, "-"),
            ("one value, no range", [12.345], 2, "12.35"),
            ("median and range", [3.0, 1.0, 2.0], 1, "2.0 (1.0-3.0)"),
            ("no digits", [1000.4, 998.0, 1002.6], 0, "1000 (998-1003)"),
        ]
        for name, values, digits, expected in cases:
            with self.subTest(name):
                self.assertEqual(stats.cell(values, digits), expected)


class Percentiles(unittest.TestCase):
    def test_cases(self):
        hundred = list(range(100, 0, -1))  # 1..100, reversed
        cases = [
            ("one value", [4.5], 99, 4.5),
            ("median of an odd count", [3, 1, 2], 50, 2),
            ("median of an even count: the lower middle", [4, 1, 3, 2], 50, 2),
            ("p99 of 100 values: the 99th", hundred, 99, 99),
            ("p99 of 10 values: the highest", list(range(10)), 99, 9),
            ("p100: the highest", [2, 9, 5], 100, 9),
            ("p0: the lowest", [2, 9, 5], 0, 2),
        ]
        for name, values, p, expected in cases:
            with self.subTest(name):
                self.assertEqual(stats.percentile(values, p), expected)


class Ratios(unittest.TestCase):
    def test_ratio(self):
        cases = [
            ("plain", 3.0, 2.0, 1.5),
            ("no base", 3.0, None, None),
            ("zero base", 3.0, 0.0, None),
            ("no value", None, 2.0, None),
        ]
        for name, value, base, expected in cases:
            with self.subTest(name):
                self.assertEqual(stats.ratio(value, base), expected)

    def test_per_move(self):
        cases = [
            ("ns to us per move", 4000, 2, 1e3, 2.0),
            ("no moves", 4000, 0, 1e3, None),
        ]
        for name, total, count, scale, expected in cases:
            with self.subTest(name):
                self.assertEqual(stats.per(total, count, scale), expected)

    def test_ratios_pair_clients_of_the_same_round_and_rate(self):
        per_round = {(1, 1000, "program"): 6.0, (1, 1000, "baseline"): 2.0,
                     (2, 1000, "program"): 8.0, (2, 1000, "baseline"): 2.0,
                     (1, 8000, "program"): 5.0}  # no baseline at 8 kHz: no ratio
        samples = Samples()
        add_ratios(samples, per_round, "cpu", "baseline", "ratio")
        self.assertEqual(sorted(samples.values((1000, "program"), "ratio")), [3.0, 4.0])
        self.assertEqual(samples.values((1000, "baseline"), "ratio"), [1.0, 1.0])
        self.assertEqual(samples.values((8000, "program"), "ratio"), [])

    def test_differences_to_the_base_client(self):
        per_round = {(1, 8000, "program"): 9.5, (1, 8000, "baseline"): 2.0,
                     (2, 8000, "program"): 1.0, (2, 8000, "baseline"): 3.0}
        samples = Samples()
        add_ratios(samples, per_round, "p99", "baseline", "p99 - bare", stats.difference)
        self.assertEqual(sorted(samples.values((8000, "program"), "p99 - bare")), [-2.0, 7.5])
        self.assertEqual(samples.values((8000, "baseline"), "p99 - bare"), [0.0, 0.0])


class InjectorResultLine(unittest.TestCase):
    def test_cases(self):
        good = [
            ("plain", "injected 16000 motions in 2.001 s\n", (16000, 2.001)),
            ("no motions", "injected 0 motions in 0.000 s", (0, 0.0)),
        ]
        for name, line, expected in good:
            with self.subTest(name):
                self.assertEqual(parse_result_line(line), expected)
        bad = [
            ("the old short form", "injected 16000 in 2.001 s"),
            ("an error", "xinject: cannot open the X display"),
            ("empty", ""),
            ("no seconds", "injected 5 motions in s"),
        ]
        for name, line in bad:
            with self.subTest(name), self.assertRaises(ValueError):
                parse_result_line(line)


class ProcFields(unittest.TestCase):
    def test_schedstat(self):
        cases = [
            ("run, wait, slices", "123456789 2000 17\n", 123456789),
            ("empty (a thread that ended)", "", 0),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(proc.schedstat_run_ns(text), expected)

    STATUS = ("Name:\tqt-floor\nVmHWM:\t   25708 kB\nVmRSS:\t   25100 kB\nThreads:\t3\n"
              "voluntary_ctxt_switches:\t150\nnonvoluntary_ctxt_switches:\t7\n")

    def test_context_switches(self):
        cases = [
            ("voluntary and not", self.STATUS, 157),
            ("empty (a thread that ended)", "", 0),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(proc.status_context_switches(text), expected)

    def test_memory(self):
        cases = [("VmHWM", 25708), ("VmRSS", 25100), ("VmSwap", None)]
        for key, expected in cases:
            with self.subTest(key):
                self.assertEqual(proc.status_kib(self.STATUS, key), expected)

    def test_threads_since(self):
        cases = [
            ("each thread's growth", {"10": 100, "11": 50}, {"10": 130, "11": 60}, 40),
            ("a thread that ended takes nothing away", {"10": 100, "11": 5000}, {"10": 130}, 30),
            ("a thread that began counts whole", {"10": 100}, {"10": 130, "12": 20}, 50),
            ("a thread id taken up again counts from zero", {"10": 100, "11": 5000}, {"10": 130, "11": 7}, 37),
            ("no threads", {}, {}, 0),
        ]
        for name, before, after, expected in cases:
            with self.subTest(name):
                self.assertEqual(proc.threads_since(before, after), expected)

    def test_a_thread_that_ends_leaves_no_negative_time(self):
        busy, stop = threading.Event(), threading.Event()

        def busy_then_wait():
            start = time.thread_time()
            while time.thread_time() - start < 0.05:
                pass
            busy.set()
            stop.wait()
        thread = threading.Thread(target=busy_then_wait)
        thread.start()
        busy.wait()  # 50 ms of run time in a thread that then ends
        counters = proc.Counters(os.getpid())
        stop.set()
        thread.join()
        cpu, switches = counters.since()
        self.assertGreaterEqual(cpu, 0)
        self.assertGreaterEqual(switches, 0)

    def test_reads_the_threads_of_a_live_process(self):
        # This test's own process has run and been switched out before now.
        self.assertGreater(proc.cpu_ns(os.getpid()), 0)
        self.assertGreater(proc.context_switches(os.getpid()), 0)
        self.assertIsNotNone(proc.memory_kib(os.getpid(), "VmHWM"))


# A client's messages that bring its xdg_wm_base and pointer into being: the
# registry (2) from the display (1), binds of the compositor (3), xdg_wm_base
# (4) and the seat (5), and the seat's pointer (6).
REGISTRY, COMPOSITOR, WM_BASE, SEAT, POINTER = 2, 3, 4, 5, 6
SETUP = [message(1, 1, REGISTRY), message(REGISTRY, 0, 1, "wl_compositor", 5, COMPOSITOR),
         message(REGISTRY, 0, 7, "xdg_wm_base", 4, WM_BASE), message(REGISTRY, 0, 9, "wl_seat", 7, SEAT),
         message(SEAT, 0, POINTER)]


class WaylandMessages(unittest.TestCase):
    def test_messages_come_whole_whatever_the_reads(self):
        first, second = message(4, 3, 77), message(9, 2, "surface", 12)
        both = first + second
        cases = [
            ("one read", [both]),
            ("split in the header", [both[:5], both[5:]]),
            ("split in the arguments", [both[:len(first) + 10], both[len(first) + 10:]]),
            ("a byte a read", [both[i:i + 1] for i in range(len(both))]),
        ]
        expected = [(4, 3, first[8:]), (9, 2, second[8:])]
        for name, reads in cases:
            with self.subTest(name):
                reader = MessageReader()
                got = [(object_id, opcode, bytes(arguments))
                       for data in reads for object_id, opcode, arguments in reader.feed(data)]
                self.assertEqual(got, expected)

    def test_a_size_below_the_header_is_an_error(self):
        with self.assertRaises(ValueError):
            MessageReader().feed(message(4, 3)[:4] + (4 << 16 | 3).to_bytes(4, sys.byteorder))

    def test_pings_and_pongs(self):
        delete_wm_base = ("server", message(1, 1, WM_BASE))  # wl_display.delete_id
        cases = [
            ("a ping and its pong", [("server", message(WM_BASE, 0, 31)), ("client", message(WM_BASE, 3, 31))],
             [("ping", 31), ("pong", 31)]),
            ("the pointer's leave and enter",
             [("server", message(POINTER, 1, 40, 99)), ("server", message(POINTER, 0, 41, 99, 10, 20))],
             [("leave", 40), ("enter", 41)]),
            ("the pointer's motion is neither", [("server", message(POINTER, 2, 1000, 10, 20))], [None]),
            ("the seat's keyboard is no pointer",
             [("client", message(SEAT, 1, 12)), ("server", message(12, 1, 40, 99))], [None, None]),
            ("opcode 0 of another bound object is no ping", [("server", message(COMPOSITOR, 0, 31))], [None]),
            ("another request of xdg_wm_base is no pong",
             [("client", message(WM_BASE, 2, 20, 21))], [None]),
            ("a bind on an object that is not a registry binds nothing",
             [("client", message(COMPOSITOR, 0, 1, "xdg_wm_base", 4, 9)), ("server", message(9, 0, 5))],
             [None, None]),
            ("a second registry (a decoration library's) is followed too",
             [("client", message(1, 1, 10)), ("client", message(10, 0, 7, "xdg_wm_base", 4, 11)),
              ("server", message(11, 0, 8))], [None, None, ("ping", 8)]),
            ("xdg_wm_base destroyed", [("client", message(WM_BASE, 0)), ("server", message(WM_BASE, 0, 3))],
             [None, None]),
            ("an id the compositor deleted may be any object's again",
             [delete_wm_base, ("server", message(WM_BASE, 0, 3))], [None, None]),
            ("a pointer id deleted likewise",
             [("server", message(1, 1, POINTER)), ("server", message(POINTER, 1, 40, 99))], [None, None]),
        ]
        for name, conversation, expected in cases:
            with self.subTest(name):
                watch = PingWatch()
                for data in SETUP:
                    watch.from_client(*MessageReader().feed(data)[0])
                got = []
                for side, data in conversation:
                    (parsed,) = MessageReader().feed(data)
                    got.append((watch.from_server if side == "server" else watch.from_client)(*parsed))
                self.assertEqual(got, expected)


class PingLog(unittest.TestCase):
    def test_lines(self):
        self.assertEqual(parse_log_line("ping 2 1000 31\n"), ("ping", 2, 1000, 31))
        self.assertEqual(parse_log_line("leave 2 1000 31"), ("leave", 2, 1000, 31))
        for bad in ["pong 2 1000", "ack 2 1000 31", ""]:
            with self.subTest(bad), self.assertRaises(ValueError):
                parse_log_line(bad)

    def test_a_last_line_still_being_written_waits(self):
        with tempfile.NamedTemporaryFile("w", suffix=".log") as log:
            log.write("ping 1 1000 5\npong 1 30")
            log.flush()
            self.assertEqual(read_log(log.name), [("ping", 1, 1000, 5)])

    def test_reply_times(self):
        ms = 1_000_000
        cases = [
            ("answered", [("ping", 1, 10 * ms, 5), ("pong", 1, 12 * ms, 5)], (0, 100 * ms), ([2.0], 0)),
            ("not answered", [("ping", 1, 10 * ms, 5)], (0, 100 * ms), ([], 1)),
            ("a pong of no ping", [("pong", 1, 12 * ms, 5)], (0, 100 * ms), ([], 0)),
            ("sent before the stream, answered in it", [("ping", 1, 10 * ms, 5), ("pong", 1, 30 * ms, 5)],
             (20 * ms, 100 * ms), ([], 0)),
            ("sent in the stream, answered after it", [("ping", 1, 90 * ms, 5), ("pong", 1, 130 * ms, 5)],
             (20 * ms, 100 * ms), ([40.0], 0)),
            ("the same serial on two connections",
             [("ping", 1, 10 * ms, 5), ("ping", 2, 11 * ms, 5), ("pong", 2, 12 * ms, 5), ("pong", 1, 20 * ms, 5)],
             (0, 100 * ms), ([10.0, 1.0], 0)),
            ("a serial again on one connection: the oldest answered first",
             [("ping", 1, 10 * ms, 5), ("ping", 1, 11 * ms, 5), ("pong", 1, 14 * ms, 5)],
             (0, 100 * ms), ([4.0], 1)),
            ("an enter of the ping's serial answers nothing",
             [("ping", 1, 10 * ms, 5), ("enter", 1, 12 * ms, 5)], (0, 100 * ms), ([], 1)),
        ]
        for name, records, (start, end), expected in cases:
            with self.subTest(name):
                self.assertEqual(reply_times(records, start, end), expected)

    def test_time_without_the_pointer(self):
        ms = 1_000_000
        window = (100 * ms, 200 * ms)
        cases = [
            ("never taken", [("ping", 1, 110 * ms, 5), ("pong", 1, 111 * ms, 5)], (0, 0.0)),
            ("taken and given back", [("leave", 1, 120 * ms, 5), ("enter", 1, 150 * ms, 6)], (1, 30.0)),
            ("a leave per pointer object counts once",
             [("leave", 1, 120 * ms, 5), ("leave", 1, 120 * ms, 5), ("enter", 1, 130 * ms, 6),
              ("enter", 1, 130 * ms, 6)], (1, 10.0)),
            ("twice", [("leave", 1, 110 * ms, 5), ("enter", 1, 115 * ms, 6), ("leave", 1, 180 * ms, 7),
                       ("enter", 1, 190 * ms, 8)], (2, 15.0)),
            ("taken before the stream: only the time in it",
             [("leave", 1, 50 * ms, 5), ("enter", 1, 120 * ms, 6)], (0, 20.0)),
            ("not given back by the end", [("leave", 1, 170 * ms, 5)], (1, 30.0)),
            ("given back after the end", [("leave", 1, 170 * ms, 5), ("enter", 1, 260 * ms, 6)], (1, 30.0)),
            ("before the stream, and back before it", [("leave", 1, 10 * ms, 5), ("enter", 1, 20 * ms, 6)], (0, 0.0)),
            ("connections apart", [("leave", 1, 120 * ms, 5), ("leave", 2, 130 * ms, 5), ("enter", 2, 140 * ms, 6),
                                   ("enter", 1, 160 * ms, 6)], (2, 50.0)),
        ]
        for name, records, expected in cases:
            with self.subTest(name):
                self.assertEqual(time_without_pointer(records, *window), expected)


class PingRecorder(unittest.TestCase):
    """The recorder between a stand-in compositor and a client: every byte
    and file descriptor passed on both ways, and the ping and pong logged."""

    def test_passes_everything_and_logs_the_ping(self):
        with tempfile.TemporaryDirectory() as work:
            compositor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            compositor.bind(f"{work}/compositor")
            compositor.listen(1)
            recorder = subprocess.Popen([sys.executable, "-B", "-m", "driver.ping_recorder", f"{work}/recorder",
                                         f"{work}/compositor", f"{work}/pings.log"], cwd=BENCH)
            try:
                deadline = time.monotonic() + 10
                while not os.path.exists(f"{work}/recorder") and time.monotonic() < deadline:
                    time.sleep(0.01)
                client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                client.connect(f"{work}/recorder")
                served, _ = compositor.accept()
                for conn in (client, served):
                    conn.settimeout(10)

                shared = os.memfd_create("pool")
                os.write(shared, b"pixels")
                requests = b"".join(SETUP)
                socket.send_fds(client, [requests], [shared])
                got, fds = b"", []
                while len(got) < len(requests):
                    data, more, _, _ = socket.recv_fds(served, 4096, 4)
                    got, fds = got + data, fds + more
                self.assertEqual(got, requests)
                self.assertEqual(len(fds), 1)
                self.assertEqual(os.pread(fds[0], 6, 0), b"pixels")  # the same file, passed on
                for fd in [shared, *fds]:
                    os.close(fd)

                served.sendall(message(WM_BASE, 0, 31))
                self.assertEqual(client.recv(64), message(WM_BASE, 0, 31))
                client.sendall(message(WM_BASE, 3, 31))
                self.assertEqual(served.recv(64), message(WM_BASE, 3, 31))
                deadline = time.monotonic() + 10
                while len(read_log(f"{work}/pings.log")) < 2 and time.monotonic() < deadline:
                    time.sleep(0.01)
                (ping, pong) = read_log(f"{work}/pings.log")
                self.assertEqual((ping[0], ping[3], pong[0], pong[3]), ("ping", 31, "pong", 31))
                self.assertLessEqual(ping[2], pong[2])
                client.close()
                served.close()
            finally:
                recorder.kill()
                recorder.wait()
                compositor.close()


class Rotation(unittest.TestCase):
    def test_cases(self):
        clients = ["a", "b", "c"]
        cases = [(1, ["a", "b", "c"]), (2, ["b", "c", "a"]), (3, ["c", "a", "b"]), (4, ["a", "b", "c"])]
        for round_no, expected in cases:
            with self.subTest(round=round_no):
                self.assertEqual(rotated(clients, round_no), expected)


if __name__ == "__main__":
    unittest.main()
