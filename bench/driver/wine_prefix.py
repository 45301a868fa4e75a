"""The benchmarks' private Wine prefix on the harness's Xvfb: the programs
of the windows build, its host tools, and the prefix's wineserver."""
import os
import subprocess

from .clients import BenchError, lines_of, wait_for
from .injector import Injector

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
TITLE = "mouse update rate"


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class WinePrefix:
    def __init__(self, options, work):
        build = options.build_dir
        self.work = work
        self.shipped = f"{build}/win32/mouse-update-rate.exe"
        self.traced = f"{build}/win32/tests/probe/mouse-update-rate.exe"
        self.bare = f"{build}/win32/tests/win32-bare-window.exe"
        self.msaa_client = f"{build}/win32/tests/msaa-client.exe"
        self.xclose = f"{build}/win32/tests/host/xclose/xclose"
        self.log = open(f"{work}/wine.log", "a")
        os.environ.update(WINEPREFIX=f"{build}/win32/bench-wineprefix", WINEDEBUG="-all",
                          WINEDLLOVERRIDES="mscoree,mshtml=")
        subprocess.run(["bash", f"{options.repo}/win32/tests/setup-wine-prefix.sh", os.environ["WINEPREFIX"], WINE,
                        WINESERVER, f"{work}/wine.log"], check=True)
        subprocess.run([WINESERVER, "-p"], check=True)
        self.server_pid = self._find_server()
        self.injector = Injector(f"{build}/win32/tests/host/xinject/xinject", f"{work}/xinject.log")

    def _find_server(self):
        """The prefix's server: the one working in the folder named after the
        prefix's device and inode."""
        info = os.stat(os.environ["WINEPREFIX"])
        folder = f"server-{info.st_dev:x}-{info.st_ino:x}"
        found = []

        def look():
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    if os.readlink(f"/proc/{pid}/cwd").endswith("/" + folder):
                        with open(f"/proc/{pid}/comm") as comm:
                            if comm.read().strip().startswith("wineserver"):
                                found.append(int(pid))
                except OSError:
                    continue
            return bool(found)
        if not wait_for(5, look, 0.05):
            raise BenchError("cannot find the prefix's wineserver")
        return found[0]

    def version(self):
        return subprocess.run([WINE, "--version"], capture_output=True, text=True).stdout.strip()

    def start(self, exe, *args, env=None):
        return subprocess.Popen([WINE, exe, *args], env=dict(os.environ, **(env or {})), stdout=self.log,
                                stderr=subprocess.STDOUT)

    def close_window(self, process):
        """Closes the program's window as a window manager would; its exit status."""
        subprocess.run([self.xclose, "--title", TITLE, "--timeout", "10"], stdout=subprocess.DEVNULL)
        try:
            return process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            return process.wait()

    def close(self):
        self.injector.close()
        subprocess.run([WINESERVER, "-k"], stderr=subprocess.DEVNULL)
        self.log.close()


def shown_rect(path):
    """(left, top, right, bottom) of the client area from a traced build's
    "shown A|B|L T R B|..." line, or a bare window's "client L T R B"."""
    for line in reversed(lines_of(path)):
        if line.startswith("client "):
            return tuple(map(int, line.split()[1:5]))
        if line.startswith("shown "):
            return tuple(map(int, line.split("|")[2].split()))
    return None


def stream_area(rect):
    """The client area clear of its edges and the top row of controls."""
    left, top, right, bottom = rect
    return (left + 4, top + 20, right - left - 8, bottom - top - 24)
