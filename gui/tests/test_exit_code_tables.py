"""The settings window and Velmora.exe's crash box explain a crash in the same words."""

import ast
import re
from pathlib import Path

import olm_exit_codes

ROOT = Path(__file__).resolve().parents[2]
CRASH_REPORT = ROOT / "src" / "engine" / "crash_report.cpp"
# One row: CrashMeaningRow{0xC0000005U, L"..." L"..."},
ROW = re.compile(r'CrashMeaningRow\{(0x[0-9A-Fa-f]+)U,\s*((?:L"(?:[^"\\]|\\.)*"\s*)+)\}')


def program_table() -> dict:
    rows = {}
    for code, literals in ROW.findall(CRASH_REPORT.read_text(encoding="utf-8")):
        pieces = re.findall(r'L("(?:[^"\\]|\\.)*")', literals)
        rows[int(code, 16)] = "".join(ast.literal_eval(piece) for piece in pieces)
    return rows


def test_both_tables_explain_the_same_crash_codes_in_the_same_words():
    program = program_table()
    window = {code: text for code, text in olm_exit_codes.EXIT_CODE_MEANINGS.items() if code >= 0xC0000000}
    assert len(program) >= 8, "the program's table was not found where the test reads it"
    assert program == window
    # And the sentence for any other crash code.
    general = re.search(r'kGeneralCrashMeaning\[\] = L("(?:[^"\\]|\\.)*")', CRASH_REPORT.read_text(encoding="utf-8"))
    assert ast.literal_eval(general.group(1)) == olm_exit_codes.GENERAL_CRASH_MEANING


def test_the_reader_of_the_programs_table_sees_a_difference():
    """The twin: a table that differs by one word is told apart."""
    window = {code: text for code, text in olm_exit_codes.EXIT_CODE_MEANINGS.items() if code >= 0xC0000000}
    changed = dict(window)
    changed[0xC0000005] = "otra cosa"
    assert program_table() != changed
