"""Gives the setup's uninstaller version information of its own.

The setup tool builds the uninstaller from the setup's own program, version information included,
so Desinstalar.exe would call itself "Instalador de <game>", with the setup's file name. The setup
script runs this on the uninstaller it has just built (!uninstfinalize), before it is signed:

    python3 uninstaller_version.py STRINGS UNINSTALLER

STRINGS is a UTF-8 file of "Key=Value" lines (FileDescription=Desinstalador de <game>,
OriginalFilename=Desinstalar.exe, …): each replaces, or adds, that string in every string table of
the version information. The new version information goes at the end of the resource section,
which is the program's last; the section grows by whole 512-byte blocks, so the setup data after
it, which the uninstaller finds on such a boundary, moves with it, and its checksum (over
everything but the first 512 bytes) is made again. Every offset read is checked against the file:
a file of another layout stops with a message and is left as it was.
"""

import os
import struct
import sys
import zlib

RT_VERSION = 16
NSIS_SIGNATURE = b"\xef\xbe\xad\xdeNullsoftInst"
NSIS_NO_CRC = 4
# The part of the file the setup data's checksum leaves out, so that a signer may change the header.
CHECKSUM_SKIPS = 512
BLOCK = 512


class LayoutError(Exception):
    """The file is not laid out as a program of the setup tool is."""


def u16(data: bytes, at: int) -> int:
    if at < 0 or at + 2 > len(data):
        raise LayoutError(f"a field at {at} lies beyond the end ({len(data)} bytes)")
    return struct.unpack_from("<H", data, at)[0]


def u32(data: bytes, at: int) -> int:
    if at < 0 or at + 4 > len(data):
        raise LayoutError(f"a field at {at} lies beyond the end ({len(data)} bytes)")
    return struct.unpack_from("<I", data, at)[0]


def align(value: int, to: int) -> int:
    return (value + to - 1) // to * to


class Image:
    """The headers of a PE image: its sections and the resource directory."""

    def __init__(self, data: bytearray):
        self.data = data
        if data[:2] != b"MZ":
            raise LayoutError("no MZ header")
        self.pe = u32(data, 0x3C)
        if data[self.pe:self.pe + 4] != b"PE\0\0":
            raise LayoutError("no PE header")
        self.section_count = u16(data, self.pe + 6)
        optional_size = u16(data, self.pe + 20)
        self.optional = self.pe + 24
        magic = u16(data, self.optional)
        if magic == 0x10B:
            directories = self.optional + 96
        elif magic == 0x20B:
            directories = self.optional + 112
        else:
            raise LayoutError(f"an optional header of kind {magic:#x}")
        self.section_alignment = u32(data, self.optional + 32)
        self.file_alignment = u32(data, self.optional + 36)
        if u32(data, directories - 4) <= 2:
            raise LayoutError("no resource directory entry")
        self.resource_entry = directories + 8 * 2
        self.resource_rva = u32(data, self.resource_entry)
        self.sections = self.optional + optional_size
        if self.section_count == 0 or self.section_count > 96:
            raise LayoutError(f"{self.section_count} sections")
        u32(data, self.sections + 40 * self.section_count - 4)
        if self.section_alignment == 0 or self.file_alignment == 0 or BLOCK % self.file_alignment:
            raise LayoutError("alignments the setup tool does not make")

    def section(self, index: int) -> dict:
        at = self.sections + 40 * index
        return {"at": at, "virtual_size": u32(self.data, at + 8), "rva": u32(self.data, at + 12),
                "raw_size": u32(self.data, at + 16), "raw_at": u32(self.data, at + 20)}

    def offset_of(self, rva: int, length: int) -> int:
        for index in range(self.section_count):
            section = self.section(index)
            if section["rva"] <= rva and rva + length <= section["rva"] + section["raw_size"]:
                offset = section["raw_at"] + rva - section["rva"]
                if offset + length > len(self.data):
                    break
                return offset
        raise LayoutError(f"{length} bytes at address {rva:#x} lie in no section of the file")


def version_entries(image: Image) -> list:
    """The offsets of the data entries of every version resource (type 16, any name and language)."""
    found = []
    seen = set()

    def directory(rva: int, depth: int, kind: int | None) -> None:
        if rva in seen or depth > 2:
            raise LayoutError("a resource directory that loops")
        seen.add(rva)
        at = image.offset_of(image.resource_rva + rva, 16)
        count = u16(image.data, at + 12) + u16(image.data, at + 14)
        for entry in range(count):
            name = u32(image.data, at + 16 + 8 * entry)
            target = u32(image.data, at + 20 + 8 * entry)
            this_kind = name if depth == 0 else kind
            if depth == 0 and name != RT_VERSION:
                continue
            if target & 0x80000000:
                directory(target & 0x7FFFFFFF, depth + 1, this_kind)
            elif depth == 2 and this_kind == RT_VERSION:
                found.append(image.offset_of(image.resource_rva + target, 16))

    directory(0, 0, None)
    return found


def read_node(blob: bytes, at: int, end: int) -> tuple:
    """One node of version information at `at` of `blob` (the whole resource, from whose start
    every node is aligned to 4 bytes): (key, type, value, children), and where it ends."""
    length = u16(blob, at)
    value_length = u16(blob, at + 2)
    kind = u16(blob, at + 4)
    if length < 6 or at + length > end:
        raise LayoutError("a version information block longer than the one holding it")
    node_end = at + length
    key_end = at + 6
    while True:
        if key_end + 2 > node_end:
            raise LayoutError("a version information key without its end")
        if u16(blob, key_end) == 0:
            break
        key_end += 2
    key = bytes(blob[at + 6:key_end]).decode("utf-16-le")
    cursor = align(key_end + 2, 4)
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = bytes(blob[cursor:min(cursor + value_bytes, node_end)])
    cursor = align(cursor + value_bytes, 4)
    children = []
    while cursor + 6 <= node_end:
        child, cursor = read_node(blob, cursor, node_end)
        children.append(child)
        cursor = align(cursor, 4)
    return (key, kind, value, children), node_end


def write_node(node: tuple) -> bytes:
    key, kind, value, children = node
    head = key.encode("utf-16-le") + b"\0\0"
    body = bytearray(6) + head
    body += bytes(align(len(body), 4) - len(body))
    body += value
    if children:
        body += bytes(align(len(body), 4) - len(body))
        for child in children:
            body += bytes(align(len(body), 4) - len(body))
            body += write_node(child)
    value_length = len(value) // 2 if kind == 1 else len(value)
    struct.pack_into("<HHH", body, 0, len(body), value_length, kind)
    return bytes(body)


def with_strings(node: tuple, strings: dict) -> tuple:
    """The version information with `strings` in each of its string tables."""
    key, kind, value, children = node
    if key == "StringFileInfo":
        tables = []
        for table_key, table_kind, table_value, entries in children:
            def string(name: str) -> tuple:
                return (name, 1, (strings[name] + "\0").encode("utf-16-le"), [])
            # Each in its place; one the table lacks after the others.
            kept = [string(entry[0]) if entry[0] in strings else entry for entry in entries]
            named = {entry[0] for entry in entries}
            tables.append((table_key, table_kind, table_value,
                           kept + [string(name) for name in strings if name not in named]))
        return (key, kind, value, tables)
    return (key, kind, value, [with_strings(child, strings) for child in children])


def nsis_data(data: bytes, start: int) -> tuple:
    """Where the setup data begins (on a 512-byte boundary from `start` on) and how long it is."""
    for at in range(align(start, BLOCK), len(data) - 28 + 1, BLOCK):
        if data[at + 4:at + 20] == NSIS_SIGNATURE:
            length = u32(data, at + 24)
            if at + length != len(data):
                raise LayoutError("the setup data does not end the file (signed already?)")
            return at, length
    raise LayoutError("no setup data after the program")


def give_version_strings(data: bytearray, strings: dict) -> bytearray:
    image = Image(data)
    last = max(range(image.section_count), key=lambda index: image.section(index)["raw_at"])
    resources = image.section(last)
    if resources["rva"] != image.resource_rva:
        raise LayoutError("the resources are not the last section")
    data_at, data_length = nsis_data(data, resources["raw_at"] + resources["raw_size"])
    flags = u32(data, data_at)
    if not flags & NSIS_NO_CRC and u32(data, data_at + data_length - 4) != zlib.crc32(
            data[CHECKSUM_SKIPS:data_at + data_length - 4]):
        raise LayoutError("the setup data's checksum does not match before any change")
    entries = version_entries(image)
    if not entries:
        raise LayoutError("no version information")
    blobs = []
    for entry in entries:
        rva, size = u32(data, entry), u32(data, entry + 4)
        start = image.offset_of(rva, size)
        node, _ = read_node(bytes(data[start:start + size]), 0, size)
        if node[0] != "VS_VERSION_INFO":
            raise LayoutError(f"version information keyed {node[0]!r}")
        blobs.append((entry, write_node(with_strings(node, strings))))

    # The new blocks after what the section holds, each on an 8-byte boundary.
    used = resources["virtual_size"]
    placed = []
    for entry, blob in blobs:
        used = align(used, 8)
        placed.append((entry, resources["rva"] + used, blob))
        used += len(blob)
    raw_size = max(resources["raw_size"], align(used, BLOCK))
    growth = raw_size - resources["raw_size"]
    section_end = resources["raw_at"] + resources["raw_size"]
    if section_end > data_at or any(data[section_end:data_at]):
        raise LayoutError("something lies between the resources and the setup data")
    data[section_end:section_end] = bytes(growth)
    for entry, rva, blob in placed:
        at = resources["raw_at"] + rva - resources["rva"]
        data[at:at + len(blob)] = blob
        struct.pack_into("<II", data, entry, rva, len(blob))
    struct.pack_into("<II", data, resources["at"] + 8, used, resources["rva"])
    struct.pack_into("<I", data, resources["at"] + 16, raw_size)
    struct.pack_into("<I", data, image.resource_entry + 4, used)
    image_size = align(resources["rva"] + used, image.section_alignment)
    struct.pack_into("<I", data, image.optional + 56, max(image_size, u32(data, image.optional + 56)))
    if not flags & NSIS_NO_CRC:
        data_at += growth
        struct.pack_into("<I", data, data_at + data_length - 4,
                         zlib.crc32(data[CHECKSUM_SKIPS:data_at + data_length - 4]))
    return data


def read_strings(path: str) -> dict:
    strings = {}
    with open(path, encoding="utf-8") as file:
        for line in file.read().splitlines():
            if line:
                name, _, text = line.partition("=")
                strings[name] = text
    return strings


def main(arguments: list) -> int:
    if len(arguments) != 2:
        print("usage: uninstaller_version.py STRINGS UNINSTALLER", file=sys.stderr)
        return 2
    strings_path, program = arguments
    with open(program, "rb") as file:
        data = bytearray(file.read())
    try:
        changed = give_version_strings(data, read_strings(strings_path))
    except LayoutError as error:
        print(f"{program}: {error}", file=sys.stderr)
        return 1
    temporary = program + ".version"
    with open(temporary, "wb") as file:
        file.write(changed)
    os.replace(temporary, program)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
