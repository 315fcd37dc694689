"""What the exit code of a game that ended badly means to a player: the rulebook's words, the same
Velmora.exe's crash box says. A code crosses as Windows gives it, 32 bits (a negative Python number
as the game returned it)."""

from __future__ import annotations

from olm_rules import rulebook


def is_crash_code(code: int) -> bool:
    return rulebook().is_crash_code(code)


def is_start_crash_code(code: int) -> bool:
    """A game Windows could not load: it never ran."""
    return rulebook().is_start_crash_code(code)


def start_crash_line(code: int) -> str:
    """A game that never started, without the advice to reinstall."""
    return rulebook().start_crash_line(code)


def exit_code_line(code: int) -> str:
    """One line a player can read, and quote to support: a game's own code in decimal (a negative
    one as the game returned it), a crash code in hex as Windows and every support page write it,
    with what it means."""
    return rulebook().exit_code_line(code)
