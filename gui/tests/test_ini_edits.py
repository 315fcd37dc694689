"""The settings module's writer against the table of changes it shares with the program's own
writer (tests/data/ini_edits.txt): the same change gives the same bytes in both languages."""

import sys
from pathlib import Path

import pytest

import olm_settings

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "data"))
from ini_vectors import _unescape  # noqa: E402

EDITS = ROOT / "tests" / "data" / "ini_edits.txt"


def load_edits() -> list:
    cases = []
    for line in EDITS.read_bytes().decode("ascii").split("\n"):
        if not line or line.startswith("#"):
            continue
        fields = line.split(" | ", 4)
        assert len(fields) == 5, "malformed edit: " + line
        name, key, value, before, after = fields
        cases.append(pytest.param(_unescape(key).decode("latin-1"), _unescape(value).decode("latin-1"),
                                  _unescape(before), None if after == "ERROR" else _unescape(after), id=name))
    return cases


@pytest.mark.parametrize("key, value, before, after", load_edits())
def test_the_shared_table_of_changes(key, value, before, after):
    if after is None:
        with pytest.raises(olm_settings.SettingsError):
            olm_settings.with_value(before, key, value)
    else:
        assert olm_settings.with_value(before, key, value) == after
        # And the twin: the change reads back, and a change to the value it already has changes nothing.
        assert olm_settings.read_value(after, key, "\0") == value
        assert olm_settings.with_value(after, key, value) == after
