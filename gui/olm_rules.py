"""The rulebook: the rules and words both settings windows share, in the library built from Velmora's
own core (olm_rules.dll beside these scripts on Windows). This module only carries text across its
C interface; every decision is the library's.

Strings cross as UTF-8 with their byte counts; what the library returns is freed with its
olm_free, here and nowhere else. Where the library cannot load (missing, of another machine kind,
of another interface version), `RulebookMissing` says why, and the launcher hands over to
Velmora's own window."""

from __future__ import annotations

import ctypes
import os
import sys
from pathlib import Path

INTERFACE_VERSION = 6
LIBRARY_NAME = "olm_rules.dll" if os.name == "nt" else "libolm_rules.so"
# Where the library is taken from when it is not beside the scripts: the window's tests on Linux.
# On Windows it is only ever the one beside the scripts: no setting of the environment chooses
# what code the window loads.
LIBRARY_VARIABLE = "VELMORA_RULES_LIBRARY"

_ANSWER = (ctypes.c_void_p, [ctypes.POINTER(ctypes.c_size_t)])
_BYTES = [ctypes.c_char_p, ctypes.c_size_t]
_INT_OUT = ctypes.POINTER(ctypes.c_int)
_SIGNATURES = {
    "olm_rules_version": (ctypes.c_int, []),
    "olm_free": (None, [ctypes.c_void_p]),
    "olm_words": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_window_words": (ctypes.c_void_p, _ANSWER[1]),
    "olm_file_list_bytes_to_read": (ctypes.c_size_t, []),
    "olm_file_list": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_file_list_note": (ctypes.c_void_p, [ctypes.c_uint64, ctypes.c_int] + _ANSWER[1]),
    "olm_quick_check_words": (ctypes.c_void_p, _BYTES + [ctypes.c_uint64, ctypes.c_int, ctypes.c_int] + _ANSWER[1]),
    "olm_full_check_text": (ctypes.c_void_p, [ctypes.c_uint64, ctypes.c_uint64, ctypes.c_int] + _BYTES + _ANSWER[1]),
    "olm_without_player_names": (ctypes.c_void_p, _BYTES + _BYTES + _ANSWER[1]),
    "olm_check_workers": (ctypes.c_uint, [ctypes.c_int, ctypes.c_uint]),
    "olm_check_new": (ctypes.c_void_p, [ctypes.POINTER(ctypes.c_uint64), ctypes.c_size_t]),
    "olm_check_take": (ctypes.c_int64, [ctypes.c_void_p]),
    "olm_check_advance": (None, [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_uint64, ctypes.c_uint64]),
    "olm_check_finish": (None, [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_uint64, ctypes.c_int]),
    "olm_check_stop": (None, [ctypes.c_void_p]),
    "olm_check_progress": (None, [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint64)]),
    "olm_check_problems": (ctypes.c_void_p, [ctypes.c_void_p] + _ANSWER[1]),
    "olm_check_free": (None, [ctypes.c_void_p]),
    "olm_setting_choices": (ctypes.c_void_p, _ANSWER[1]),
    "olm_default_settings_file": (ctypes.c_void_p, _ANSWER[1]),
    "olm_setting_key": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_settings_value": (ctypes.c_void_p, _BYTES + _BYTES + [_INT_OUT] + _ANSWER[1]),
    "olm_settings_with_value": (ctypes.c_void_p, _BYTES + _BYTES + _BYTES + [_INT_OUT] + _ANSWER[1]),
    "olm_settings_edit_failure": (ctypes.c_void_p, [ctypes.c_int] + _BYTES + _BYTES + _ANSWER[1]),
    "olm_settings_problem": (ctypes.c_int, _BYTES),
    "olm_game_start_failure": (ctypes.c_void_p, [ctypes.c_int] + _BYTES + _ANSWER[1]),
    "olm_windows_version_text": (ctypes.c_void_p, [ctypes.c_uint32] * 3 + _ANSWER[1]),
    "olm_send_report_to": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_file_failure": (ctypes.c_void_p, [ctypes.c_int] + _BYTES + [ctypes.c_uint32] + _ANSWER[1]),
    "olm_replace_retry_pause": (ctypes.c_uint, [ctypes.c_uint32, ctypes.c_int]),
    "olm_key_hidden_by_bom": (ctypes.c_void_p, _BYTES + [_INT_OUT] + _ANSWER[1]),
    "olm_settings_converted": (ctypes.c_void_p, _BYTES + [_INT_OUT] + _ANSWER[1]),
    "olm_value_note": (ctypes.c_void_p, _BYTES + _BYTES + [ctypes.c_int] + _ANSWER[1]),
    "olm_setting_tip": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_size_text": (ctypes.c_void_p, [ctypes.c_uint64] + _ANSWER[1]),
    "olm_check_progress_text": (ctypes.c_void_p, [ctypes.c_uint64] * 4 + _ANSWER[1]),
    "olm_with_access_keys": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_setting_lists": (ctypes.c_void_p, _BYTES + _BYTES + _ANSWER[1]),
    "olm_setting_changes": (ctypes.c_void_p, _BYTES + _BYTES + _ANSWER[1]),
    "olm_settings_notice": (ctypes.c_void_p, [ctypes.c_int] * 3 + _ANSWER[1]),
    "olm_play_question": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_outcome_names_files": (ctypes.c_int, [ctypes.c_uint32, ctypes.c_int]),
    "olm_game_outcome": (ctypes.c_void_p, [ctypes.c_uint32, ctypes.c_int] + _BYTES + _BYTES + _BYTES + _ANSWER[1]),
    "olm_is_dll_start_failure": (ctypes.c_int, [ctypes.c_uint32]),
    "olm_what_windows_lacks": (ctypes.c_void_p, _BYTES + [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                                                          ctypes.POINTER(ctypes.c_int)] + _ANSWER[1]),
    "olm_what_windows_lacks_and_offer": (ctypes.c_void_p, _BYTES + [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
                                         + _ANSWER[1]),
    "olm_prerequisite_ended": (ctypes.c_void_p, _BYTES + [ctypes.c_int, ctypes.c_uint32, ctypes.POINTER(ctypes.c_int)]
                               + _ANSWER[1]),
    "olm_run_log_names": (ctypes.c_void_p, _ANSWER[1]),
    "olm_run_record_names": (ctypes.c_void_p, _ANSWER[1]),
    "olm_last_run_text": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_last_crash_place": (ctypes.c_void_p, _BYTES + [ctypes.c_uint32] + _ANSWER[1]),
    "olm_last_run_log": (ctypes.c_size_t, [ctypes.POINTER(ctypes.c_uint64), ctypes.POINTER(ctypes.c_int),
                                           ctypes.c_size_t]),
    "olm_previous_run_log": (ctypes.c_int, [ctypes.POINTER(ctypes.c_uint64), ctypes.POINTER(ctypes.c_int),
                                            ctypes.c_size_t, ctypes.c_size_t]),
    "olm_log_tail_bytes": (ctypes.c_void_p, _BYTES + [ctypes.c_uint64, _INT_OUT] + _ANSWER[1]),
    "olm_log_tail_shown": (ctypes.c_void_p, _BYTES + [ctypes.c_int] + _ANSWER[1]),
    "olm_run_log_view": (ctypes.c_void_p, [ctypes.c_int, ctypes.c_int] + _BYTES
                         + [ctypes.c_int, ctypes.POINTER(ctypes.c_int)] + _ANSWER[1]),
    "olm_session_namespace": (ctypes.c_void_p, _ANSWER[1]),
    "olm_first_window_wait": (ctypes.c_uint, [ctypes.POINTER(ctypes.c_uint)]),
    "olm_lock_place": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_lock_name": (ctypes.c_void_p, [ctypes.c_int] + _BYTES + _BYTES + _ANSWER[1]),
    "olm_report_new": (ctypes.c_void_p, []),
    "olm_report_set": (None, [ctypes.c_void_p] + _BYTES + _BYTES),
    "olm_report_text": (ctypes.c_void_p, [ctypes.c_void_p] + _ANSWER[1]),
    "olm_report_file_name": (ctypes.c_void_p, _BYTES + _BYTES + _ANSWER[1]),
    "olm_report_file_folders": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_game_folders": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_leftover_files": (ctypes.c_void_p, _BYTES + _BYTES + _ANSWER[1]),
    "olm_report_files_chosen": (ctypes.c_void_p, _BYTES + _BYTES + _ANSWER[1]),
    "olm_report_file_shown": (ctypes.c_size_t, []),
    "olm_report_saved_text": (ctypes.c_void_p, _BYTES + _BYTES + _BYTES + _ANSWER[1]),
    "olm_last_run_dump": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_report_copy_name": (ctypes.c_void_p, _BYTES + [ctypes.c_uint] + _ANSWER[1]),
    "olm_report_bytes": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_report_free": (None, [ctypes.c_void_p]),
    "olm_is_crash_code": (ctypes.c_int, [ctypes.c_uint32]),
    "olm_is_start_crash_code": (ctypes.c_int, [ctypes.c_uint32]),
    "olm_exit_code_line": (ctypes.c_void_p, [ctypes.c_uint32] + _ANSWER[1]),
    "olm_start_crash_line": (ctypes.c_void_p, [ctypes.c_uint32] + _ANSWER[1]),
}
# What the kinds of a settings file's failure are, as the rulebook numbers them.
FILE_FAILURES = {"save": 0, "folder": 1, "read": 2, "folder_in_place": 3, "read_only": 4}
# What the settings problems' numbers mean.
SETTINGS_PROBLEMS = {0: None, 1: "utf-16", 2: "bom"}


def _utf8(text: str) -> bytes:
    # A character no UTF-8 can hold (a lone surrogate) reaches the core as U+FFFD, as a byte of bad UTF-8 does.
    return text.encode("utf-8", errors="replace")


def _value_lines(values: dict | None) -> str:
    return "".join(f"{key}={value}\n" for key, value in (values or {}).items())


class RulebookMissing(Exception):
    """The library could not be used; the text says why, for the error log."""


class CheckLedger:
    """The ledger one check's workers share, safe from every thread at once (ctypes lets the other
    threads run while the library answers). What was found: 1 the same, 2 missing, 3 changed."""

    SAME, MISSING, CHANGED = 1, 2, 3

    def __init__(self, library, sizes: list):
        self._library = library
        self._check = library.olm_check_new((ctypes.c_uint64 * len(sizes))(*sizes), len(sizes))
        if not self._check:
            raise MemoryError("no memory for a check")

    def take(self) -> int | None:
        index = self._library.olm_check_take(self._check)
        return None if index < 0 else index

    def advance(self, index: int, read_from: int, read_to: int) -> None:
        self._library.olm_check_advance(self._check, index, read_from, read_to)

    def finish(self, index: int, read: int, found: int) -> None:
        self._library.olm_check_finish(self._check, index, read, found)

    def stop(self) -> None:
        self._library.olm_check_stop(self._check)

    def progress(self) -> tuple:
        """(files done, files in all, bytes done, bytes in all)."""
        figures = (ctypes.c_uint64 * 4)()
        self._library.olm_check_progress(self._check, figures)
        return tuple(figures)

    def problems(self) -> list:
        """(index, missing) for each file missing or changed, in the list's order."""
        size = ctypes.c_size_t()
        pointer = self._library.olm_check_problems(self._check, ctypes.byref(size))
        try:
            lines = ctypes.string_at(pointer, size.value).decode("ascii").splitlines()
        finally:
            self._library.olm_free(pointer)
        return [(int(line[2:]), line[0] == "M") for line in lines]

    def __del__(self):
        check, self._check = getattr(self, "_check", None), None
        if check:
            self._library.olm_check_free(check)


def library_path(folder: Path | None = None) -> Path:
    """The library beside the scripts, or, off Windows, the one the variable names where it names one."""
    named = os.environ.get(LIBRARY_VARIABLE) if os.name != "nt" else None
    if named:
        return Path(named)
    return (folder or Path(__file__).resolve().parent) / LIBRARY_NAME


class _Library:
    """The library's functions, each given its types when first called: the window's first paint
    calls a few of them, and pays nothing for the others."""

    def __init__(self, library: ctypes.CDLL):
        self._cdll = library

    def __getattr__(self, name: str):
        if name not in _SIGNATURES:
            raise AttributeError(name)
        result, arguments = _SIGNATURES[name]
        function = getattr(self._cdll, name)
        function.restype, function.argtypes = result, arguments
        setattr(self, name, function)
        return function


class Rulebook:
    def __init__(self, path: Path):
        if not path.is_file():
            raise RulebookMissing(f"{path} no está")
        if os.name == "nt" and sys.maxsize <= 2 ** 32:
            raise RulebookMissing(f"{path} es de 64 bits y este Python es de 32 ({sys.executable})")
        try:
            library = _Library(ctypes.CDLL(str(path)))
        except OSError as error:
            raise RulebookMissing(f"{path} no se pudo cargar: {error}") from error
        try:
            version = library.olm_rules_version()
        except AttributeError as error:
            raise RulebookMissing(f"{path} no es de esta versión: {error}") from error
        if version != INTERFACE_VERSION:
            raise RulebookMissing(f"{path} es de la versión {version} de la interfaz, y esta ventana es de la "
                                  f"{INTERFACE_VERSION}")
        self._library = library

    def _bytes_answer(self, function, *arguments) -> bytes:
        size = ctypes.c_size_t()
        pointer = function(*arguments, ctypes.byref(size))
        try:
            return ctypes.string_at(pointer, size.value)
        finally:
            self._library.olm_free(pointer)

    def _answer(self, function, *arguments) -> str:
        return self._bytes_answer(function, *arguments).decode("utf-8")

    def _text_answer(self, function, *texts: str, then=()) -> str:
        """An answer to texts (each as UTF-8 and its count) and then other arguments."""
        return self._answer(function, *(part for text in texts for part in _counted(text)), *then)

    def words(self, name: str) -> str:
        return self._text_answer(self._library.olm_words, name)

    def window_words(self) -> dict:
        """Every word of the windows' own list, by its name in the core ("SaveText")."""
        lines = self._answer(self._library.olm_window_words).split("\n")
        return dict(line.split("\t", 1) for line in lines if line)

    # --- the list of the game's files, its checks, the report -----------------------------

    def file_list_bytes_to_read(self) -> int:
        return self._library.olm_file_list_bytes_to_read()

    def file_list(self, data: bytes) -> str:
        return self._answer(self._library.olm_file_list, data, len(data))

    def file_list_note(self, not_game_files: int, cut: bool) -> str:
        return self._answer(self._library.olm_file_list_note, not_game_files, int(cut))

    def quick_check_words(self, problems: str, not_game_files: int, cut: bool, as_line: bool) -> str:
        return self._text_answer(self._library.olm_quick_check_words, problems,
                                 then=(not_game_files, int(cut), int(as_line)))

    def full_check_text(self, files_listed: int, not_game_files: int, cut: bool, problems: str) -> str:
        return self._answer(self._library.olm_full_check_text, files_listed, not_game_files, int(cut),
                            *_counted(problems))

    def file_failure(self, kind: int, path: str, error: int) -> str:
        """Why the settings file could not be read or written: `kind` as FILE_FAILURES numbers it,
        `error` the system's number (winerror.h), 0 for none."""
        return self._answer(self._library.olm_file_failure, kind, *_counted(path), error & 0xFFFFFFFF)

    def replace_retry_pause(self, error: int, attempt: int) -> float:
        """Seconds to wait before replacing the file once more after `attempt` failed; 0: give up."""
        return self._library.olm_replace_retry_pause(error & 0xFFFFFFFF, attempt) / 1000

    def game_start_failure(self, kind: int, path: str) -> str:
        """Why "Jugar" could not start the game: 0 the folder `path` has no Velmora.exe, 1 the
        system refused to start the program `path`."""
        return self._answer(self._library.olm_game_start_failure, kind, *_counted(path))

    def send_report_to(self, support_url: str) -> str:
        """"Envía este archivo a soporte@…" for the game's support address; empty for none."""
        return self._text_answer(self._library.olm_send_report_to, support_url)

    def windows_version_text(self, major: int, minor: int, build: int) -> str:
        return self._answer(self._library.olm_windows_version_text, major, minor, build)

    def check_workers(self, seeks: int, processors: int) -> int:
        """How many files a check reads at once: `seeks` 0 not known, 1 a spinning disk, 2 an SSD."""
        return self._library.olm_check_workers(seeks, processors)

    def check_ledger(self, sizes: list) -> "CheckLedger":
        return CheckLedger(self._library, sizes)

    def without_player_names(self, text: str, names: str) -> str:
        return self._text_answer(self._library.olm_without_player_names, text, names)

    # --- the settings file ---------------------------------------------------------------

    def default_settings_file(self) -> bytes:
        """The olm.ini a missing file is made from, as the build made it for this game."""
        return self._bytes_answer(self._library.olm_default_settings_file)

    def setting_choices(self) -> list:
        """The five settings: (key, label, default, the values offered, explanation) each."""
        rows = [line.split("\t") for line in self._answer(self._library.olm_setting_choices).split("\n") if line]
        return [(key, label, default, tuple(offered.split(",")), explanation)
                for key, label, default, offered, explanation in rows]

    def setting_key(self, key: str) -> str | None:
        """The key of the setting `key` names in any letter case; None for one the game does not read."""
        return self._text_answer(self._library.olm_setting_key, key) or None

    def settings_value(self, data: bytes, key: str) -> str | None:
        """The value the game reads for `key` from these bytes; None where the file has no such key."""
        found = ctypes.c_int()
        value = self._answer(self._library.olm_settings_value, data, len(data), *_counted(key), ctypes.byref(found))
        return value if found.value else None

    def settings_with_value(self, data: bytes, key: str, value: str) -> tuple:
        """(the file's bytes with the change, 0) or (the bytes as they were, why not: 1-4)."""
        error = ctypes.c_int()
        changed = self._bytes_answer(self._library.olm_settings_with_value, data, len(data), *_counted(key),
                                     *_counted(value), ctypes.byref(error))
        return changed, error.value

    def settings_edit_failure(self, error: int, key: str, value: str) -> str:
        return self._answer(self._library.olm_settings_edit_failure, error, *_counted(key), *_counted(value))

    def settings_problem(self, data: bytes) -> str | None:
        """"utf-16", "bom" or None."""
        return SETTINGS_PROBLEMS[self._library.olm_settings_problem(data, len(data))]

    def key_hidden_by_bom(self, data: bytes) -> str | None:
        found = ctypes.c_int()
        key = self._answer(self._library.olm_key_hidden_by_bom, data, len(data), ctypes.byref(found))
        return key if found.value else None

    def settings_converted(self, data: bytes) -> bytes | None:
        """The same settings as bytes the game reads; None for UTF-16 that does not decode."""
        converted = ctypes.c_int()
        result = self._bytes_answer(self._library.olm_settings_converted, data, len(data), ctypes.byref(converted))
        return result if converted.value else None

    def setting_lists(self, data: bytes, kept: dict | None = None) -> list:
        """The five lists as these bytes give them, the player's unsaved choices `kept` chosen
        instead: (key, [(value, text), …], the index chosen, the index of the file's own value) each."""
        answer = self._bytes_answer(self._library.olm_setting_lists, data, len(data), *_counted(_value_lines(kept)))
        fields, at = [], 0
        while at < len(answer):
            colon = answer.index(b":", at)
            length = int(answer[at:colon])
            fields.append(answer[colon + 1:colon + 1 + length].decode("utf-8"))
            at = colon + 1 + length + 1  # past the field's ","
        lists = []
        while fields:
            key, chosen, loaded, count, *fields = fields
            items = [(fields[2 * i], fields[2 * i + 1]) for i in range(int(count))]
            fields = fields[2 * int(count):]
            lists.append((key, items, int(chosen), int(loaded)))
        return lists

    def setting_changes(self, loaded: dict, chosen: dict) -> dict:
        """What the player changed: each chosen value that is not the one the file gave."""
        answer = self._text_answer(self._library.olm_setting_changes, _value_lines(loaded), _value_lines(chosen))
        return dict(line.split("=", 1) for line in answer.splitlines())

    def settings_notice(self, problem: str | None, unreadable: bool) -> str:
        """The notice over the lists; empty for a file read well."""
        number = {None: 0, "utf-16": 1, "bom": 2}[problem]
        return self._answer(self._library.olm_settings_notice, number, int(unreadable), 0)

    def play_question(self, data: bytes) -> tuple:
        """(the question, [the three ways out]) before playing with a file the game cannot read fully."""
        question, *choices = self._answer(self._library.olm_play_question, data, len(data)).split("\n")
        return question, choices

    # --- what the windows say ---------------------------------------------------------------

    def value_note(self, key: str, value: str, from_file: bool) -> str:
        return self._text_answer(self._library.olm_value_note, key, value, then=(int(from_file),))

    def setting_tip(self, key: str) -> str:
        return self._text_answer(self._library.olm_setting_tip, key)

    def size_text(self, size: int) -> str:
        return self._answer(self._library.olm_size_text, size)

    def check_progress_text(self, files_done: int, files_total: int, bytes_done: int, bytes_total: int) -> str:
        return self._answer(self._library.olm_check_progress_text, files_done, files_total, bytes_done, bytes_total)

    def with_access_keys(self, labels: list) -> list:
        answer = self._text_answer(self._library.olm_with_access_keys, "\n".join(labels))
        return answer.split("\n")[:len(labels)]

    # --- the run logs ------------------------------------------------------------------------

    def run_log_names(self) -> list:
        return [name for name in self._answer(self._library.olm_run_log_names).split("\n") if name]

    def run_record_names(self) -> tuple:
        """The record of runs' file name, and the environment variable and value a settings window
        starts Velmora.exe with."""
        record, variable, value = (self._answer(self._library.olm_run_record_names).split("\n") + ["", "", ""])[:3]
        return record, variable, value

    def setup_record_name(self) -> str:
        """The setup's record of the files it installed, which a folder it installed holds."""
        return (self._answer(self._library.olm_run_record_names).split("\n") + [""] * 4)[3]

    def last_crash_place(self, record: bytes, code: int) -> str:
        """Where the record's last run crashed, and its dump, when it ended with `code`."""
        return self._answer(self._library.olm_last_crash_place, record, len(record), code & 0xFFFFFFFF)

    def last_run_text(self, record: bytes) -> str:
        """What a window says as it opens of the record's last run, when it did not end well."""
        return self._answer(self._library.olm_last_run_text, record, len(record))

    @staticmethod
    def _write_times(write_times: list) -> tuple:
        count = len(write_times)
        times = (ctypes.c_uint64 * count)(*(t or 0 for t in write_times))
        present = (ctypes.c_int * count)(*(int(t is not None) for t in write_times))
        return times, present, count

    def last_run_log(self, write_times: list) -> int:
        """Of the run logs' write times (None for a name not there): the last run's log's index."""
        return self._library.olm_last_run_log(*self._write_times(write_times))

    def previous_run_log(self, write_times: list, last: int) -> int | None:
        found = self._library.olm_previous_run_log(*self._write_times(write_times), last)
        return None if found < 0 else found

    def log_tail_bytes(self, data: bytes, file_size: int) -> tuple:
        """(the tail's bytes that are text, whether they are UTF-8 throughout)."""
        utf8 = ctypes.c_int()
        text = self._bytes_answer(self._library.olm_log_tail_bytes, data, len(data), file_size, ctypes.byref(utf8))
        return text, bool(utf8.value)

    def log_tail_shown(self, text: str, cut: bool) -> str:
        return self._text_answer(self._library.olm_log_tail_shown, text, then=(int(cut),))

    def run_log_view(self, previous: bool, file_exists: bool, tail: str, written: tuple | None) -> tuple:
        """(the log area's title, what it shows); `written` is (year, month, day, hour, minute, second)."""
        when = (ctypes.c_int * 6)(*(written or (0,) * 6))
        answer = self._answer(self._library.olm_run_log_view, int(previous), int(file_exists), *_counted(tail),
                              int(written is not None), when)
        title, _, text = answer.partition("\n")
        return title, text

    # --- the locks of one installation ------------------------------------------------------

    def first_window_wait(self) -> tuple:
        """(seconds, step in seconds): how long a later start waits for a first that has not
        shown its window yet, and how often it asks."""
        step = ctypes.c_uint(0)
        total = self._library.olm_first_window_wait(ctypes.byref(step))
        return total / 1000, step.value / 1000

    def session_namespace(self) -> str:
        return self._answer(self._library.olm_session_namespace)

    def lock_place(self, folder: str) -> str:
        return self._text_answer(self._library.olm_lock_place, folder)

    def lock_name(self, lock: int, folder: str, identity: str | None) -> str:
        known = (None, 0) if identity is None else _counted(identity)
        return self._answer(self._library.olm_lock_name, lock, *_counted(folder), *known)

    # --- "Crear informe" ------------------------------------------------------------------------

    def report_text(self, parts: dict) -> str:
        """The report told from its parts (olm_rules.h names them): text as str, bytes as bytes."""
        report = self._library.olm_report_new()
        if not report:
            raise MemoryError("no memory for a report")
        try:
            for name, value in parts.items():
                # A part of several (the studio's files) is a list: each is set in turn.
                for one in value if isinstance(value, list) else [value]:
                    data = one if isinstance(one, bytes) else _utf8(one)
                    self._library.olm_report_set(report, *_counted(name), data, len(data))
            return self._answer(self._library.olm_report_text, report)
        finally:
            self._library.olm_report_free(report)

    def report_file_name(self, game: str, now: str) -> str:
        return self._text_answer(self._library.olm_report_file_name, game, now)

    def report_copy_names(self, first_name: str):
        """The names the report's file may take, the first one first, as many as the window tries."""
        copy = 1
        while name := self._text_answer(self._library.olm_report_copy_name, first_name, then=(copy,)):
            yield name
            copy += 1

    def game_folders(self, paths: list) -> list:
        """The game's own folders for the list's paths, relative to the game's ("" for it)."""
        return self._text_answer(self._library.olm_game_folders, "".join(f"{p}\n" for p in paths)).split("\n")[:-1]

    def leftover_files(self, paths: list, listing: list) -> list:
        """Of (folder, name, kind) entries of the game's own folders, the files no list names that
        are no run-time file, in order."""
        lines = "".join(f"{folder}\t{name}\t{kind}\n" for folder, name, kind in listing)
        return [line for line in self._text_answer(self._library.olm_leftover_files, "".join(f"{p}\n" for p in paths),
                                                    lines).split("\n") if line]

    def report_file_folders(self, report_files: str) -> list:
        """The folders to list for the files the release names, relative to the game's ("" for it)."""
        return self._text_answer(self._library.olm_report_file_folders, report_files).split("\n")[:-1]

    def report_files_chosen(self, report_files: str, listing: list) -> list:
        """Of (folder, name, kind) entries, kind "f", "d" or "l", the paths of the files the report
        carries, in order."""
        lines = "".join(f"{folder}\t{name}\t{kind}\n" for folder, name, kind in listing)
        return [line for line in self._text_answer(self._library.olm_report_files_chosen, report_files,
                                                    lines).split("\n") if line]

    def report_file_shown(self) -> int:
        return self._library.olm_report_file_shown()

    def report_saved_text(self, path: str, support_url: str, dump: str) -> str:
        return self._text_answer(self._library.olm_report_saved_text, path, support_url, dump)

    def last_run_dump(self, record: bytes) -> str:
        """The dump of the record's last run, relative to the game's folder ("crash\\….dmp"); "" for none."""
        return self._answer(self._library.olm_last_run_dump, record, len(record))

    def report_bytes(self, text: str) -> bytes:
        return self._bytes_answer(self._library.olm_report_bytes, *_counted(text))

    # --- how a game ended ---------------------------------------------------------------------

    def is_crash_code(self, code: int) -> bool:
        return bool(self._library.olm_is_crash_code(code & 0xFFFFFFFF))

    def is_start_crash_code(self, code: int) -> bool:
        return bool(self._library.olm_is_start_crash_code(code & 0xFFFFFFFF))

    def exit_code_line(self, code: int) -> str:
        return self._answer(self._library.olm_exit_code_line, code & 0xFFFFFFFF)

    def start_crash_line(self, code: int) -> str:
        return self._answer(self._library.olm_start_crash_line, code & 0xFFFFFFFF)

    def outcome_names_files(self, code: int, never_started: bool) -> bool:
        return bool(self._library.olm_outcome_names_files(code & 0xFFFFFFFF, int(never_started)))

    def game_outcome(self, code: int, never_started: bool, files: str, game: str, lacks: str = "") -> str:
        return self._answer(self._library.olm_game_outcome, code & 0xFFFFFFFF, int(never_started), *_counted(files),
                            *_counted(game), *_counted(lacks))

    def is_dll_start_failure(self, code: int) -> bool:
        return bool(self._library.olm_is_dll_start_failure(code & 0xFFFFFFFF))

    def what_windows_lacks(self, folder: str, path: str, system: str, system_wow: str, windows: str) -> tuple:
        """What the player's Windows lacks of what the game's engine needs, as one line, and whether
        an engine was there to look at; the rulebook asks for the files it looks at, and they are
        read here, as data."""
        folders = "\n".join((folder, path, system, system_wow, windows))
        found = ctypes.c_int(0)
        with _GameFiles() as files:
            line = self._answer(self._library.olm_what_windows_lacks, *_counted(folders), *files.callbacks,
                                ctypes.byref(found))
        return line, bool(found.value)

    def what_windows_lacks_and_offer(self, folder: str, path: str, system: str, system_wow: str,
                                     windows: str) -> tuple:
        """What what_windows_lacks says, in one walk with the prerequisite the game ships for it:
        the line, and the prerequisite's name, installer, arguments, the folder it runs in, and the
        words beside "Instalar ahora" and while it runs (None where the game ships nothing for it)."""
        folders = "\n".join((folder, path, system, system_wow, windows))
        with _GameFiles() as files:
            lines = self._answer(self._library.olm_what_windows_lacks_and_offer, *_counted(folders),
                                 *files.callbacks).split("\n")
        if len(lines) < 7:
            return lines[0], None
        return lines[0], dict(zip(("name", "installer", "arguments", "folder", "notice", "installing"), lines[1:7]))

    def prerequisite_ended(self, name: str, ended: int, code: int) -> tuple:
        """How a prerequisite's installer ended (`ended`: 0 with `code`, 1 declined, 2 not
        started), in the outcome line's words, and whether it failed."""
        failed = ctypes.c_int(0)
        words = self._answer(self._library.olm_prerequisite_ended, *_counted(name), int(ended), code & 0xFFFFFFFF,
                             ctypes.byref(failed))
        return words, bool(failed.value)


class _GameFiles:
    """The game's files as the rulebook asks for them, read here, as data: the two callbacks it
    takes, kept alive while it runs."""

    def __enter__(self):
        self.is_file = _IS_FILE(self._is_file)
        self.read = _READ(self._read)
        self.callbacks = (ctypes.cast(self.is_file, ctypes.c_void_p), ctypes.cast(self.read, ctypes.c_void_p), None)
        return self

    def __exit__(self, *_exc) -> None:
        self.callbacks = ()

    @staticmethod
    def _local(name, size) -> str:
        # The rulebook writes Windows' paths; off Windows (the window's tests) they are local
        # ones, whose last part is found in any letter case, as Windows finds it.
        text = ctypes.string_at(name, size).decode("utf-8", "replace")
        if os.sep == "\\":
            return text
        text = text.replace("\\", os.sep)
        if not os.path.exists(text):
            folder, last = os.path.split(text)
            try:
                text = os.path.join(folder, next(e for e in os.listdir(folder) if e.lower() == last.lower()))
            except (OSError, StopIteration):
                pass
        return text

    def _is_file(self, _context, name, size):
        return int(os.path.isfile(self._local(name, size)))

    def _read(self, _context, name, size, offset, count, buffer, got):
        try:
            with open(self._local(name, size), "rb") as file:
                file.seek(offset)
                data = file.read(count)
        except (OSError, ValueError):
            return 0
        ctypes.memmove(buffer, data, len(data))
        got[0] = len(data)
        return 1


# The callbacks olm_what_windows_lacks and olm_what_windows_lacks_and_offer read the game's files through.
_IS_FILE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)
_READ = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_uint64,
                         ctypes.c_size_t, ctypes.c_void_p, ctypes.POINTER(ctypes.c_size_t))


def _counted(text: str) -> tuple:
    encoded = _utf8(text)
    return encoded, len(encoded)


_loaded: Rulebook | None = None


def rulebook() -> Rulebook:
    """The library, loaded on first use; raises RulebookMissing where it cannot be."""
    global _loaded
    if _loaded is None:
        _loaded = Rulebook(library_path())
    return _loaded
