"""The list of the game's files every package carries (olm_files.sha256), and the checks of the
installation against it: the quick one by presence and size, for a game that could not start, and
the full one that hashes every file ("Comprobar archivos"). The same rules and words as Velmora.exe
(src/engine/installation_check.cpp). Standard library only."""

from __future__ import annotations

import hashlib
import re
from pathlib import Path
from typing import Callable, NamedTuple

FILE_LIST_NAME = "olm_files.sha256"
ONE_FILE_PROBLEM_TEXT = "Falta o ha cambiado este archivo del juego:"
FILE_PROBLEMS_TEXT = "Faltan o han cambiado estos archivos del juego:"
MISSING_FILE_TEXT = "(no está)"
CHANGED_FILE_TEXT = "(ha cambiado)"
MORE_FILES_TEXT = "… y %N más."
GET_FILES_BACK_TEXT = ("Puede que un antivirus haya quitado archivos del juego o que una copia o una descarga se quedara a medias. "
                       "Para recuperarlos, vuelve a ejecutar el instalador del juego, o descomprime otra vez su ZIP en "
                       "esta carpeta: tus ajustes y tus partidas se conservan.")
# The same in one sentence, for the outcome line, which has room for no list.
ONE_MISSING_FILE_TEXT = "Falta"
ONE_CHANGED_FILE_TEXT = "Ha cambiado"
SOME_FILES_TEXT = "Faltan o han cambiado"
AND_MORE_FILES_TEXT = "y %N archivos más"
GET_FILES_BACK_LINE_TEXT = ("puede que un antivirus haya quitado archivos del juego; vuelve a ejecutar el instalador del juego o "
                            "descomprime otra vez su ZIP en esta carpeta.")
# What "Comprobar archivos" ends with, besides the problems' words.
ALL_FILES_WELL_TEXT = "Los %N archivos del juego están bien."
NO_FILE_LIST_TEXT = ("No se puede comprobar: esta instalación no tiene la lista de sus archivos (es de una versión "
                     "anterior del juego).")
NO_HASHING_TEXT = "No se puede comprobar: Windows no ha dejado calcular las sumas de los archivos."
FILES_NAMED = 5
_SIZE_COMMENT = re.compile(r"# (\d{1,19}) (.+)")
_CHECKSUM_LINE = re.compile(r"([0-9a-f]{64})  (.+)")
# How much of a file one read takes while hashing: a cancel or a progress step never waits longer.
_CHUNK = 1024 * 1024


class ListedFile(NamedTuple):
    path: str  # relative, with backslashes, as the player sees it on Windows
    size: int
    sha256: str


class FileProblem(NamedTuple):
    path: str
    missing: bool  # else there, but not the same


def parse_file_list(data: bytes) -> list:
    """The entries of a list: each checksum line after the size comment that names its path."""
    files, sized = [], None
    for raw in data.split(b"\n"):
        line = raw.rstrip(b"\r").decode("utf-8", errors="replace")
        comment = _SIZE_COMMENT.fullmatch(line)
        if comment:
            sized = comment
            continue
        checksum = _CHECKSUM_LINE.fullmatch(line)
        if checksum and sized and checksum.group(2) == sized.group(2):
            files.append(ListedFile(sized.group(2).replace("/", "\\"), int(sized.group(1)), checksum.group(1)))
        sized = None
    return files


def read_file_list(folder: Path) -> list | None:
    """The folder's list, or None where it has none (an installation from before the list)."""
    try:
        return parse_file_list((folder / FILE_LIST_NAME).read_bytes())
    except OSError:
        return None


def _on_disk(folder: Path, listed: ListedFile) -> Path:
    return folder.joinpath(*listed.path.split("\\"))


def quick_check(folder: Path, files: list) -> list:
    """By presence and size only: no file is read."""
    problems = []
    for listed in files:
        try:
            size = _on_disk(folder, listed).stat().st_size
        except OSError:
            problems.append(FileProblem(listed.path, True))
            continue
        if size != listed.size:
            problems.append(FileProblem(listed.path, False))
    return problems


def problems_text(problems: list) -> str:
    """The words for the problems: the first FILES_NAMED files, how many more, and what to do."""
    if not problems:
        return ""
    lines = [ONE_FILE_PROBLEM_TEXT if len(problems) == 1 else FILE_PROBLEMS_TEXT]
    lines += [f"{p.path} {MISSING_FILE_TEXT if p.missing else CHANGED_FILE_TEXT}" for p in problems[:FILES_NAMED]]
    if len(problems) > FILES_NAMED:
        lines.append(MORE_FILES_TEXT.replace("%N", str(len(problems) - FILES_NAMED)))
    return "\n".join(lines) + "\n\n" + GET_FILES_BACK_TEXT


def problems_line(problems: list) -> str:
    """The same as one sentence: the first file, how many more, and what to do."""
    if not problems:
        return ""
    if len(problems) == 1:
        first = f"{ONE_MISSING_FILE_TEXT if problems[0].missing else ONE_CHANGED_FILE_TEXT} {problems[0].path}"
    else:
        first = f"{SOME_FILES_TEXT} {problems[0].path} {AND_MORE_FILES_TEXT.replace('%N', str(len(problems) - 1))}"
    return f"{first}: {GET_FILES_BACK_LINE_TEXT}"


def installation_check_line(folder: Path) -> str:
    """The quick check of a game that could not start, as one sentence for the outcome line."""
    files = read_file_list(folder)
    return problems_line(quick_check(folder, files)) if files else ""


def installation_check_text(folder: Path) -> str:
    """The quick check of a game that could not start: empty without a list or with every file whole."""
    files = read_file_list(folder)
    return problems_text(quick_check(folder, files)) if files else ""


def full_check_text(files_checked: int, problems: list) -> str:
    """What the window says when the check ends: every file well, or the problems and what to do."""
    return problems_text(problems) if problems else ALL_FILES_WELL_TEXT.replace("%N", str(files_checked))


class Progress(NamedTuple):
    files_done: int
    files_total: int
    bytes_done: int
    bytes_total: int


class Cancelled(Exception):
    """The player stopped the check."""


def full_check(folder: Path, files: list, progress: Callable[[Progress], None] = lambda p: None,
               cancelled: Callable[[], bool] = lambda: False) -> list:
    """Hashes every listed file (hashlib's SHA-256), telling `progress` after each piece read; raises
    Cancelled as soon as `cancelled` says so. The files missing or not the same."""
    problems = []
    total = sum(f.size for f in files)
    done_bytes = 0
    for index, listed in enumerate(files):
        digest = hashlib.sha256()
        try:
            with open(_on_disk(folder, listed), "rb") as stream:
                while True:
                    if cancelled():
                        raise Cancelled()
                    piece = stream.read(_CHUNK)
                    if not piece:
                        break
                    digest.update(piece)
                    done_bytes += len(piece)
                    progress(Progress(index, len(files), min(done_bytes, total), total))
        except OSError:
            problems.append(FileProblem(listed.path, True))
        else:
            if digest.hexdigest() != listed.sha256:
                problems.append(FileProblem(listed.path, False))
        progress(Progress(index + 1, len(files), min(done_bytes, total), total))
    return problems
