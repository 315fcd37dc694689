"""What the settings window shows and decides, apart from its widgets: the five lists as the file
holds them, what the player changed, the notice about a file the game cannot read fully, the run
log, and how a game ended. Velmora's own window (src/window/settings_window_model.cpp) has the
same parts; the words of values, sizes, progress and buttons are the rulebook's (olm_rules)."""

from __future__ import annotations

import os
from pathlib import Path
from typing import NamedTuple

import olm_settings
import olm_window_words as words
from olm_crash_report import DEFAULT_TITLE, product_name
from olm_rules import rulebook
from olm_run_log import PREVIOUS_LOG_NAME, last_run_log, last_run_state, log_written, previous_run_log, read_log_tail

def game_name(folder: Path) -> str:
    """The game's name, as the folder's Velmora.exe carries it."""
    return product_name(folder / "Velmora.exe") or DEFAULT_TITLE


def windows_folders() -> tuple:
    """Windows' system folder for 64-bit programs, the one for 32-bit programs, and its own; empty
    off Windows."""
    if os.name != "nt":
        return "", "", ""
    import ctypes

    def folder(call) -> str:
        buffer = ctypes.create_unicode_buffer(32768)
        length = call(buffer, len(buffer))
        return buffer.value if 0 < length < len(buffer) else ""

    kernel32 = ctypes.windll.kernel32
    return folder(kernel32.GetSystemDirectoryW), folder(kernel32.GetSystemWow64DirectoryW), \
        folder(kernel32.GetWindowsDirectoryW)


def what_windows_lacks(folder: Path) -> tuple:
    """What the player's Windows lacks of what the game's engine needs, as one line (the engine got
    this window's PATH, by way of Velmora.exe), and whether an engine was there to look at."""
    return rulebook().what_windows_lacks(str(folder), os.environ.get("PATH", ""), *windows_folders())


def what_windows_lacks_and_offer(folder: Path) -> tuple:
    """What the player's Windows lacks of what the game's engine needs, as one line, and the
    prerequisite the game ships for it (its name, installer, arguments, folder and words) or None."""
    return rulebook().what_windows_lacks_and_offer(str(folder), os.environ.get("PATH", ""), *windows_folders())


def size_text(size: int) -> str:
    """An amount of bytes as a player reads it: "512 bytes", "350 KB", "12,5 MB", "3,4 GB"."""
    return rulebook().size_text(size)


def check_progress_text(progress) -> str:
    """How far the check has come: "Comprobando los archivos: 120 de 500 (1,2 GB de 3,4 GB)"."""
    return rulebook().check_progress_text(progress.files_done, progress.files_total, progress.bytes_done,
                                          progress.bytes_total)


def setting_tip(setting) -> str:
    """A list's tip: what the setting changes, its default and its key in the file."""
    return rulebook().setting_tip(setting.key)


def with_access_keys(labels: list) -> list:
    """A box's button words, each with an access key ("&Guardar", "&No guardar", "&Cancelar"): the
    first letter of each that no earlier button took, so that Alt and that letter press it."""
    return rulebook().with_access_keys(labels)


class SettingList(NamedTuple):
    """One drop-down list: its items (value, text), the value chosen, and the one the file gives."""

    key: str
    items: list
    current: str
    loaded: str


class LogView(NamedTuple):
    """What the log area shows: its title, its text, the file it shows, whether that file is
    there, and whether a previous run's log is there to switch to."""

    title: str
    text: str
    path: Path
    exists: bool
    has_previous: bool


# Equal to no state of the logs: a run this window did not start never counts as "never started".
_NOT_THIS_WINDOWS_START = object()


class UnexpectedError:
    """An error the wait for the game did not expect, already written to the error log."""

    def __init__(self, log: Path):
        self.log = log


class WindowModel:
    def __init__(self, folder: Path):
        self.folder = Path(folder)
        self.settings = olm_settings.SettingsFile(self.folder / "olm.ini")
        self.loaded: dict = {}
        self.log_before_game = None
        # What "Instalar ahora" installs, after a start that lacked what the game ships.
        self.offer: dict | None = None

    # --- the settings ---------------------------------------------------------------

    def lists(self, kept: dict | None = None) -> list:
        """The five lists as the file holds them now, with the player's unsaved choices `kept`
        still chosen; what the file gives becomes what was loaded."""
        lists = [SettingList(key, items, items[chosen][0], items[loaded][0])
                 for key, items, chosen, loaded in rulebook().setting_lists(self.settings.readable_bytes(), kept)]
        self.loaded = {one.key: one.loaded for one in lists}
        return lists

    def changes(self, chosen: dict) -> dict:
        """Only what the player changed: an odd value nobody touched stays in the file."""
        return rulebook().setting_changes(self.loaded, chosen)

    def save(self, chosen: dict) -> None:
        """Writes the changes; olm_settings.SettingsError when it cannot."""
        self.settings.set_many(self.changes(chosen))
        self.loaded = dict(chosen)

    def problem(self) -> str | None:
        return self.settings.problem()

    def notice(self) -> str | None:
        """What the notice over the lists says of a file the game cannot read fully, or the window
        cannot read at all; None for a file read well."""
        return rulebook().settings_notice(self.problem(), self.settings.unreadable()) or None

    def play_question(self) -> tuple:
        """Before playing with a file the game cannot read fully: what happens if it is played as
        it is, and the three ways out (convert, play as it is, stay)."""
        return rulebook().play_question(self.settings.read_bytes())

    def convert(self) -> None:
        self.settings.convert()

    # --- the run log ------------------------------------------------------------------

    def has_previous_log(self) -> bool:
        return previous_run_log(self.folder) is not None

    def log_path(self, previous: bool) -> Path:
        if previous:
            return previous_run_log(self.folder) or self.folder / PREVIOUS_LOG_NAME
        return last_run_log(self.folder)

    def log_view(self, previous: bool) -> LogView:
        # The run logs are looked at once: which is the previous run's decides what is shown.
        previous_log = previous_run_log(self.folder)
        has_previous = previous_log is not None
        shown_previous = previous and has_previous
        path = previous_log if shown_previous else last_run_log(self.folder)
        tail, exists = read_log_tail(path)
        title, text = rulebook().run_log_view(shown_previous, exists, tail, log_written(path))
        return LogView(title, text, path, path.is_file(), has_previous)

    # --- a game ---------------------------------------------------------------------------

    def game_starting(self) -> None:
        """Remembers the last log as it was: a run that wrote one changes it."""
        self.log_before_game = last_run_state(self.folder)

    def game_found_running(self) -> None:
        """A game this window did not start: the logs may have changed before it was found, so
        only the game's own code tells how it ended."""
        self.log_before_game = _NOT_THIS_WINDOWS_START

    def outcome(self, outcome) -> str:
        """How the game ended, for a game that did not end well: an exit code or UnexpectedError.
        Velmora.exe leaves the logs as they were, and says why in its box, when the engine cannot
        start, and then ends with 1. Any other code is the game's, from a run whose log could not
        be written: the log shown is an earlier run's."""
        if isinstance(outcome, UnexpectedError):
            return f"No se pudo esperar al juego por un error inesperado. Los detalles están en:\n{outcome.log}"
        never_started = last_run_state(self.folder) == self.log_before_game
        # A game that could not start: which of its files are missing or changed, if any, in place
        # of the general advice to reinstall.
        files = ""
        if rulebook().outcome_names_files(outcome, never_started):
            from olm_file_list import installation_check_line  # only for a game that could not start

            files = installation_check_line(self.folder)
        # Only after a start Windows ended for a DLL are the engine's DLLs looked for, as the box does.
        lacks = ""
        self.offer = None
        if not files and rulebook().is_dll_start_failure(outcome):
            lacks, self.offer = what_windows_lacks_and_offer(self.folder)
        text = rulebook().game_outcome(outcome, never_started, files, game_name(self.folder), lacks)
        # Where it crashed, as Velmora.exe's record says, when its debugger saw it.
        place = rulebook().last_crash_place(self._run_record(), outcome)
        return f"{text} {place}" if place else text

    def _run_record(self) -> bytes:
        record_name, _, _ = rulebook().run_record_names()
        try:
            return (self.folder / record_name).read_bytes()[:64 * 1024]
        except OSError:
            return b""

    def last_run_text(self) -> str | None:
        """What the window says as it opens of the last run, whoever started it, when it did not
        end well (the record of runs Velmora.exe keeps); None otherwise."""
        return rulebook().last_run_text(self._run_record()) or None

    def prerequisite_ended(self, ended: int, code: int) -> str:
        """How the offered prerequisite's installer ended, in the outcome line's words; one that did
        its work is not offered again."""
        if self.offer is None:
            return ""
        said, failed = rulebook().prerequisite_ended(self.offer["name"], ended, code)
        if not failed:
            self.offer = None
        return said
