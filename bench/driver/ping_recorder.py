"""The ping recorder: a Wayland socket of its own in front of a compositor's,
which passes every byte and file descriptor of each connection through
unchanged and writes down when a ping to xdg_wm_base came out of the
compositor's socket and when the client's pong for it came out of the
client's, and when the compositor gave the client's pointer an enter or a
leave. Run as a process of its own:

  python3 -m driver.ping_recorder LISTEN_SOCKET COMPOSITOR_SOCKET LOG

Each connection is two threads, one a direction, so that a client slow to
read never holds its requests back. It ends when the process that started it
has gone, so a driver that was killed leaves no recorder behind. Log lines: "ping|pong|enter|leave
CONNECTION MONOTONIC_NS SERIAL"."""
import socket
import sys
import threading
import time

from .socket_relay import end_with_parent, listening_socket, shut_down
from .wayland_wire import MessageReader, PingWatch

_MAX_FDS = 255  # libwayland sends at most 28 a message


def parse_log_line(line):
    """(kind, connection, ns, serial) of a log line; ValueError otherwise."""
    fields = line.split()
    if len(fields) != 4 or fields[0] not in ("ping", "pong", "enter", "leave"):
        raise ValueError(f"not a ping recorder's line: {line.strip()!r}")
    return fields[0], int(fields[1]), int(fields[2]), int(fields[3])


def read_log(path):
    """The records of a recorder's log so far; a last line still being
    written is left for the next read."""
    with open(path) as log:
        text = log.read()
    complete = text[:text.rfind("\n") + 1]
    return [parse_log_line(line) for line in complete.splitlines()]


def reply_times(records, start_ns, end_ns):
    """(the reply time in ms of every ping sent in [start_ns, end_ns] that
    was answered, in the order sent; the number not answered). A pong answers
    the oldest unanswered ping of its serial on its connection."""
    waiting = {}  # (connection, serial) -> send times, oldest first
    answered = {}  # send time and connection -> reply ms
    sent = []
    for kind, connection, ns, serial in records:
        key = (connection, serial)
        if kind == "ping":
            waiting.setdefault(key, []).append(ns)
            if start_ns <= ns <= end_ns:
                sent.append((ns, connection))
        elif kind == "pong" and waiting.get(key):
            ping_ns = waiting[key].pop(0)
            answered[(ping_ns, connection)] = (ns - ping_ns) / 1e6
    times = [answered[ping] for ping in sent if ping in answered]
    return times, len(sent) - len(times)


def time_without_pointer(records, start_ns, end_ns):
    """(how many times the compositor took the pointer from a client in
    [start_ns, end_ns], the ms the client spent without it in that span): a
    leave until the next enter on the same connection. A client with several
    pointer objects hears each leave once per object: only the first counts."""
    left, leaves, total_ns = {}, 0, 0
    for kind, connection, ns, _ in records:
        if kind == "leave" and connection not in left:
            left[connection] = ns
            leaves += start_ns <= ns <= end_ns
        elif kind == "enter" and connection in left:
            since = left.pop(connection)
            total_ns += max(0, min(ns, end_ns) - max(since, start_ns))
    for since in left.values():
        total_ns += max(0, end_ns - max(since, start_ns))
    return leaves, total_ns / 1e6


def _send_all(sink, data, fds):
    sent = socket.send_fds(sink, [data], fds) if fds else sink.send(data)
    if sent < len(data):
        sink.sendall(data[sent:])


def _pump(source, sink, watch_message, connection, write):
    reader = MessageReader()
    try:
        while True:
            data, fds, _, _ = socket.recv_fds(source, 65536, _MAX_FDS)
            if not data and not fds:
                break
            now = time.monotonic_ns()
            try:
                for object_id, opcode, arguments in reader.feed(data):
                    seen = watch_message(object_id, opcode, arguments)
                    if seen is not None:
                        write(f"{seen[0]} {connection} {now} {seen[1]}\n")
                _send_all(sink, data, fds)
            finally:
                for fd in fds:
                    socket.close(fd)
    except OSError:
        pass
    shut_down(source, sink)


def serve(listen_path, compositor_path, log_path):
    end_with_parent()
    listener = listening_socket(listen_path)
    lock = threading.Lock()
    with open(log_path, "w", buffering=1) as log:
        def write(line):
            with lock:
                log.write(line)

        connection = 0
        while True:
            client, _ = listener.accept()
            compositor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            compositor.connect(compositor_path)
            connection += 1
            watch = PingWatch()
            for args in ((client, compositor, watch.from_client), (compositor, client, watch.from_server)):
                threading.Thread(target=_pump, args=(*args, connection, write), daemon=True).start()


if __name__ == "__main__":
    serve(*sys.argv[1:4])
