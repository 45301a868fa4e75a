"""What the programs that sit between a Wayland compositor and its clients
share: a listening socket of their own, the end of both sides of a relayed
connection, and an end of their own when the process that started them has
gone, so that a killed driver or test leaves none behind."""
import os
import socket
import threading
import time


def listening_socket(path):
    """A Unix socket at `path` that takes connections."""
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(8)
    return listener


def shut_down(*ends):
    """Shuts both directions of each socket, whatever state it is in."""
    for end in ends:
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def end_with_parent():
    """Ends the process, from a thread of its own, once its parent has gone."""
    def watch():
        parent = os.getppid()
        while os.getppid() == parent:
            time.sleep(1)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
