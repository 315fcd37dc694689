"""Reads the shared settings-file lookup table (ini_vectors.txt)."""

import dataclasses
from pathlib import Path


@dataclasses.dataclass
class IniVector:
    name: str
    key: str
    default: str
    expected: str
    content: bytes


def _unescape(field: str) -> bytes:
    out = bytearray()
    raw = field.encode("ascii")
    i = 0
    while i < len(raw):
        c = raw[i]
        if c != ord("\\"):
            out.append(c)
            i += 1
            continue
        nxt = chr(raw[i + 1])
        if nxt == "x":
            out.append(int(raw[i + 2 : i + 4], 16))
            i += 4
            continue
        out.append({"\\": 0x5C, "r": 0x0D, "n": 0x0A, "t": 0x09, "0": 0x00}[nxt])
        i += 2
    return bytes(out)


def load_vectors(path: Path) -> list:
    vectors = []
    for line in Path(path).read_bytes().decode("ascii").split("\n"):
        if not line or line.startswith("#"):
            continue
        fields = line.split(" | ", 4)
        if len(fields) != 5:
            raise ValueError("malformed ini vector: " + line)
        name, key, default, expected, content = fields
        vectors.append(IniVector(name, _unescape(key).decode("latin-1"), _unescape(default).decode("latin-1"),
                                 _unescape(expected).decode("latin-1"), _unescape(content)))
    return vectors
