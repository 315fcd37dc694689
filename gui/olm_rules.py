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

INTERFACE_VERSION = 1
LIBRARY_NAME = "olm_rules.dll" if os.name == "nt" else "libolm_rules.so"
# Where the library is taken from when it is not beside the scripts: the window's tests on Linux.
LIBRARY_VARIABLE = "VELMORA_RULES_LIBRARY"

_ANSWER = (ctypes.c_void_p, [ctypes.POINTER(ctypes.c_size_t)])
_BYTES = [ctypes.c_char_p, ctypes.c_size_t]
_SIGNATURES = {
    "olm_rules_version": (ctypes.c_int, []),
    "olm_free": (None, [ctypes.c_void_p]),
    "olm_words": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_file_list_bytes_to_read": (ctypes.c_size_t, []),
    "olm_is_game_file_path": (ctypes.c_int, _BYTES),
    "olm_file_list": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_file_list_note": (ctypes.c_void_p, [ctypes.c_uint64, ctypes.c_int] + _ANSWER[1]),
    "olm_quick_check_words": (ctypes.c_void_p, _BYTES + [ctypes.c_uint64, ctypes.c_int, ctypes.c_int] + _ANSWER[1]),
    "olm_file_problems_text": (ctypes.c_void_p, _BYTES + _ANSWER[1]),
    "olm_full_check_text": (ctypes.c_void_p, [ctypes.c_uint64, ctypes.c_uint64, ctypes.c_int] + _BYTES + _ANSWER[1]),
    "olm_without_player_names": (ctypes.c_void_p, _BYTES + _BYTES + _ANSWER[1]),
}


class RulebookMissing(Exception):
    """The library could not be used; the text says why, for the error log."""


def library_path(folder: Path | None = None) -> Path:
    """The library beside the scripts, or the one the variable names where it names one."""
    named = os.environ.get(LIBRARY_VARIABLE)
    if named:
        return Path(named)
    return (folder or Path(__file__).resolve().parent) / LIBRARY_NAME


class Rulebook:
    def __init__(self, path: Path):
        if not path.is_file():
            raise RulebookMissing(f"{path} no está")
        if os.name == "nt" and sys.maxsize <= 2 ** 32:
            raise RulebookMissing(f"{path} es de 64 bits y este Python es de 32 ({sys.executable})")
        try:
            library = ctypes.CDLL(str(path))
        except OSError as error:
            raise RulebookMissing(f"{path} no se pudo cargar: {error}") from error
        try:
            for name, (result, arguments) in _SIGNATURES.items():
                function = getattr(library, name)
                function.restype, function.argtypes = result, arguments
        except AttributeError as error:
            raise RulebookMissing(f"{path} no es de esta versión: {error}") from error
        version = library.olm_rules_version()
        if version != INTERFACE_VERSION:
            raise RulebookMissing(f"{path} es de la versión {version} de la interfaz, y esta ventana es de la "
                                  f"{INTERFACE_VERSION}")
        self._library = library

    def _answer(self, function, *arguments) -> str:
        size = ctypes.c_size_t()
        pointer = function(*arguments, ctypes.byref(size))
        try:
            return ctypes.string_at(pointer, size.value).decode("utf-8")
        finally:
            self._library.olm_free(pointer)

    def words(self, name: str) -> str:
        encoded = name.encode("utf-8")
        return self._answer(self._library.olm_words, encoded, len(encoded))

    def file_list_bytes_to_read(self) -> int:
        return self._library.olm_file_list_bytes_to_read()

    def is_game_file_path(self, path: str) -> bool:
        encoded = path.encode("utf-8", errors="surrogatepass")
        return bool(self._library.olm_is_game_file_path(encoded, len(encoded)))

    def file_list(self, data: bytes) -> str:
        return self._answer(self._library.olm_file_list, data, len(data))

    def file_list_note(self, not_game_files: int, cut: bool) -> str:
        return self._answer(self._library.olm_file_list_note, not_game_files, int(cut))

    def quick_check_words(self, problems: str, not_game_files: int, cut: bool, as_line: bool) -> str:
        encoded = problems.encode("utf-8")
        return self._answer(self._library.olm_quick_check_words, encoded, len(encoded), not_game_files, int(cut),
                            int(as_line))

    def file_problems_text(self, problems: str) -> str:
        encoded = problems.encode("utf-8")
        return self._answer(self._library.olm_file_problems_text, encoded, len(encoded))

    def full_check_text(self, files_listed: int, not_game_files: int, cut: bool, problems: str) -> str:
        encoded = problems.encode("utf-8")
        return self._answer(self._library.olm_full_check_text, files_listed, not_game_files, int(cut), encoded,
                            len(encoded))

    def without_player_names(self, text: str, names: str) -> str:
        encoded, encoded_names = text.encode("utf-8", errors="replace"), names.encode("utf-8", errors="replace")
        return self._answer(self._library.olm_without_player_names, encoded, len(encoded), encoded_names,
                            len(encoded_names))


_loaded: Rulebook | None = None


def rulebook() -> Rulebook:
    """The library, loaded on first use; raises RulebookMissing where it cannot be."""
    global _loaded
    if _loaded is None:
        _loaded = Rulebook(library_path())
    return _loaded
