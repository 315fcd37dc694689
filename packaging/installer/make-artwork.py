"""Makes the setup's pictures from Velmora's icon (src/resources/velmora.svg): the tall one beside
the welcome and last pages, and the small one in the header of the other pages; and the same two
without the icon ("-plain"), on which the setup of a game with an icon of its own draws that icon.
They are committed beside this script; run it again after the icon changes.

    python3 packaging/installer/make-artwork.py [FOLDER]    (default: artwork/ beside it)

Needs rsvg-convert (Debian's librsvg2-bin). The setup tool takes 24-bit BMP files only.
"""

import re
import struct
import subprocess
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ICON = ROOT / "src" / "resources" / "velmora.svg"
OUT = Path(__file__).resolve().parent / "artwork"


def icon_body() -> str:
    """The icon's drawing, without its outer <svg> element, to place in a bigger picture."""
    text = ICON.read_text(encoding="utf-8")
    return re.search(r"<svg[^>]*>(.*)</svg>", text, re.S).group(1)


def wizard_svg(icon: bool = True) -> str:
    # The icon's night sky fills the whole side; the icon stands in its upper third.
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="164" height="314" viewBox="0 0 164 314">
  <defs>
    <linearGradient id="side" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#3b2a78"/>
      <stop offset="1" stop-color="#0d0a24"/>
    </linearGradient>
  </defs>
  <rect width="164" height="314" fill="url(#side)"/>
  {f'<g transform="translate(22 40) scale(0.46875)">{icon_body()}</g>' if icon else ""}
  <path d="M30 200 H134" stroke="#8f7ae0" stroke-width="2"/>
  <circle cx="40" cy="250" r="2" fill="#ffe08a"/>
  <circle cx="118" cy="232" r="1.5" fill="#ffe08a"/>
  <circle cx="96" cy="276" r="2.5" fill="#ffe08a"/>
  <circle cx="62" cy="292" r="1.5" fill="#8f7ae0"/>
</svg>"""


def header_svg(icon: bool = True) -> str:
    # The header is white; the icon sits at its right end.
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="150" height="57" viewBox="0 0 150 57">
  <rect width="150" height="57" fill="#ffffff"/>
  {f'<g transform="translate(96 4) scale(0.1953125)">{icon_body()}</g>' if icon else ""}
</svg>"""


def render(svg: str) -> tuple[int, int, bytes]:
    """The picture as RGBA rows, through rsvg-convert's PNG."""
    png = subprocess.run(["rsvg-convert", "--format=png"], input=svg.encode(), capture_output=True,
                         check=True).stdout
    return decode_png(png)


def decode_png(png: bytes) -> tuple[int, int, bytes]:
    """8-bit RGB or RGBA, not interlaced: what rsvg-convert writes (RGB when nothing is
    transparent). Returned as RGBA."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    offset, data = 8, b""
    while offset < len(png):
        length, kind = struct.unpack(">I4s", png[offset:offset + 8])
        body = png[offset + 8:offset + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "rsvg-convert wrote an unexpected PNG"
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            data += body
        offset += 12 + length
    raw = zlib.decompress(data)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(row) if channels == 4 else
                    b"".join(bytes(row[x:x + 3]) + b"\xff" for x in range(0, stride, 3)))
        previous = row
    return width, height, b"".join(rows)


def bmp(width: int, height: int, rgba: bytes) -> bytes:
    """A 24-bit bottom-up BMP; transparent parts over white."""
    padding = (4 - width * 3 % 4) % 4
    pixels = bytearray()
    for y in reversed(range(height)):
        for x in range(width):
            r, g, b, a = rgba[(y * width + x) * 4:(y * width + x) * 4 + 4]
            # rsvg-convert's PNG is not premultiplied.
            pixels += bytes(((b * a + 255 * (255 - a)) // 255, (g * a + 255 * (255 - a)) // 255,
                             (r * a + 255 * (255 - a)) // 255))
        pixels += b"\0" * padding
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def main() -> None:
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else OUT
    out.mkdir(exist_ok=True)
    for name, svg in (("wizard.bmp", wizard_svg()), ("header.bmp", header_svg()),
                      ("wizard-plain.bmp", wizard_svg(icon=False)), ("header-plain.bmp", header_svg(icon=False))):
        (out / name).write_bytes(bmp(*render(svg)))
        print(out / name)


if __name__ == "__main__":
    main()
