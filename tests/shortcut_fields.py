#!/usr/bin/python3
"""Prints what a Windows shortcut (.lnk, the Shell Link format) points at: its target, its
working folder and its icon, one "name=value" line each. Usage: shortcut_fields.py FILE"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, \
    HAS_ICON_LOCATION, IS_UNICODE = (1 << bit for bit in range(8))

data = open(sys.argv[1], "rb").read()
header_size, = struct.unpack_from("<I", data, 0)
assert header_size == 0x4C, "not a shell link"
flags, = struct.unpack_from("<I", data, 0x14)
at = header_size
if flags & HAS_ID_LIST:
    id_list_size, = struct.unpack_from("<H", data, at)
    at += 2 + id_list_size
target = ""
if flags & HAS_LINK_INFO:
    info_size, _, info_flags, _, base_path_offset = struct.unpack_from("<IIIII", data, at)
    if info_flags & 1:  # VolumeIDAndLocalBasePath
        end = data.index(b"\0", at + base_path_offset)
        target = data[at + base_path_offset:end].decode("latin-1")
    at += info_size

# The strings that follow, in this order, each as a count of characters and the characters
# (Wine counts the terminating NUL too).
strings = {}
for flag, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative"),
                   (HAS_WORKING_DIR, "working"), (HAS_ARGUMENTS, "arguments"),
                   (HAS_ICON_LOCATION, "icon")):
    if flags & flag:
        count, = struct.unpack_from("<H", data, at)
        width = 2 if flags & IS_UNICODE else 1
        raw = data[at + 2:at + 2 + count * width]
        strings[name] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
        at += 2 + count * width

print(f"target={target}")
print(f"working={strings.get('working', '')}")
print(f"icon={strings.get('icon', '')}")
