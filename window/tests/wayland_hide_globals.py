"""A Wayland socket of its own in front of a compositor's that hides some of
the compositor's globals: for a test of what the program does on a compositor
without them.

  python3 wayland_hide_globals.py LISTEN_SOCKET COMPOSITOR_SOCKET INTERFACE...

Each client that connects to LISTEN_SOCKET gets a connection of its own to
COMPOSITOR_SOCKET, and every message and file descriptor goes through both
ways as it came, but for the wl_registry.global events that announce one of
the INTERFACEs: those never reach the client. It prints "listening" once
clients may connect, and ends when the process that started it has gone, so
a test that was killed leaves nothing behind."""
import os
import socket
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))

from driver.socket_relay import end_with_parent, listening_socket, shut_down  # noqa: E402
from driver.wayland_wire import (  # noqa: E402
    DISPLAY_DELETE_ID, DISPLAY_GET_REGISTRY, DISPLAY_ID, REGISTRY_GLOBAL, MessageReader, encoded, string_at,
    word_at)

_MAX_FDS = 255  # libwayland sends at most 28 a message


class RegistryFilter:
    """One connection's wl_registry objects, followed through the client's
    get_registry requests and the compositor's delete_id events, and the
    verdict on each message: whether it goes through."""

    def __init__(self, hidden):
        self.hidden = hidden
        self.registries = set()

    def from_client(self, object_id, opcode, arguments):
        if object_id == DISPLAY_ID and opcode == DISPLAY_GET_REGISTRY:
            self.registries.add(word_at(arguments, 0))
        return True

    def from_compositor(self, object_id, opcode, arguments):
        if object_id == DISPLAY_ID:
            if opcode == DISPLAY_DELETE_ID:
                self.registries.discard(word_at(arguments, 0))
        elif object_id in self.registries and opcode == REGISTRY_GLOBAL:
            interface, _ = string_at(arguments, 4)
            return interface not in self.hidden
        return True


def _close_all(fds):
    for fd in fds:
        try:
            os.close(fd)
        except OSError:
            pass
    fds.clear()


def _pump(source, sink, passes):
    """Forwards `source` to `sink` message by message until either closes.
    The descriptors of a read go out with the first bytes forwarded from it,
    or from a later read if none of its messages went through: never after the
    message they came with."""
    reader = MessageReader()
    fds = []
    try:
        while True:
            data, received, _, _ = socket.recv_fds(source, 65536, _MAX_FDS)
            fds.extend(received)
            if not data and not received:
                break
            out = b"".join(encoded(object_id, opcode, arguments)
                           for object_id, opcode, arguments in reader.feed(data)
                           if passes(object_id, opcode, arguments))
            if out:
                sent = socket.send_fds(sink, [out], fds) if fds else sink.send(out)
                _close_all(fds)
                if sent < len(out):
                    sink.sendall(out[sent:])
    except (OSError, ValueError):
        pass
    finally:
        _close_all(fds)
        shut_down(source, sink)


def serve(listen_path, compositor_path, hidden):
    end_with_parent()
    listener = listening_socket(listen_path)
    print("listening", flush=True)
    hidden = {interface.encode() for interface in hidden}
    while True:
        client, _ = listener.accept()
        compositor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            compositor.connect(compositor_path)
        except OSError:
            compositor.close()
            client.close()
            continue
        verdicts = RegistryFilter(hidden)
        for source, sink, passes in ((client, compositor, verdicts.from_client),
                                     (compositor, client, verdicts.from_compositor)):
            threading.Thread(target=_pump, args=(source, sink, passes), daemon=True).start()


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(f"usage: {sys.argv[0]} LISTEN_SOCKET COMPOSITOR_SOCKET INTERFACE [INTERFACE...]")
    serve(sys.argv[1], sys.argv[2], sys.argv[3:])
