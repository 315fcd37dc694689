"""The uninstaller's own version information (packaging/installer/uninstaller_version.py), on an
uninstaller the setup tool builds here: the strings it is given, every other byte of the program's
data where it was, the setup data's checksum made again; a file of another layout left as it was."""

import random
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path

import pytest

from test_artefact import version_values

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "packaging" / "installer"))
import uninstaller_version  # noqa: E402

SCRIPT = ROOT / "packaging" / "installer" / "uninstaller_version.py"
STRINGS = {"FileDescription": 'Desinstalador de Tom & Ana: "El Regreso" $5', "OriginalFilename": "Desinstalar.exe",
           "InternalName": "Desinstalar"}


@pytest.fixture(scope="module")
def uninstaller(tmp_path_factory) -> bytes:
    """An uninstaller as the setup tool writes it, with the setup's version information."""
    makensis = shutil.which("makensis")
    if makensis is None:
        pytest.skip("makensis is not installed")
    folder = tmp_path_factory.mktemp("nsis")
    (folder / "u.nsi").write_text(f"""Unicode true
Target amd64-unicode
OutFile "{folder / 'setup.exe'}"
Name "Juego"
RequestExecutionLevel user
VIProductVersion 1.2.3.4
VIAddVersionKey /LANG=1034 "ProductName" "Juego"
VIAddVersionKey /LANG=1034 "FileDescription" "Instalador de Juego"
VIAddVersionKey /LANG=1034 "OriginalFilename" "Juego-1.2.3-win64-setup.exe"
VIAddVersionKey /LANG=1034 "FileVersion" "1.2.3"
VIAddVersionKey /LANG=1034 "LegalCopyright" "Estudio"
!uninstfinalize 'cp "%1" "{folder / 'uninstaller.exe'}"' = 0
LoadLanguageFile "${{NSISDIR}}\\Contrib\\Language files\\Spanish.nlf"
Section
  WriteUninstaller "$EXEDIR\\u.exe"
SectionEnd
Section Uninstall
SectionEnd
""", encoding="utf-8")
    subprocess.run([makensis, "-V1", str(folder / "u.nsi")], check=True, capture_output=True, timeout=120)
    return (folder / "uninstaller.exe").read_bytes()


def given(tmp_path: Path, data: bytes) -> tuple:
    program, strings = tmp_path / "Desinstalar.exe", tmp_path / "strings.txt"
    program.write_bytes(data)
    strings.write_text("".join(f"{k}={v}\n" for k, v in STRINGS.items()), encoding="utf-8")
    result = subprocess.run([sys.executable, str(SCRIPT), str(strings), str(program)], capture_output=True,
                            text=True, timeout=60)
    return result, program


def setup_data_checks(data: bytes) -> bool:
    """The setup data's own check, as the uninstaller makes it when it starts."""
    at = next(at for at in range(0, len(data), 512) if data[at + 4:at + 20] == uninstaller_version.NSIS_SIGNATURE)
    length = struct.unpack_from("<I", data, at + 24)[0]
    return at + length == len(data) and struct.unpack_from("<I", data, len(data) - 4)[0] == zlib.crc32(
        data[512:len(data) - 4])


def test_the_uninstaller_describes_itself_and_its_data_still_checks(tmp_path, uninstaller):
    assert version_values_of(tmp_path, uninstaller)["FileDescription"] == "Instalador de Juego"
    result, program = given(tmp_path, uninstaller)
    assert result.returncode == 0, result.stderr
    changed = program.read_bytes()
    values = version_values(program)
    assert (values["FileDescription"], values["OriginalFilename"], values["InternalName"]) == (
        STRINGS["FileDescription"], "Desinstalar.exe", "Desinstalar")
    assert (values["ProductName"], values["FileVersion"]) == ("Juego", "1.2.3"), "the other strings stay"
    assert setup_data_checks(changed)
    # The setup data moved by whole blocks, byte for byte.
    growth = len(changed) - len(uninstaller)
    assert growth % 512 == 0
    start = next(at for at in range(0, len(uninstaller), 512)
                 if uninstaller[at + 4:at + 20] == uninstaller_version.NSIS_SIGNATURE)
    assert changed[start + growth:-4] == uninstaller[start:-4]


def version_values_of(tmp_path: Path, data: bytes) -> dict:
    path = tmp_path / "before.exe"
    path.write_bytes(data)
    return version_values(path)


@pytest.mark.parametrize("damage", [
    "nothing",  # the twin: the same file, untouched, takes the strings
    "cut in the headers", "cut in the resources", "cut in the setup data", "signed already", "not a program",
])
def test_a_file_of_another_layout_is_left_as_it_was(tmp_path, uninstaller, damage):
    data = bytearray(uninstaller)
    resources = uninstaller.rfind(b"V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0")
    if damage == "cut in the headers":
        data = data[:300]
    elif damage == "cut in the resources":
        data = data[:resources + 40]
    elif damage == "cut in the setup data":
        data = data[:-100]
    elif damage == "signed already":
        data += bytes(1024)
    elif damage == "not a program":
        data[0:2] = b"ZM"
    result, program = given(tmp_path, bytes(data))
    if damage == "nothing":
        assert result.returncode == 0, result.stderr
        return
    assert result.returncode == 1 and str(program) in result.stderr, result.stderr
    assert program.read_bytes() == bytes(data), "left as it was"


def test_damaged_bytes_never_crash_or_stall_it(uninstaller):
    """Bytes changed anywhere in the headers and the resources: the strings go in, or the file is
    refused as of another layout; never another error."""
    generator = random.Random(53)
    resources = uninstaller.rfind(b"V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0") + 800
    for _ in range(400):
        data = bytearray(uninstaller)
        for _ in range(generator.randint(1, 8)):
            at = generator.choice([generator.randrange(0, 1024), generator.randrange(resources - 4000, resources)])
            data[at] = generator.randrange(256)
        try:
            uninstaller_version.give_version_strings(data, STRINGS)
        except uninstaller_version.LayoutError:
            pass
