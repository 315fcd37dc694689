"""The game's run logs as the window shows them: which file is which run's, when it was written,
its end, and its text in whatever encoding the engine wrote. This module asks the file system and
decodes; which file is which run's, and what is shown of it, are the rulebook's."""

from __future__ import annotations

import os
import time
from pathlib import Path

from olm_rules import rulebook

RUN_LOG_NAME = "game_last_run.log"
PREVIOUS_LOG_NAME = "game_previous_run.log"
# An engine can write a long log; its end is what a player looks for.
LOG_TAIL_BYTES = 256 * 1024


def _write_time(path: Path) -> int | None:
    try:
        return path.stat().st_mtime_ns
    except OSError:
        return None


def _run_logs(folder: Path) -> tuple:
    """Every name a run log has there, and each one's write time (None where it is not there)."""
    paths = [folder / name for name in rulebook().run_log_names()]
    return paths, [_write_time(path) for path in paths]


def last_run_log(folder: Path) -> Path:
    """The log of the last run: game_last_run.log, or the one beside it that a later run wrote."""
    paths, times = _run_logs(folder)
    return paths[rulebook().last_run_log(times)]


def previous_run_log(folder: Path) -> Path | None:
    """The log of the run before the last, whichever name it has; None when there is no other."""
    paths, times = _run_logs(folder)
    found = rulebook().previous_run_log(times, rulebook().last_run_log(times))
    return None if found is None else paths[found]


def last_run_state(folder: Path) -> tuple:
    """Which file is the last run's log and what tells it from another: a run that wrote a log
    changes this."""
    path = last_run_log(folder)
    return path, log_signature(path)


def log_signature(path: Path):
    """What tells one run log from another: its time, size and file id; None when there is none."""
    try:
        info = path.stat()
    except OSError:
        return None
    return (info.st_mtime_ns, info.st_size, info.st_ino)


def log_written(path: Path) -> tuple | None:
    """When a log was last written, in the player's time: (year, month, day, hour, minute, second)."""
    try:
        return tuple(time.localtime(path.stat().st_mtime)[:6])
    except OSError:
        return None


def decode_log(data: bytes, utf8: bool) -> str:
    """UTF-8 where it is; otherwise the system's ANSI code page on Windows (what an engine writes
    through the C runtime), cp1252 elsewhere."""
    if utf8:
        return data.decode("utf-8")
    return data.decode("mbcs" if os.name == "nt" else "cp1252", errors="replace")


def read_log_tail(path: Path, limit: int = LOG_TAIL_BYTES) -> tuple[str, bool]:
    """The log's text as shown, or its last `limit` bytes after the note that it was cut; and
    whether the file is there at all."""
    try:
        with open(path, "rb") as log:
            size = log.seek(0, os.SEEK_END)
            log.seek(max(0, size - limit))
            data = log.read()
    except OSError:
        return "", False
    text, utf8 = rulebook().log_tail_bytes(data, size)
    return rulebook().log_tail_shown(decode_log(text, utf8), len(data) < size), True
