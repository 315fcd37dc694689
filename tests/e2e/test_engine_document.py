"""docs/engine.md's table of the engine's environment against what the real Velmora.exe sets,
with and without an olm.ini: the document cannot drift from the program."""

import re
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
DOCUMENT = ROOT / "docs" / "engine.md"
# A value for every setting that no default and no other setting has.
SETTINGS = {"rcas": "7", "anisotropy": "13", "frames_queued": "5", "async_shaders": "9", "fps_limit": "30"}


def documented_rows() -> list:
    """(variable, value text, key or None, default or None) of the document's table, in order."""
    rows = []
    for line in DOCUMENT.read_text(encoding="utf-8").splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 5 or not cells[0].isdigit():
            continue
        assert int(cells[0]) == len(rows) + 1, f"row {cells[0]} out of order"
        bare = [cell.strip("`") or None for cell in cells]
        rows.append((bare[1], cells[2], bare[3], bare[4]))
    return rows


def as_the_engine_reads(value: str) -> str:
    """What the document says of a setting's value: one character per byte of the file."""
    assert "a UTF-8 `sí` arrives as `sÃ­`" in DOCUMENT.read_text(encoding="utf-8")
    return value.encode("utf-8").decode("latin-1")


def expected_value(row: tuple, folder: str, settings: dict):
    """What the row says the engine gets, or None for a removed variable; a PATH row gives its head.
    Every value comes from the document's own words, none from the test."""
    variable, value, key, default = row
    if key is not None:
        given = as_the_engine_reads(settings.get(key, default))
        checked = re.search(r"exactly `([^`]*)` or `([^`]*)`, else `([^`]*)`", value)
        if checked:
            return given if given in checked.group(1, 2) else checked.group(3)
        return given
    if value == "removed":
        return None
    fixed = re.match(r"`([^`]*)`", value)
    assert fixed, f"{variable}: a value the test cannot read: {value}"
    return fixed.group(1).replace("D\\", folder + "\\")


ODD_SETTINGS = {"fps_limit": "45", "anisotropy": "", "rcas": "sí"}


@pytest.mark.parametrize("settings", [{}, SETTINGS, ODD_SETTINGS],
                         ids=["no olm.ini", "every setting in olm.ini", "an odd, an empty and a non-ASCII value"])
def test_the_engine_gets_the_environment_the_document_describes(make_install, settings):
    rows = documented_rows()
    assert len(rows) == 23
    install = make_install()
    install.add_probe("bin/olm_engine.exe")
    if settings:
        install.write_settings("".join(f"{key}={value}\r\n" for key, value in settings.items()).encode("utf-8"))
    result = install.run("--play")
    assert result.exit_code == 0
    changes = result.environment_changes
    assert [name for name, _ in changes] == [row[0] for row in rows], "the variables, in the document's order"
    for row, (name, value) in zip(rows, changes):
        expected = expected_value(row, install.win, settings)
        if name == "PATH":
            assert value.startswith(expected) and "followed by the `PATH`" in row[1], value
        else:
            assert value == expected, name



def test_the_documents_comment_rule_is_the_readers(make_install):
    """The document's own example, with its twin: a whole line starting with "#" is a comment."""
    example = re.search(r"so `([a-z_]+)=([^`]*)` reaches the engine as `([^`]*)`", " ".join(
        DOCUMENT.read_text(encoding="utf-8").split()))
    assert example, "the document gives its example"
    key, written, reaches = example.groups()
    install = make_install()
    install.add_probe("bin/olm_engine.exe")
    install.write_settings(f"  # {key}=9\r\n;{key}=8\r\n{key}={written}\r\n".encode("utf-8"))
    result = install.run("--play")
    assert result.exit_code == 0
    assert dict(result.environment_changes)["KEST_FRAMES_AHEAD"] == reaches == "2 # two"
