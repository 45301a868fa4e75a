"""CPU time and context switches of every thread of a process, from /proc."""
import glob


def schedstat_run_ns(text):
    """The run time in nanoseconds of one /proc/.../schedstat line
    ("RUN_NS WAIT_NS TIMESLICES"): the scheduler's, finer than ticks."""
    fields = text.split()
    return int(fields[0]) if fields else 0


def status_context_switches(text):
    """Voluntary plus involuntary context switches in a /proc/.../status text."""
    total = 0
    for line in text.splitlines():
        key, _, value = line.partition(":")
        if key in ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"):
            total += int(value)
    return total


def status_kib(text, key):
    """A "KEY: N kB" figure of a /proc/PID/status text, in KiB; None if absent."""
    for line in text.splitlines():
        name, _, value = line.partition(":")
        if name == key:
            return int(value.split()[0])
    return None


def _read(path):
    try:
        with open(path) as file:
            return file.read()
    except OSError:  # a thread that ended between the listing and the read
        return ""


def _over_threads(pid, leaf, parse):
    return sum(parse(_read(path)) for path in glob.glob(f"/proc/{pid}/task/*/{leaf}"))


def _per_thread(pid, leaf, parse):
    """{thread id: figure} over the live threads of `pid`."""
    return {path.split("/")[4]: parse(_read(path)) for path in glob.glob(f"/proc/{pid}/task/*/{leaf}")}


def threads_since(before, after):
    """What the threads of a process added between two readings ({thread id:
    running total}): each live thread's growth, all of a thread that began
    since. A thread that has ended takes its total with it, so a difference
    of two sums over the live threads can even go below zero; here it only
    misses that thread's share after the first reading. A thread id taken up
    again by a new thread (its total lower than before) counts from zero."""
    total = 0
    for tid, value in after.items():
        old = before.get(tid, 0)
        total += value - old if value >= old else value
    return total


def cpu_ns(pid):
    """Run time of all the live threads of `pid`, in nanoseconds."""
    return _over_threads(pid, "schedstat", schedstat_run_ns)


def context_switches(pid):
    """Context switches of all the live threads of `pid`."""
    return _over_threads(pid, "status", status_context_switches)


def memory_kib(pid, key):
    """VmRSS, VmHWM, ... of `pid` in KiB."""
    return status_kib(_read(f"/proc/{pid}/status"), key)


def load_average():
    """The 1, 5 and 15 minute load averages as printed by the kernel."""
    return " ".join(_read("/proc/loadavg").split()[:3])


class Counters:
    """CPU time and context switches of every thread of a process between two
    readings, thread by thread (see threads_since)."""

    def __init__(self, pid):
        self.pid = pid
        self.cpu0 = _per_thread(pid, "schedstat", schedstat_run_ns)
        self.ctx0 = _per_thread(pid, "status", status_context_switches)

    def since(self):
        """(nanoseconds, context switches) since the object was made."""
        return (threads_since(self.cpu0, _per_thread(self.pid, "schedstat", schedstat_run_ns)),
                threads_since(self.ctx0, _per_thread(self.pid, "status", status_context_switches)))
