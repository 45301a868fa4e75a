"""Each desktop the benchmarks run on, as a small description: the preset and
targets it needs, the harness that starts it (a shell script that runs a
command as a client of its server), the module that measures on it, and the
clients and rates it measures (--rates replaces the rates)."""
import importlib
from dataclasses import dataclass
from typing import Callable


@dataclass(frozen=True)
class Description:
    preset: str
    targets: list
    harness: Callable  # (repo, build_dir) -> the command that runs a command on the desktop
    module: str  # driver.MODULE.run(options, work, name) measures inside it
    clients: tuple = ()
    rates: tuple = (125, 1000, 8000)
    seconds: float = 2

    def run(self, options, work, name):
        importlib.import_module(f"driver.{self.module}").run(options, work, name)


def _harness(script, *extra):
    return lambda repo, build_dir: ["bash", f"{repo}/window/tests/{script}",
                                    *(arg.format(build=build_dir) for arg in extra)]


_X11 = ["mouse-update-rate-counting", "xlib-baseline", "qt-floor", "move-fidelity", "xinject", "xclose"]
_WAYLAND = ["mouse-update-rate-counting", "wayland-baseline", "wayland-meter-floor"]
_WINE = ["mouse-update-rate", "win32_probe", "win32_wine_test_driver"]
_WAYLAND_CLIENTS = ("program", "program-qt", "program-own", "floor", "baseline")

DESKTOPS = {
    "x11": Description("dev", _X11, _harness("run-with-xvfb.sh"), "x11",
                       ("program", "program-qt", "qt-floor", "baseline"), (1000, 8000, 16000, 32000)),
    "sway": Description("dev", _WAYLAND + ["wlinject"], _harness("run-with-sway.sh"), "wayland", _WAYLAND_CLIENTS),
    "mutter": Description("dev", _WAYLAND + ["mutterinject"], _harness("run-with-mutter.sh"), "wayland",
                          ("program", "program-own", "baseline")),
    # kwin offers its fake input only to the programs its harness names.
    "kwin": Description("dev", _WAYLAND + ["kwininject"],
                        _harness("run-with-kwin.sh", "--fake-input", "{build}/tools/kwininject/kwininject"),
                        "wayland", _WAYLAND_CLIENTS),
    "wine": Description("windows", _WINE + ["win32-bare-window"], _harness("run-with-xvfb.sh"), "wine",
                        ("traced", "shipped", "bare")),
    # One rate; the set-ups are atspi_setups.py's and msaa_setups.py's.
    "accessibility": Description("dev", ["mouse-update-rate", "xinject", "xclose"], _harness("run-with-a11y.sh"),
                                 "atspi_setups", rates=(8000,), seconds=3),
    "wine-accessibility": Description("windows", _WINE + ["win32_msaa_client"], _harness("run-with-xvfb.sh"),
                                      "msaa_setups", rates=(8000,), seconds=3),
}
