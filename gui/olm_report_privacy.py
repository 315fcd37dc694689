"""Whom a report must not name: the player's account, in the profile folder's path however a program
wrote it, and the account's and the computer's names standing alone. This module finds the names
(Windows' calls); how they are taken out of a report is the rulebook's (olm_rules)."""

from __future__ import annotations

import os
from typing import NamedTuple

from olm_rules import rulebook


class PlayerNames(NamedTuple):
    profile_spellings: tuple  # the profile folder's long path and its 8.3 short path
    account: str | None
    computer: str | None


def player_name_lines(names: PlayerNames) -> str:
    """The names as the rulebook takes them: one a line, its kind first."""
    lines = [f"P {spelling}" for spelling in names.profile_spellings]
    lines += [f"{kind} {name}" for kind, name in (("A", names.account), ("C", names.computer)) if name]
    return "\n".join(lines)


def without_player_names(text: str, names: PlayerNames) -> str:
    """`text` with every spelling of the profile as %USERPROFILE%, then the account and the computer
    standing alone as %USERNAME% and %COMPUTERNAME%."""
    return rulebook().without_player_names(text, player_name_lines(names))


def _short_path(path: str) -> str | None:
    if os.name != "nt":
        return None
    import ctypes

    buffer = ctypes.create_unicode_buffer(32768)
    length = ctypes.windll.kernel32.GetShortPathNameW(path, buffer, len(buffer))
    return buffer.value if 0 < length < len(buffer) else None


def names_of_player(profile: str) -> PlayerNames:
    """Whom a report made here must not name."""
    spellings = [profile]
    short = _short_path(profile)
    if short and short != profile:
        spellings.append(short)
    account = os.environ.get("USERNAME") if os.name == "nt" else None
    computer = os.environ.get("COMPUTERNAME") if os.name == "nt" else None
    return PlayerNames(tuple(spellings), account, computer)
