#!/usr/bin/python3
"""What a screen reader sees of an application, through libatspi (pyatspi),
as JSON on stdout. Run with Debian's /usr/bin/python3 (python3-pyatspi).

  atspi_probe.py tree APP       the registry's applications; APP's first window
                                and its children: role, name, states, extents on
                                the desktop, what a hit test at the centre of
                                each child returns (its index), and relations
  atspi_probe.py listen SECONDS [stdin]
                                name-change events for SECONDS, or with "stdin"
                                until standard input closes if that is sooner:
                                prints "listening" once registered, then per
                                event its time, its source's index in its
                                parent, role and name as read when the event
                                was handled (Qt 6.4 sends no text with the event)
"""
import json
import sys
import time

import pyatspi
from gi.repository import GLib


def relation_name(relation):
    return pyatspi.relationToString(relation.getRelationType()).lower().replace(" ", "-")


def describe(child, window):
    extents = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    centre = (extents.x + extents.width // 2, extents.y + extents.height // 2)
    hit = window.queryComponent().getAccessibleAtPoint(centre[0], centre[1], pyatspi.DESKTOP_COORDS)
    relations = {}
    for relation in child.getRelationSet():
        targets = [relation.getTarget(i).getIndexInParent() for i in range(relation.getNTargets())]
        relations.setdefault(relation_name(relation), []).extend(targets)
    return {
        "role": child.getRoleName(),
        "name": child.name,
        "states": sorted(pyatspi.stateToString(s) for s in child.getState().getStates()),
        "extents": [extents.x, extents.y, extents.width, extents.height],
        "hit": hit.getIndexInParent() if hit is not None else None,
        "relations": relations,
    }


def tree(app_name):
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [app for app in desktop if app is not None]
    result = {"applications": [app.name for app in apps]}
    for app in apps:
        if app.name == app_name and app.childCount > 0:
            window = app[0]
            extents = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            result["window"] = {
                "role": window.getRoleName(),
                "name": window.name,
                "extents": [extents.x, extents.y, extents.width, extents.height],
                "children": [describe(child, window) for child in window],
            }
    print(json.dumps(result))


def listen(seconds, until_stdin_closes):
    events = []
    start = time.monotonic()

    def on_event(event):
        events.append({
            "time": round(time.monotonic() - start, 3),
            "source": event.source.getIndexInParent(),
            "role": event.source.getRoleName(),
            "name": event.source.name,
        })

    pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-name")
    print("listening", flush=True)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    if until_stdin_closes:
        # The caller knows when the program has caught up with its moves.
        GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT,
                          GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR,
                          lambda *_: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    print(json.dumps({"events": events}), flush=True)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "tree":
        tree(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "listen":
        listen(float(sys.argv[2]), False)
    elif len(sys.argv) == 4 and sys.argv[1] == "listen" and sys.argv[3] == "stdin":
        listen(float(sys.argv[2]), True)
    else:
        sys.exit(__doc__)
