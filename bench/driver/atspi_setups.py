"""Accessibility on X11: the program beside the AT-SPI bus of
run-with-a11y.sh (its bus daemon and registry) and a screen reader's listener;
set-ups off, on and listener (see setups.py)."""
import os
import re
import subprocess
import time

from .clients import BenchError, wait_for, wait_for_line
from .injector import Injector
from .setups import run as run_setups


def client_size(repo):
    """The program's client size, from the layout's one home."""
    with open(f"{repo}/form/form_layout.h") as header:
        text = header.read()
    return tuple(int(re.search(rf"constexpr int {name} = (\d+);", text).group(1))
                 for name in ("ClientWidth", "ClientHeight"))


def process_of_bus_name(bus_options, name):
    reply = subprocess.run(["gdbus", "call", *bus_options, "--dest", "org.freedesktop.DBus", "--object-path",
                            "/org/freedesktop/DBus", "--method",
                            "org.freedesktop.DBus.GetConnectionUnixProcessID", name],
                           capture_output=True, text=True, check=True).stdout
    return int(re.search(r"uint32 (\d+)", reply).group(1))


class AtSpi:
    """The program on X11 beside the AT-SPI bus daemon, its registry and a listener."""
    setups = ["off", "on", "listener"]
    roles = [("program", "program", 2), ("bus", "AT-SPI bus", 3), ("registry", "registry", 3),
             ("listener", "listener", 3)]

    def __init__(self, options, work):
        self.options, self.work = options, work
        build = options.build_dir
        self.program = f"{build}/window/mouse-update-rate"
        self.xclose = f"{build}/tools/xclose/xclose"
        self.probe = f"{options.repo}/window/tests/atspi_probe.py"
        self.python = "/usr/bin/python3"  # Debian's, with python3-pyatspi
        self.injector = Injector(f"{build}/tools/xinject/xinject", f"{work}/xinject.log")
        launcher = process_of_bus_name(["--session"], "org.a11y.Bus")
        reply = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"],
                               capture_output=True, text=True, check=True).stdout
        self.address = re.match(r"^\('(.*)',\)$", reply.strip()).group(1)
        self.pids = {"bus": self.bus_daemon(launcher)}
        # The window is centred on the 1280x1024 screen (no window manager):
        # the moves go to its client area, clear of the edges.
        width, height = client_size(options.repo)
        self.area = ((1280 - width) // 2 + 16, (1024 - height) // 2 + 16, width - 32, height - 32)

    @staticmethod
    def bus_daemon(launcher):
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{pid}/comm") as comm:
                    name = comm.read()
            except OSError:
                continue
            if int(fields[1]) == launcher and "dbus" in name:
                return int(pid)
        raise BenchError(f"no bus daemon under at-spi-bus-launcher ({launcher})")

    def registered(self):
        tree = subprocess.run([self.python, self.probe, "tree", "mouse-update-rate"], capture_output=True,
                              text=True).stdout
        return re.search(r'"applications": \[[^]]*"mouse-update-rate"', tree) is not None

    def start(self, setup):
        env = dict(os.environ, LC_ALL="C.UTF-8")
        if setup == "off":
            env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        else:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        with open(f"{self.work}/program.log", "w") as log:
            program = subprocess.Popen([self.program], env=env, stdout=log, stderr=subprocess.STDOUT)
        if setup == "off":
            time.sleep(2)
        else:
            if not wait_for(30, self.registered, 0.05):
                raise BenchError("the program did not register")
            if "registry" not in self.pids:
                self.pids["registry"] = process_of_bus_name(["--address", self.address], "org.a11y.atspi.Registry")
        listener = None
        if setup == "listener":
            out = f"{self.work}/listener.out"
            with open(out, "w") as file:
                listener = subprocess.Popen([self.python, self.probe, "listen", str(self.options.seconds + 4)],
                                            stdout=file)
            if not wait_for_line(out, ("listening",), 30, 0.05):
                raise BenchError("the listener did not start")
            time.sleep(0.3)
        return program, listener

    def heard(self, listener):
        with open(f"{self.work}/listener.out") as out:
            return out.read().count('"source"')

    def close(self, program):
        subprocess.run([self.xclose, "--title", "mouse update rate", "--timeout", "10"], stdout=subprocess.DEVNULL)
        return program.wait(timeout=20)

    def finish(self):
        self.injector.close()

    def title(self):
        return f"Accessibility at {self.rate} Hz: Xvfb 1280x1024"

    def notes(self):
        return []


def run(options, work, name):
    run_setups(AtSpi(options, work), options)
