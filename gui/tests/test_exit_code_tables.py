"""The settings window and Velmora.exe's crash box decide what is a crash, and explain it, with the
same table and in the same words."""

import ast
import re
from pathlib import Path

import olm_exit_codes

ROOT = Path(__file__).resolve().parents[2]
CRASH_REPORT = ROOT / "src" / "engine" / "crash_report.cpp"
# One row: CrashMeaningRow{0xC0000005U, CrashKind::Closed, L"..." L"..."},
ROW = re.compile(r'CrashMeaningRow\{(0x[0-9A-Fa-f]+)U,\s*CrashKind::(\w+),\s*((?:L"(?:[^"\\]|\\.)*"\s*)+)\}')


def literal(name: str) -> str:
    """A wide string constant of the program's, its pieces joined."""
    found = re.search(rf'{name}\[\] =\s*((?:L"(?:[^"\\]|\\.)*"\s*)+);', CRASH_REPORT.read_text(encoding="utf-8"))
    return "".join(ast.literal_eval(piece) for piece in re.findall(r'L("(?:[^"\\]|\\.)*")', found.group(1)))


def program_table() -> dict:
    rows = {}
    for code, kind, literals in ROW.findall(CRASH_REPORT.read_text(encoding="utf-8")):
        pieces = re.findall(r'L("(?:[^"\\]|\\.)*")', literals)
        rows[int(code, 16)] = (kind, "".join(ast.literal_eval(piece) for piece in pieces))
    return rows


def window_table() -> dict:
    rows = {code: ("Closed", text) for code, text in olm_exit_codes.CRASH_MEANINGS.items()}
    rows.update({code: ("NeverStarted", text) for code, text in olm_exit_codes.START_CRASH_MEANINGS.items()})
    return rows


def test_both_tables_explain_the_same_crash_codes_in_the_same_words():
    program = program_table()
    assert len(program) >= 10, "the program's table was not found where the test reads it"
    assert program == window_table()
    assert literal("kGeneralCrashMeaning") == olm_exit_codes.GENERAL_CRASH_MEANING
    assert literal("kReinstallAdvice") == olm_exit_codes.REINSTALL_ADVICE
    text = CRASH_REPORT.read_text(encoding="utf-8")
    assert f"kFirstStatusError = 0x{olm_exit_codes.FIRST_CRASH_CODE:08X}U" in text
    assert f"kLastStatusError = 0x{olm_exit_codes.LAST_CRASH_CODE:08X}U" in text
    assert f"kFirstSoftwareException = 0x{olm_exit_codes.FIRST_SOFTWARE_EXCEPTION:08X}U" in text
    assert f"kLastSoftwareException = 0x{olm_exit_codes.LAST_SOFTWARE_EXCEPTION:08X}U" in text
    assert f"kFirstNegativeCode = 0x{olm_exit_codes.FIRST_NEGATIVE_CODE:08X}U" in text
    assert literal("kSoftwareExceptionMeaning") == olm_exit_codes.SOFTWARE_EXCEPTION_MEANING


def test_the_reader_of_the_programs_table_sees_a_difference():
    """The twin: a table that differs by one word, or by a row's kind, is told apart."""
    changed = window_table()
    changed[0xC0000005] = ("Closed", "otra cosa")
    assert program_table() != changed
    changed = window_table()
    changed[0xC0000135] = ("Closed", changed[0xC0000135][1])
    assert program_table() != changed


# The boundaries of what is a crash, and how each code is written: a crash in hex with its
# meaning, every other code at or above 0x80000000 as the game's own negative number.
BOUNDARIES = [
    (0x7FFFFFFF, False, "El juego terminó con el código 2147483647."),
    (0x80000000, False, "El juego terminó con el código -2147483648."),
    (0x80000001, True, "El juego terminó con el código 0x80000001: tocó una zona de memoria protegida (una página "
                       "de guarda)."),
    (0x80000004, True, "El juego terminó con el código 0x80000004: se detuvo tras un paso de depuración (ejecución "
                       "paso a paso)."),
    (0x80000005, False, "El juego terminó con el código -2147483643."),
    (0xBFFFFFFF, False, "El juego terminó con el código -1073741825."),
    (0xC0000000, True, "El juego terminó con el código 0xC0000000: sufrió un error grave y Windows lo cerró."),
    (0xCFFFFFFF, True, "El juego terminó con el código 0xCFFFFFFF: sufrió un error grave y Windows lo cerró."),
    (0xD0000000, False, "El juego terminó con el código -805306368."),
    (0xDFFFFFFF, False, "El juego terminó con el código -536870913."),
    (0xE0000000, True, "El juego terminó con el código 0xE0000000: un error interno del juego (una excepción) quedó "
                       "sin tratar."),
    (0xE06D7363, True, "El juego terminó con el código 0xE06D7363: un error interno del juego (una excepción de C++) "
                       "quedó sin tratar."),
    (0xEFFFFFFF, True, "El juego terminó con el código 0xEFFFFFFF: un error interno del juego (una excepción) quedó "
                       "sin tratar."),
    (0xF0000000, False, "El juego terminó con el código -268435456."),
    (0x80000003, True, "El juego terminó con el código 0x80000003: se detuvo en un punto de interrupción (una "
                       "comprobación interna falló)."),
    (0xFFFFFC18, False, "El juego terminó con el código -1000."),
    (0xFFFFFEFF, False, "El juego terminó con el código -257."),
    (0xFFFFFF00, False, "El juego terminó con el código -256."),
    (0xFFFFFFFF, False, "El juego terminó con el código -1."),
    (-1, False, "El juego terminó con el código -1."),
]


def test_the_boundaries_of_a_crash_and_how_each_code_is_written():
    for code, crash, line in BOUNDARIES:
        assert (olm_exit_codes.is_crash_code(code), olm_exit_codes.exit_code_line(code)) == (crash, line), hex(code)


def test_no_meaning_says_again_that_the_game_closed():
    for meaning in [*olm_exit_codes.CRASH_MEANINGS.values(), *olm_exit_codes.START_CRASH_MEANINGS.values(),
                    olm_exit_codes.GENERAL_CRASH_MEANING, olm_exit_codes.SOFTWARE_EXCEPTION_MEANING, *olm_exit_codes.GAME_CODE_MEANINGS.values()]:
        assert "se cerró" not in meaning and not meaning.startswith("el juego "), meaning
