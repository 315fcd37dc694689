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
# What the checks say of lines that name no file of the game's folder, and of a list longer than
# they read: neither is ever passed over without a word.
NOT_GAME_FILES_TEXT = "La lista de archivos tiene %N líneas que no son archivos del juego; no se han comprobado."
ONE_NOT_GAME_FILE_TEXT = "La lista de archivos tiene 1 línea que no es un archivo del juego; no se ha comprobado."
LIST_CUT_TEXT = ("La lista de archivos es más larga de lo que se lee (64 MB): solo se han comprobado los archivos de "
                 "su principio.")
FILES_NAMED = 5
# How much of a list the readers take: more than any game ships.
LONGEST_FILE_LIST = 64 * 1024 * 1024
# The largest size a file can have: sizes are signed 64-bit numbers to Windows and every runtime.
LARGEST_FILE_SIZE = 2 ** 63 - 1
# On the list's bytes, so that only ASCII digits make a size and a path is compared as written.
_SIZE_COMMENT = re.compile(rb"# ([0-9]{1,19}) (.+)")
_CHECKSUM_LINE = re.compile(rb"([0-9a-f]{64})  (.+)")
_REFUSED_CHARACTERS = re.compile(r'[\x00-\x1f<>:"|?*]')
_DEVICE = re.compile(r"(CON|PRN|AUX|NUL|COM[1-9\u00b9\u00b2\u00b3]|LPT[1-9\u00b9\u00b2\u00b3]) *", re.ASCII)
# How much of a file one read takes while hashing: a cancel or a progress step never waits longer.
_CHUNK = 1024 * 1024


class ListedFile(NamedTuple):
    path: str  # relative, with backslashes, as the player sees it on Windows
    size: int
    sha256: str


class FileList(NamedTuple):
    files: list
    # Entries whose path reaches outside the game's folder or names what no file can be (a device,
    # an absolute or drive-relative path, "..", a control character), or whose size no file has:
    # a list someone changed. Counted, never read.
    not_game_files: int = 0
    cut: bool = False  # longer than LONGEST_FILE_LIST: only its beginning was read


class FileProblem(NamedTuple):
    path: str
    missing: bool  # else there, but not the same


def is_game_file_path(path: str) -> bool:
    """Whether a listed path names a file inside the game's folder that Windows can hold: relative,
    parts neither empty, "." nor "..", none ending in a dot or a space or naming a device (CON,
    PRN, AUX, NUL, COM1-9, LPT1-9, with any extension, any case), and no control character or
    character Windows refuses in a name (":" also makes a drive-relative path)."""
    if not path or _REFUSED_CHARACTERS.search(path):
        return False
    for part in re.split(r"[\\/]", path):
        if part in ("", ".", "..") or part[-1] in ". " or _DEVICE.fullmatch(part.split(".", 1)[0].upper()):
            return False
    return True


def parse_file_list(data: bytes) -> FileList:
    """The entries of a list: each checksum line after the size comment that names its path. Lines
    end at "\\n", with one "\\r" before it dropped."""
    files, refused, sized = [], 0, None
    for line in data.split(b"\n"):
        if line.endswith(b"\r"):
            line = line[:-1]
        comment = _SIZE_COMMENT.fullmatch(line)
        if comment:
            sized = comment
            continue
        checksum = _CHECKSUM_LINE.fullmatch(line)
        if checksum and sized and checksum.group(2) == sized.group(2):
            path = sized.group(2).decode("utf-8", errors="replace").replace("/", "\\")
            size = int(sized.group(1))
            if size > LARGEST_FILE_SIZE or not is_game_file_path(path):
                refused += 1
            else:
                files.append(ListedFile(path, size, checksum.group(1).decode("ascii")))
        sized = None
    return FileList(files, refused)


def read_file_list(folder: Path) -> FileList | None:
    """The folder's list, its first LONGEST_FILE_LIST bytes; None where it has none (an
    installation from before the list)."""
    try:
        with open(folder / FILE_LIST_NAME, "rb") as stream:
            data = stream.read(LONGEST_FILE_LIST + 1)
    except OSError:
        return None
    if len(data) <= LONGEST_FILE_LIST:
        return parse_file_list(data)
    # Whole lines only: a line the limit cuts in two is not read at all.
    data = data[:LONGEST_FILE_LIST]
    return parse_file_list(data[:data.rfind(b"\n") + 1])._replace(cut=True)


def file_list_note(listed: FileList) -> str:
    """What the list held besides the game's files, in the player's words; empty when nothing."""
    notes = []
    if listed.not_game_files == 1:
        notes.append(ONE_NOT_GAME_FILE_TEXT)
    elif listed.not_game_files:
        notes.append(NOT_GAME_FILES_TEXT.replace("%N", str(listed.not_game_files)))
    if listed.cut:
        notes.append(LIST_CUT_TEXT)
    return "\n".join(notes)


def total_bytes(files: list) -> int:
    """The listed sizes together, as far as a 64-bit count goes (as Velmora's own window counts)."""
    return min(sum(f.size for f in files), 2 ** 64 - 1)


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


def _with_note(text: str, note: str, between: str) -> str:
    return text + between + note if text and note else text + note


def installation_check_line(folder: Path) -> str:
    """The quick check of a game that could not start, as one sentence for the outcome line."""
    listed = read_file_list(folder)
    if listed is None:
        return ""
    return _with_note(problems_line(quick_check(folder, listed.files)), file_list_note(listed), " ")


def installation_check_text(folder: Path) -> str:
    """The quick check of a game that could not start: empty without a list, or with every file
    whole and nothing else in the list."""
    listed = read_file_list(folder)
    if listed is None:
        return ""
    return _with_note(problems_text(quick_check(folder, listed.files)), file_list_note(listed), "\n\n")


def full_check_text(listed: FileList, problems: list) -> str:
    """What the window says when the check ends: every file well, or the problems and what to do,
    and what the list held besides the game's files."""
    text = problems_text(problems) if problems else ALL_FILES_WELL_TEXT.replace("%N", str(len(listed.files)))
    return _with_note(text, file_list_note(listed), "\n\n")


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
    total = total_bytes(files)
    done_bytes = 0
    for index, listed in enumerate(files):
        digest = hashlib.sha256()
        # What the files before this one count: their listed sizes; a file grown beyond its size
        # counts only that far.
        before, read = done_bytes, 0
        try:
            with open(_on_disk(folder, listed), "rb") as stream:
                while True:
                    if cancelled():
                        raise Cancelled()
                    piece = stream.read(_CHUNK)
                    if not piece:
                        break
                    digest.update(piece)
                    read += len(piece)
                    done_bytes = min(before + min(read, listed.size), total)
                    progress(Progress(index, len(files), done_bytes, total))
        except OSError:
            problems.append(FileProblem(listed.path, True))
        else:
            if digest.hexdigest() != listed.sha256:
                problems.append(FileProblem(listed.path, False))
        done_bytes = min(before + listed.size, total)
        progress(Progress(index + 1, len(files), min(done_bytes, total), total))
    return problems
