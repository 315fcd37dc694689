"""What a report must not tell whoever reads it: the player's account, in the profile folder's path
however a program wrote it, and the account's and the computer's names standing alone. The rule
of Velmora's own window (src/window/report_privacy.h), held together by tests/data/report_privacy.txt.
Standard library only."""

from __future__ import annotations

import os
import re
from typing import NamedTuple

# What carries a name on after a match: a letter or a digit, a sign names are made of, a dot
# before more of the name, or an encoded character of an address.
_GOES_ON = r"(?![^\W]|[-~]|\.[^\W.]|\.[-~]|\.?%[0-9A-Fa-f]{2})"
_STANDS_ALONE_BEFORE = r"(?<![^\W])(?<![-~])"
SHORTEST_WORD = 2


class PlayerNames(NamedTuple):
    profile_spellings: tuple  # the profile folder's long path and its 8.3 short path
    account: str | None
    computer: str | None


def _path_pattern(folder: str) -> str:
    pieces = []
    for c in folder:
        if c in "\\/":
            pieces.append(r"[\\/]{1,2}")
            continue
        encoded = "".join(f"%{b:02X}" for b in c.encode("utf-8"))
        pieces.append(f"(?:{re.escape(c)}|{re.escape(encoded)})")
    return "".join(pieces)


def without_player_names(text: str, names: PlayerNames) -> str:
    """`text` with every spelling of the profile as %USERPROFILE% (any case, "\\", "/" or "\\\\",
    behind "\\\\?\\" or "file:///", %XX-encoded), only where it is the whole folder's name; then the
    account and the computer standing alone as %USERNAME% and %COMPUTERNAME%."""
    for spelling in names.profile_spellings:
        folder = spelling.rstrip("\\/")
        if len(folder) >= 3:
            text = re.sub(_path_pattern(folder) + _GOES_ON, lambda _: "%USERPROFILE%", text, flags=re.IGNORECASE)
    for name, placeholder in ((names.account, "%USERNAME%"), (names.computer, "%COMPUTERNAME%")):
        if name and len(name) >= SHORTEST_WORD:
            text = re.sub(_STANDS_ALONE_BEFORE + re.escape(name) + _GOES_ON, lambda _, p=placeholder: p, text,
                          flags=re.IGNORECASE)
    return text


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
