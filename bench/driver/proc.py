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
    """CPU time and context switches of a process between two readings."""

    def __init__(self, pid):
        self.pid = pid
        self.cpu0 = cpu_ns(pid)
        self.ctx0 = context_switches(pid)

    def since(self):
        """(nanoseconds, context switches) since the object was made."""
        return cpu_ns(self.pid) - self.cpu0, context_switches(self.pid) - self.ctx0
