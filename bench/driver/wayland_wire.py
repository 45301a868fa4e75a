"""The Wayland wire format as far as the ping recorder needs it: messages cut
out of a byte stream, and the objects that carry xdg_wm_base's ping and pong
and the pointer's enter and leave, followed through the registry. A message is a header of two 32-bit words in
the host's byte order (the object id; the size in bytes, header included, in
the high 16 bits and the opcode in the low 16) and its arguments, each padded
to 4 bytes; a string is its length (with the NUL) and then its bytes."""
import struct

_WORDS = struct.Struct("=II")
_WORD = struct.Struct("=I")
HEADER_SIZE = 8

DISPLAY_ID = 1
DISPLAY_GET_REGISTRY = 1  # request: new_id registry
DISPLAY_DELETE_ID = 1  # event: uint id
REGISTRY_BIND = 0  # request: uint name, string interface, uint version, new_id
REGISTRY_GLOBAL = 0  # event: uint name, string interface, uint version
SEAT_GET_POINTER = 0  # request: new_id pointer
POINTER_ENTER = 0  # event: uint serial, ...
POINTER_LEAVE = 1  # event: uint serial, ...
WM_BASE_DESTROY = 0  # request
WM_BASE_PONG = 3  # request: uint serial
WM_BASE_PING = 0  # event: uint serial


class MessageReader:
    """Cuts one direction of a connection into messages, whatever the reads
    that brought it: a message split over two reads comes out of the second."""

    def __init__(self):
        self._pending = b""

    def feed(self, data):
        """The (object id, opcode, arguments) of every message `data`
        completes; ValueError for a size below the header's."""
        buffer = self._pending + data if self._pending else data
        messages, offset, end = [], 0, len(buffer)
        while end - offset >= HEADER_SIZE:
            object_id, word = _WORDS.unpack_from(buffer, offset)
            size = word >> 16
            if size < HEADER_SIZE:
                raise ValueError(f"a message of {size} bytes, shorter than its header")
            if end - offset < size:
                break
            messages.append((object_id, word & 0xFFFF, buffer[offset + HEADER_SIZE:offset + size]))
            offset += size
        self._pending = bytes(buffer[offset:])
        return messages


def word_at(arguments, offset):
    """The 32-bit word (uint, int or object id) at byte `offset` of a message's arguments."""
    return _WORD.unpack_from(arguments, offset)[0]


def string_at(arguments, offset):
    """(the string argument at byte `offset` of a message's arguments, without
    its NUL; the offset of the argument after it)."""
    (length,) = _WORD.unpack_from(arguments, offset)
    start = offset + 4
    text = bytes(arguments[start:start + max(length - 1, 0)])
    return text, start + (length + 3) // 4 * 4


def encoded(object_id, opcode, arguments):
    """The bytes of one message whose arguments are already in wire form, as
    MessageReader hands them out."""
    return _WORDS.pack(object_id, (HEADER_SIZE + len(arguments)) << 16 | opcode) + bytes(arguments)


class PingWatch:
    """One connection's registries, xdg_wm_base objects, seats and pointers,
    from the messages both ways: says which message is a ping, a pong, a
    pointer's enter or leave, and its serial. An id the compositor reports
    deleted may be taken up again by any object, so it leaves every set."""

    def __init__(self):
        self.registries, self.wm_bases, self.seats, self.pointers = set(), set(), set(), set()

    def from_client(self, object_id, opcode, arguments):
        """("pong", serial), or None."""
        if object_id == DISPLAY_ID:
            if opcode == DISPLAY_GET_REGISTRY:
                self.registries.add(word_at(arguments, 0))
        elif object_id in self.wm_bases:
            if opcode == WM_BASE_PONG:
                return "pong", word_at(arguments, 0)
            if opcode == WM_BASE_DESTROY:
                self.wm_bases.discard(object_id)
        elif object_id in self.seats:
            if opcode == SEAT_GET_POINTER:
                self.pointers.add(word_at(arguments, 0))
        elif object_id in self.registries and opcode == REGISTRY_BIND:
            interface, offset = string_at(arguments, 4)
            kept = {b"xdg_wm_base": self.wm_bases, b"wl_seat": self.seats}.get(interface)
            if kept is not None:
                kept.add(word_at(arguments, offset + 4))
        return None

    def from_server(self, object_id, opcode, arguments):
        """("ping" | "enter" | "leave", serial), or None."""
        if object_id == DISPLAY_ID:
            if opcode == DISPLAY_DELETE_ID:
                deleted = word_at(arguments, 0)
                for ids in (self.registries, self.wm_bases, self.seats, self.pointers):
                    ids.discard(deleted)
        elif object_id in self.wm_bases:
            if opcode == WM_BASE_PING:
                return "ping", word_at(arguments, 0)
        elif object_id in self.pointers:
            if opcode in (POINTER_ENTER, POINTER_LEAVE):
                return ("enter" if opcode == POINTER_ENTER else "leave"), word_at(arguments, 0)
        return None


def message(object_id, opcode, *arguments):
    """The bytes of one message; each argument an int (a 32-bit word) or a
    str (a string). For tests and fixtures."""
    body = b""
    for argument in arguments:
        if isinstance(argument, str):
            text = argument.encode() + b"\0"
            body += _WORD.pack(len(text)) + text + b"\0" * (-len(text) % 4)
        else:
            body += _WORD.pack(argument)
    return encoded(object_id, opcode, body)
