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


def expected_value(row: tuple, folder: str, settings: dict):
    """What the row says the engine gets, or None for a removed variable; a PATH row gives its head."""
    variable, value, key, default = row
    if key is not None:
        given = settings.get(key, default)
        if "exactly `30` or `60`" in value:
            return given if given in ("30", "60") else "60"
        return given
    if value == "removed":
        return None
    fixed = re.match(r"`([^`]*)`", value)
    assert fixed, f"{variable}: a value the test cannot read: {value}"
    return fixed.group(1).replace("D\\", folder + "\\")


@pytest.mark.parametrize("settings", [{}, SETTINGS], ids=["no olm.ini", "every setting in olm.ini"])
def test_the_engine_gets_the_environment_the_document_describes(make_install, settings):
    rows = documented_rows()
    assert len(rows) == 23
    install = make_install()
    install.add_probe("bin/olm_engine.exe")
    if settings:
        install.write_settings("".join(f"{key}={value}\r\n" for key, value in settings.items()).encode())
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

