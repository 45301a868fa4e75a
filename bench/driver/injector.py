"""One injector for a whole run, driven through its --stdin protocol: one run
a line, with the options of its command line, answered by
"injected N motions in S s". One device for the whole run, as a mouse stays
plugged in: clients take a pointer that has just joined the seat up only
after its first motions."""
import re
import subprocess

_RESULT = re.compile(r"^injected (\d+) motions in (\S+) s$")


def parse_result_line(line):
    """(motions, seconds) of an injector's result line; ValueError otherwise."""
    match = _RESULT.match(line.strip())
    if not match:
        raise ValueError(f"not an injector's result line: {line.strip()!r}")
    return int(match.group(1)), float(match.group(2))


class Injector:
    def __init__(self, binary, log_path, extra=()):
        self._log_path = log_path
        self._log = open(log_path, "w")
        self.process = subprocess.Popen([binary, *extra, "--stdin"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self._log, text=True, bufsize=1)

    def run(self, rate, count, area, *options):
        """COUNT motions at RATE per second through AREA (x, y, width, height);
        returns (motions, seconds) once the display server has all of them."""
        x, y, width, height = area
        line = f"--rate {rate} --count {count} --x {x} --y {y} --width {width} --height {height}"
        self.process.stdin.write(" ".join([line, *map(str, options)]) + "\n")
        self.process.stdin.flush()
        reply = self.process.stdout.readline()
        if not reply:
            self._log.flush()
            with open(self._log_path) as log:
                raise RuntimeError(f"the injector ended: {log.read().strip()}")
        return parse_result_line(reply)

    def move(self, x, y):
        """One motion to (x, y), or beside it when the pointer is there already."""
        self.run(1000, 1, (x, y, 2, 1))

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()
