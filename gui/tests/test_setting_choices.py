"""The five settings reach the settings module from the rulebook as the program's own table has them, word for word."""

import ast
import re
from pathlib import Path

import olm_settings

ROOT = Path(__file__).resolve().parents[2]
CHOICES = ROOT / "src" / "settings" / "setting_choices.cpp"
LITERALS = r'((?:L"(?:[^"\\]|\\.)*"\s*)+)'
ROW = re.compile(r'SettingChoice\{L"([^"]*)",\s*L"([^"]*)",\s*L"([^"]*)",\s*\{([^}]*)\},\s*(\d+),\s*' + LITERALS + r"\}")


def joined(literals: str) -> str:
    return "".join(ast.literal_eval(piece) for piece in re.findall(r'L("(?:[^"\\]|\\.)*")', literals))


def program_table() -> list:
    rows = []
    for key, label, default, offered, count, explanation in ROW.findall(CHOICES.read_text(encoding="utf-8")):
        values = tuple(re.findall(r'L"([^"]*)"', offered))
        assert int(count) == len(values), key
        rows.append(olm_settings.Setting(key, label, default, values, joined(explanation)))
    return rows


def test_both_tables_offer_the_same_settings_in_the_same_words():
    assert len(program_table()) == 5, "the program's table was not found where the test reads it"
    assert program_table() == list(olm_settings.SETTINGS)


def test_the_reader_of_the_programs_table_sees_a_difference():
    changed = list(olm_settings.SETTINGS)
    changed[0] = changed[0]._replace(offered=("30", "60", "120"))
    assert program_table() != changed


def test_a_list_holds_the_files_own_value_whole_whatever_it_holds(tmp_path):
    import olm_window_model

    (tmp_path / "olm.ini").write_bytes("fps_limit=4,5:\t6é\r\n".encode("latin-1"))
    model = olm_window_model.WindowModel(tmp_path)
    fps, anisotropy, *_ = model.lists()
    assert fps.current == "4,5:\t6é"
    assert fps.items[-1] == ("4,5:\t6é", "4,5:\t6é (en el archivo; el juego usa 60)")
    # The twin: a key the file lacks gives its default, among the values offered.
    assert (anisotropy.current, len(anisotropy.items)) == ("8", 5)
    assert model.changes({"fps_limit": "4,5:\t6é", "anisotropy": "16"}) == {"anisotropy": "16"}
