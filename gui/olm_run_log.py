"""The game's run logs as the window shows them: which file, when it was written, its end, and
its text in whatever encoding the engine wrote."""

from __future__ import annotations

import os
import time
from pathlib import Path

RUN_LOG_NAME = "game_last_run.log"
PREVIOUS_LOG_NAME = "game_previous_run.log"
# An engine can write a long log; its end is what a player looks for.
LOG_TAIL_BYTES = 256 * 1024
LOG_CUT_NOTE = "[…] (se muestra solo el final del registro)\n"


# Where Velmora.exe writes a run's log when game_last_run.log cannot be written (a program holds
# it without sharing writing): the first free one of these, or, when each holds an earlier run,
# the oldest. Once a run writes game_last_run.log again, those of runs before the previous one go.
FALLBACK_LOG_NAMES = tuple(f"game_last_run-{number}.log" for number in range(2, 10))


def last_run_log(folder: Path) -> Path:
    """The log of the last run: game_last_run.log, or the one beside it that a later run wrote."""
    newest, newest_time = folder / RUN_LOG_NAME, None
    for name in (RUN_LOG_NAME, *FALLBACK_LOG_NAMES):
        try:
            written = (folder / name).stat().st_mtime_ns
        except OSError:
            continue
        if newest_time is None or written > newest_time:
            newest, newest_time = folder / name, written
    return newest


def previous_run_log(folder: Path) -> Path | None:
    """The log of the run before the last, whichever name it has: the newest run log but the last
    run's own (after runs beside a held log, the newest of them); None when there is no other."""
    last = last_run_log(folder)
    newest, newest_time = None, None
    for name in (PREVIOUS_LOG_NAME, RUN_LOG_NAME, *FALLBACK_LOG_NAMES):
        path = folder / name
        if path == last:
            continue
        try:
            written = path.stat().st_mtime_ns
        except OSError:
            continue
        if newest_time is None or written > newest_time:
            newest, newest_time = path, written
    return newest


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


def log_time(path: Path) -> str | None:
    """When a log was last written, as a player reads dates here, to the second: two runs in one
    minute are told apart."""
    try:
        return time.strftime("%d/%m/%Y %H:%M:%S", time.localtime(path.stat().st_mtime))
    except OSError:
        return None


def decode_log(data: bytes) -> str:
    """UTF-8 where it is; otherwise the system's ANSI code page on Windows (what an engine writes
    through the C runtime), cp1252 elsewhere."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("mbcs" if os.name == "nt" else "cp1252", errors="replace")


def read_log_tail(path: Path) -> tuple[str, bool]:
    """The log's text, or its last LOG_TAIL_BYTES with a note that it was cut, in Windows' line
    ends turned into one break each; and whether the file is there at all."""
    try:
        with open(path, "rb") as log:
            size = log.seek(0, os.SEEK_END)
            log.seek(max(0, size - LOG_TAIL_BYTES))
            data = log.read()
    except OSError:
        return "", False
    cut = len(data) < size
    if cut:
        # A cut may land inside a UTF-8 character: its leftover continuation bytes are dropped.
        data = data.lstrip(bytes(range(0x80, 0xC0)))
    text = decode_log(data)
    if cut:
        text = LOG_CUT_NOTE + text
    return text.replace("\r\n", "\n"), True
