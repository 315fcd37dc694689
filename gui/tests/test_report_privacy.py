"""The report's privacy rule reads the shared table as Velmora's own window does."""

from pathlib import Path

import olm_report_privacy

ROOT = Path(__file__).resolve().parents[2]


def test_names_no_one_in_any_spelling_as_the_shared_table_says():
    rows = [line.split("\t") for line in (ROOT / "tests" / "data" / "report_privacy.txt").read_text("utf-8").splitlines()
            if line and not line.startswith("#")]
    assert len(rows) > 10
    for profile, short, account, computer, text, expected in rows:
        names = olm_report_privacy.PlayerNames((profile, short), account, computer)
        assert olm_report_privacy.without_player_names(text, names) == expected, text


def test_without_names_to_hide_the_text_stays_as_it_is():
    text = "C:\\Users\\Ana\\x y Ana"
    assert olm_report_privacy.without_player_names(text, olm_report_privacy.PlayerNames((), None, None)) == text
    names = olm_report_privacy.PlayerNames(("C:\\Users\\a",), "a", None)
    assert olm_report_privacy.without_player_names("C:\\Users\\a\\x a las 10", names) == "%USERPROFILE%\\x a las 10"
