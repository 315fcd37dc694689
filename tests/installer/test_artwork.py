"""The setup's pictures: the sizes and format its pages need, made from the committed icon."""

import struct
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
ARTWORK = ROOT / "packaging" / "installer" / "artwork"


@pytest.mark.parametrize("name, size", [("wizard.bmp", (164, 314)), ("header.bmp", (150, 57)),
                                        ("wizard-plain.bmp", (164, 314)), ("header-plain.bmp", (150, 57))])
def test_the_committed_pictures_are_what_the_script_makes_from_the_icon(tmp_path, name, size):
    data = (ARTWORK / name).read_bytes()
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert data[:2] == b"BM" and (width, height, bits) == (*size, 24)
    subprocess.run([sys.executable, str(ROOT / "packaging" / "installer" / "make-artwork.py"), str(tmp_path)],
                   check=True, capture_output=True, timeout=120)
    assert (tmp_path / name).read_bytes() == data, "the icon changed: run make-artwork.py again"
