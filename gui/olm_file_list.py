"""The list of the game's files every package carries (olm_files.sha256), and the checks of the
installation against it: the quick one by presence and size, for a game that could not start, and
the full one that hashes every file ("Comprobar archivos"). This module reads the files and hashes
them (hashlib); how the list reads, which entries are the game's files and every word said of them
are the rulebook's (olm_rules)."""

from __future__ import annotations

from pathlib import Path
from typing import Callable, NamedTuple

from olm_rules import rulebook

FILE_LIST_NAME = "olm_files.sha256"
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
    cut: bool = False  # longer than the rulebook reads: only its beginning was read
    total_bytes: int = 0  # the listed sizes together, as far as a 64-bit count goes


class FileProblem(NamedTuple):
    path: str
    missing: bool  # else there, but not the same
    leftover: bool = False  # no list names it, in a folder of the game's: left by another version


def no_file_list_text() -> str:
    """What "Comprobar archivos" says where the installation has no list."""
    return rulebook().words("NoFileListText")


def parse_file_list(data: bytes) -> FileList:
    """The list from the first bytes read of it (at most the rulebook's count): the game's files,
    the entries that are not, and whether it goes on past what is read."""
    header, *lines = rulebook().file_list(data).split("\n")
    not_game_files, cut, total = header.split(" ")
    files = []
    for line in lines:
        if line:
            sha256, size, path = line.split(" ", 2)
            files.append(ListedFile(path, int(size), sha256))
    return FileList(files, int(not_game_files), cut == "1", int(total))


def read_file_list_bytes(folder: Path) -> bytes | None:
    """As much of the folder's list as the rulebook reads; None where it has none (an
    installation from before the list)."""
    try:
        with open(folder / FILE_LIST_NAME, "rb") as stream:
            return stream.read(rulebook().file_list_bytes_to_read())
    except OSError:
        return None


def read_file_list(folder: Path) -> FileList | None:
    """The folder's list; None where it has none."""
    data = read_file_list_bytes(folder)
    return None if data is None else parse_file_list(data)


def file_list_note(listed: FileList) -> str:
    """What the list held besides the game's files, in the player's words; empty when nothing."""
    return rulebook().file_list_note(listed.not_game_files, listed.cut)


def _on_disk(folder: Path, listed: ListedFile) -> Path:
    return folder.joinpath(*listed.path.split("\\"))


def folder_listing(path: Path) -> list:
    """A folder's entries as (name, kind): "l" for a link (a junction, a symbolic link), "d" for a
    folder, "f" for a file; nothing where it cannot be listed."""
    import os

    try:
        entries = list(os.scandir(path))
    except OSError:
        return []
    listed = []
    for entry in entries:
        try:
            link = entry.is_symlink() or (hasattr(entry, "is_junction") and entry.is_junction())
            kind = "l" if link else "d" if entry.is_dir(follow_symlinks=False) else "f"
        except OSError:
            continue
        listed.append((entry.name, kind))
    return listed


def game_folders_listing(folder: Path, relatives: list) -> list:
    """Each of the game's folders named relative to it ("" for its own) as (folder, name, kind)
    entries, as the rulebook reads them."""
    listing = []
    for relative in relatives:
        place = folder.joinpath(*relative.split("\\")) if relative else folder
        listing += [(relative, name, kind) for name, kind in folder_listing(place)]
    return listing


def leftover_files(folder: Path, files: list) -> list:
    """The files no list names in the game's own folders, that are not the player's or the
    program's: what an older version left."""
    paths = [listed.path for listed in files]
    listing = game_folders_listing(folder, rulebook().game_folders(paths))
    return [FileProblem(path, False, True) for path in rulebook().leftover_files(paths, listing)]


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


def problem_lines(problems: list) -> str:
    return "".join(f"{'S' if p.leftover else 'M' if p.missing else 'C'} {p.path}\n" for p in problems)


def _quick_check_words(folder: Path, as_line: bool) -> str:
    listed = read_file_list(folder)
    if listed is None:
        return ""
    return rulebook().quick_check_words(problem_lines(quick_check(folder, listed.files)), listed.not_game_files,
                                        listed.cut, as_line)


def installation_check_line(folder: Path) -> str:
    """The quick check of a game that could not start, as one sentence for the outcome line."""
    return _quick_check_words(folder, as_line=True)


def installation_check_text(folder: Path) -> str:
    """The quick check of a game that could not start: empty without a list, or with every file
    whole and nothing else in the list."""
    return _quick_check_words(folder, as_line=False)


def full_check_text(listed: FileList, problems: list) -> str:
    """What the window says when the check ends: every file well, or the problems and what to do,
    and what the list held besides the game's files."""
    return rulebook().full_check_text(len(listed.files), listed.not_game_files, listed.cut, problem_lines(problems))


class Progress(NamedTuple):
    files_done: int
    files_total: int
    bytes_done: int
    bytes_total: int


class Cancelled(Exception):
    """The player stopped the check."""


def full_check(folder: Path, listed: FileList, progress: Callable[[Progress], None] = lambda p: None,
               cancelled: Callable[[], bool] = lambda: False, workers: int = 1,
               thread_ids: list | None = None) -> list:
    """Hashes every listed file (hashlib's SHA-256), `workers` files at once on threads of their own
    (one: on this thread), telling `progress` after each piece read, from whichever thread read it;
    raises Cancelled as soon as `cancelled` says so. Which file is read next, how far the check has
    come and what it found are the rulebook's ledger's. Each thread it starts puts its id into
    `thread_ids`, for a stop to cancel the read it waits in. The files missing or not the same."""
    import hashlib  # loaded when a check runs: the window's first paint never needs it

    files = listed.files
    ledger = rulebook().check_ledger([entry.size for entry in files])
    stopped, failures = [], []

    def check_in_turn() -> None:
        buffer = bytearray(_CHUNK)
        view = memoryview(buffer)
        while (index := ledger.take()) is not None:
            entry, digest, read = files[index], hashlib.sha256(), 0
            try:
                with open(_on_disk(folder, entry), "rb", buffering=0) as stream:
                    while True:
                        if cancelled():
                            stopped.append(True)
                            ledger.stop()
                            return
                        got = stream.readinto(buffer)
                        if not got:
                            break
                        digest.update(view[:got])
                        ledger.advance(index, read, read + got)
                        read += got
                        progress(Progress(*ledger.progress()))
            except OSError:
                found = ledger.MISSING
            else:
                found = ledger.SAME if digest.hexdigest() == entry.sha256 else ledger.CHANGED
            ledger.finish(index, read, found)
            progress(Progress(*ledger.progress()))

    def worker(started: bool = False) -> None:
        if started and thread_ids is not None:
            import threading
            thread_ids.append(threading.get_native_id())
        try:
            check_in_turn()
        except BaseException as error:  # noqa: BLE001 - told on the caller's thread
            failures.append(error)
            ledger.stop()

    count = max(1, min(workers, len(files)))
    if count == 1:
        worker()
    else:
        import threading
        threads = [threading.Thread(target=worker, args=(True,), daemon=True) for _ in range(count)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    if failures:
        raise failures[0]
    if stopped:
        raise Cancelled()
    problems = [FileProblem(files[index].path, missing) for index, missing in ledger.problems()]
    return problems + leftover_files(folder, files)
