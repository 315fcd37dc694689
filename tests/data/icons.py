"""Small .ico files for the tests: a studio's own icon, in one colour, with the sizes asked for."""

import struct
import zlib


def png(size: int, rgba: tuple) -> bytes:
    """A square PNG of one colour."""
    row = b"\0" + bytes(rgba) * size
    raw = row * size

    def chunk(kind: bytes, body: bytes) -> bytes:
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def ico(sizes, rgba=(200, 40, 40, 255), colours: dict | None = None) -> bytes:
    """An icon with one PNG image of each size (256 written as 0, as the format wants), each in
    `rgba` or in its own colour of `colours`."""
    images = [png(size, (colours or {}).get(size, rgba)) for size in sizes]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(images)
