"""Load for streams measured under load: shell loops that only spin, one
process each, started and ended by this driver."""
import subprocess
import time
from contextlib import contextmanager


@contextmanager
def busy_loops(count):
    """`count` busy loops for the duration of the block (none for 0)."""
    loops = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(count)]
    try:
        if loops:
            time.sleep(0.3)  # running, and in the scheduler's run queue
        yield
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()
