"""The round loop every desktop shares: each round measures every step the
desktop lists for it (a rate and a client, a client, or a set-up), in an
order that turns from round to round so that no client always goes first,
and gathers the figures with the load average at the start and after the
rounds; and the heading and table every desktop prints them under."""
from . import proc, stats
from .table import Samples, print_heading, print_table, rotated


class Figures:
    """Values per (row, figure) over the rounds, and each round's CPU per
    move per (rate, client), for the ratio to a base client of the same round."""

    def __init__(self):
        self.samples = Samples()
        self.cpu_per_round = {}
        self.load_start = proc.load_average()
        self.load_end = None

    def add(self, row, figure, value):
        self.samples.add(row, figure, value)

    def cell(self, row, figure, digits):
        return self.samples.cell(row, figure, digits)

    def add_cpu(self, round_no, row, value):
        self.cpu_per_round[(round_no, *row)] = value
        self.samples.add(row, "cpu", value)

    def add_ratios(self, base_client):
        """The "ratio" of each (rate, client): its CPU over base_client's in the same round."""
        for (round_no, rate, client), value in self.cpu_per_round.items():
            base = self.cpu_per_round.get((round_no, rate, base_client))
            self.samples.add((rate, client), "ratio", stats.ratio(value, base))


def run_rounds(rounds, steps, measure, figures=None):
    """measure(round_no, step, figures) for each step of steps(round_no),
    round after round, into `figures` (made where the run started) or new ones."""
    figures = figures or Figures()
    for round_no in range(1, rounds + 1):
        for step in steps(round_no):
            measure(round_no, step, figures)
    figures.load_end = proc.load_average()
    return figures


def each_rate_then_client(rates, clients):
    """The steps of a round: every client at the first rate, then at the next."""
    return lambda round_no: [(rate, client) for rate in rates for client in rotated(clients, round_no)]


def each_client(clients):
    return lambda round_no: rotated(clients, round_no)


def print_figures(title, options, figures, lines, columns, rows, cells="Each cell: median (min-max) over the rounds."):
    print_heading(title, options, options.repo, figures.load_start, figures.load_end)
    for line in lines:
        print(line)
    print(cells + "\n")
    print_table(columns, rows)
