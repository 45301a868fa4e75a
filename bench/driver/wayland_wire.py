"""The Wayland wire format as far as a relay between a client and its
compositor needs it (window/tests/wayland_hide_globals.py): messages cut out
of a byte stream and built again. A message is a header of two 32-bit words in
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
REGISTRY_GLOBAL = 0  # event: uint name, string interface, uint version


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
