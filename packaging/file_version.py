"""Prints a program's file version, as its version information gives it ("14.38.33135.0").

The release's configure runs it on a Visual C++ installer it ships as a prerequisite, so that the
setup installs the runtime only where the player's is older than that installer's:

    python3 file_version.py PROGRAM

Exits with 1, saying why, for a file without version information; reads the file as data only.
"""

import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "installer"))

from uninstaller_version import Image, LayoutError, read_node, u32, version_entries  # noqa: E402

FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD


def file_version(data: bytes) -> str:
    image = Image(bytearray(data))
    if image.resource_rva == 0:
        raise LayoutError("no version information")
    for entry in version_entries(image):
        rva, size = u32(image.data, entry), u32(image.data, entry + 4)
        at = image.offset_of(rva, size)
        (key, _, value, _), _ = read_node(image.data[at:at + size], 0, size)
        if key != "VS_VERSION_INFO" or len(value) < 16:
            continue
        signature, _, high, low = struct.unpack_from("<IIII", value)
        if signature == FIXED_FILE_INFO_SIGNATURE:
            return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"
    raise LayoutError("no version information")


def main(arguments: list) -> int:
    if len(arguments) != 2:
        print("usage: file_version.py PROGRAM", file=sys.stderr)
        return 2
    try:
        print(file_version(Path(arguments[1]).read_bytes()))
    except (OSError, LayoutError) as error:
        print(f"{arguments[1]}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
