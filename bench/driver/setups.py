"""What accessibility costs at a high move rate: the program's window under
a stream of motion in several set-ups, one after the other in each round (in
a rotating order), and, per set-up, the CPU time per injected move of the
program and of each process that serves an assistive technology, measured
over the stream and the 1.2 s after it (when the last reading held back goes
out), with the events a listener heard.

On X11 (the AT-SPI bus of run-with-a11y.sh):
  off       no assistive technology: the program does not register
  on        an assistive technology active (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1),
            nobody listening for events
  listener  the same, with a screen reader's event listener registered
            (libatspi through pyatspi, as Orca has it) for name changes
Under Wine (the shipped .exe and win32/tests/msaa, a separate process):
  off       no client: nobody has asked for the window's accessible object,
            so the readouts announce nothing
  asked     a client has asked for it once: the readouts send
            EVENT_OBJECT_NAMECHANGE, nobody hooks them
  listener  a screen reader's listener: asked, and an out-of-context WinEvent
            hook on the window's process that reads each event's name back
            through AccessibleObjectFromEvent, as a screen reader does
  baseline  (with --baseline) another build of the program with no client, to
            hold the move handler's cost against under the same load"""
import functools
import time

from . import proc, stats
from .clients import BenchError
from .rounds import Figures, each_client, print_figures, run_rounds

AFTER_STREAM_S = 1.2


def measure(bench, round_no, setup, figures):
    program, listener = bench.start(setup)
    rate = bench.rate
    # A short stream first: the window is up and its first repaints are done.
    bench.injector.run(rate, rate // 2, bench.area)
    time.sleep(0.5)
    watched = dict(bench.pids, program=program.pid, **({"listener": listener.pid} if listener else {}))
    counters = {role: proc.Counters(pid) for role, pid in watched.items()}
    injected, _ = bench.injector.run(rate, int(rate * bench.options.seconds), bench.area)
    time.sleep(AFTER_STREAM_S)
    for role, counter in counters.items():
        figures.add(setup, role, stats.per(counter.since()[0], injected, 1e3))
    if listener:
        if listener.wait(timeout=60) != 0:
            raise BenchError("the listener failed")
        figures.add(setup, "events", bench.heard(listener))
    status = bench.close(program)
    if status != 0:
        raise BenchError(f"the program ended with status {status}")


def run(bench, options):
    """Measures `bench` (its set-ups, the processes it watches, how it starts
    and closes the program) over the rounds and prints its table."""
    bench.rate = (options.rates or options.description.rates)[0]
    figures = Figures()
    try:
        run_rounds(options.rounds, each_client(bench.setups), functools.partial(measure, bench), figures)
        title = bench.title()
    finally:
        bench.finish()
    print_figures(title, options, figures, bench.notes(),
                  [("set-up", 9)] + [(heading, 22) for _, heading, _ in bench.roles] + [("events heard", 0)],
                  [[setup] + [figures.cell(setup, role, digits) for role, _, digits in bench.roles] +
                   [figures.cell(setup, "events", 0)] for setup in bench.setups],
                  f"CPU time per injected move in us, over the stream and the {AFTER_STREAM_S} s after it; "
                  "median (min-max).")
