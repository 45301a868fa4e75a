"""The benchmark driver's pure parts: median and range, ratios, an injector's
result line, the /proc fields it sums over threads, the Wayland messages a
relay reads, the rotation of clients over rounds, and the round loop."""
import os
import sys
import threading
import time
import unittest

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, BENCH)

from driver import proc, stats  # noqa: E402
from driver.injector import parse_result_line  # noqa: E402
from driver.rounds import Figures, each_rate_then_client, run_rounds  # noqa: E402
from driver.table import rotated  # noqa: E402
from driver.wayland_wire import MessageReader, message  # noqa: E402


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
        figures = Figures()
        for round_no, row, value in [(1, (1000, "program"), 6.0), (1, (1000, "baseline"), 2.0),
                                     (2, (1000, "program"), 8.0), (2, (1000, "baseline"), 2.0),
                                     (1, (8000, "program"), 5.0)]:  # no baseline at 8 kHz: no ratio
            figures.add_cpu(round_no, row, value)
        figures.add_ratios("baseline")
        self.assertEqual(sorted(figures.samples.values((1000, "program"), "ratio")), [3.0, 4.0])
        self.assertEqual(figures.samples.values((1000, "baseline"), "ratio"), [1.0, 1.0])
        self.assertEqual(figures.samples.values((8000, "program"), "ratio"), [])
        self.assertEqual(sorted(figures.samples.values((1000, "program"), "cpu")), [6.0, 8.0])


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


class Rotation(unittest.TestCase):
    def test_cases(self):
        clients = ["a", "b", "c"]
        cases = [(1, ["a", "b", "c"]), (2, ["b", "c", "a"]), (3, ["c", "a", "b"]), (4, ["a", "b", "c"])]
        for round_no, expected in cases:
            with self.subTest(round=round_no):
                self.assertEqual(rotated(clients, round_no), expected)

    def test_the_round_loop_measures_every_rate_then_the_turned_clients(self):
        measured = []
        figures = run_rounds(2, each_rate_then_client([125, 8000], ["a", "b"]),
                             lambda round_no, step, figures: measured.append((round_no, *step)))
        self.assertEqual(measured, [(1, 125, "a"), (1, 125, "b"), (1, 8000, "a"), (1, 8000, "b"),
                                    (2, 125, "b"), (2, 125, "a"), (2, 8000, "b"), (2, 8000, "a")])
        self.assertIsNotNone(figures.load_end)


if __name__ == "__main__":
    unittest.main()
