"""What the callgrind benchmark reads from a dump: the total, the calls of a
function summed over its callers, and its inclusive instructions as its
callers paid them, on a small dump in callgrind's compressed format (names
given once, then by number; a recursive call; a function with no caller)."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from driver.callgrind import matching, read_dump  # noqa: E402

# main (10 of its own) calls Move() 4 times (400 in all) and Paint(int) once
# (500); Move() spends 300 itself and calls Meter() 4 times (100 in all) and
# itself once (a recursion: 20, already in Move()'s 300); Paint(int) calls
# the overload Paint(QString) (450).
DUMP = """\
version: 1
creator: callgrind-3.19.0
positions: line
events: Ir
summary: 900

fl=(1) window.cpp
fn=(1) main
1 10
cfn=(2) Move()
calls=4 1
2 400
cfn=(3) Paint(int)
calls=1 1
3 500

fn=(2)
1 280
cfn=(4) Meter()
calls=4 5
2 100
cfn=(2)
calls=1 1
3 20

fn=(4)
5 100

fn=(3)
1 50
cfn=(5) Paint(QString)
calls=1 9
2 450

fn=(5)
9 450

totals: 910
"""


class ReadDump(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.NamedTemporaryFile("w", suffix=".out", delete=False) as dump:
            dump.write(DUMP)
        cls.addClassCleanup(os.unlink, dump.name)
        cls.total, cls.inclusive, cls.calls = read_dump(dump.name)

    def test_total_is_the_larger_of_summary_and_totals(self):
        self.assertEqual(self.total, 910)

    def test_calls_and_inclusive_per_function(self):
        cases = [
            # name, calls, inclusive
            ("main", 0, 910),  # no caller: its own and its callees'
            ("Move()", 5, 400),  # the recursion counts as a call, not as more cost
            ("Meter()", 4, 100),
            ("Paint(int)", 1, 500),
            ("Paint(QString)", 1, 450),
        ]
        for name, calls, inclusive in cases:
            with self.subTest(name):
                self.assertEqual(self.calls.get(name, 0), calls)
                self.assertEqual(self.inclusive[name], inclusive)

    def test_matching_takes_the_largest_of_the_names_that_start_so(self):
        cases = [
            ("overloads that call one another: the outer one", "Paint", 500),
            ("one name", "Meter", 100),
            ("no such function", "Repaint", 0),
        ]
        for name, prefix, expected in cases:
            with self.subTest(name):
                self.assertEqual(matching(self.inclusive, prefix), expected)


if __name__ == "__main__":
    unittest.main()
