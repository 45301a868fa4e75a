"""Median and range over rounds, and the ratio of two figures."""


def median_and_range(values):
    """(median, lowest, highest) of a non-empty list; an even count takes the
    mean of the two middle values."""
    ordered = sorted(values)
    n = len(ordered)
    middle = ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2
    return middle, ordered[0], ordered[-1]


def cell(values, digits):
    """A table cell: "median (min-max)", one value alone, or "-" for none."""
    if not values:
        return "-"
    if len(values) == 1:
        return f"{values[0]:.{digits}f}"
    middle, low, high = median_and_range(values)
    return f"{middle:.{digits}f} ({low:.{digits}f}-{high:.{digits}f})"


def ratio(value, base):
    """value / base, or None when there is no positive base to hold it against."""
    if value is None or base is None or base <= 0:
        return None
    return value / base


def per(total, count, scale=1.0):
    """total / count / scale: a figure per injected move; None for no moves."""
    return None if not count else total / scale / count
