#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk, a shell link) starts, one line each:
the target's path, the working folder and the arguments (empty when the link
has none), as the shell reads them to start it.
    read-shortcut.py LINK
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x01, 0x02, 0x04, 0x08
HAS_WORKING_DIR, HAS_ARGUMENTS, IS_UNICODE = 0x10, 0x20, 0x80
HEADER_SIZE = 0x4C
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def c_string(data, offset, encoding):
    end = data.index(b"\0", offset)
    return data[offset:end].decode(encoding)


def read(data):
    if len(data) < HEADER_SIZE or struct.unpack_from("<I", data, 0)[0] != HEADER_SIZE or data[4:20] != LINK_CLSID:
        raise ValueError("not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = HEADER_SIZE
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, _, info_flags, _, base_offset = struct.unpack_from("<5I", data, at)
        if info_flags & 0x1:  # VolumeIDAndLocalBasePath
            target = c_string(data, at + base_offset, "cp1252")  # the system code page of Wine's default locale
        at += size
    strings = {}
    unicode = bool(flags & IS_UNICODE)
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS):
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            size = count * (2 if unicode else 1)
            # Wine's shell link counts the terminating NUL too.
            text = data[at + 2:at + 2 + size].decode("utf-16-le" if unicode else "cp1252")
            strings[flag] = text.rstrip("\0")
            at += 2 + size
    if not target:
        raise ValueError("the link names no local target path")
    return target, strings.get(HAS_WORKING_DIR, ""), strings.get(HAS_ARGUMENTS, "")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    with open(sys.argv[1], "rb") as link:
        try:
            fields = read(link.read())
        except (ValueError, struct.error) as error:
            sys.exit(f"{sys.argv[1]}: {error}")
    print("\n".join(fields))


if __name__ == "__main__":
    main()
