"""Figures gathered over rounds, and the tables that print them."""
import os
import platform
import subprocess
from collections import defaultdict

from . import stats


class Samples:
    """Values per (row, figure), one a round; cells print median and range."""

    def __init__(self):
        self._values = defaultdict(list)

    def add(self, row, figure, value):
        if value is not None:
            self._values[(row, figure)].append(value)

    def values(self, row, figure):
        return self._values.get((row, figure), [])

    def cell(self, row, figure, digits):
        return stats.cell(self.values(row, figure), digits)


def rotated(items, round_no):
    """`items` starting at the round's own place, so that no client always goes first."""
    shift = (round_no - 1) % len(items)
    return items[shift:] + items[:shift]


def print_table(columns, rows):
    """columns: (heading, width) pairs; rows: lists of cell texts."""
    def line(cells):
        padded = [f"{text:<{width}}" for text, (_, width) in zip(cells[:-1], columns)]
        print(" ".join(padded + [cells[-1]]).rstrip())
    line([heading for heading, _ in columns])
    for row in rows:
        line(row)


def rate_rows(rates, clients, cells):
    """Rows per rate and client: the rate in the first row of its group."""
    rows = []
    for rate in rates:
        for i, client in enumerate(clients):
            rows.append([str(rate) if i == 0 else "", client, *cells((rate, client))])
    return rows


def source_description(repo):
    try:
        return subprocess.run(["git", "-C", repo, "describe", "--always", "--dirty"], capture_output=True,
                              text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def print_heading(title, options, repo, load_start, load_end):
    print(f"\n{title}, {options.seconds:g} s per stream, {options.rounds} rounds, {os.cpu_count()} cores, "
          f"kernel {platform.release()}")
    print(f"load average (1/5/15 min): {load_start} at the start, {load_end} after the rounds")
    print(f"source: {source_description(repo)}")


def print_notes(text):
    print()
    print(text.strip("\n"))
