"""The list of the game's files and the checks against it in the Python window: its reads, its
hashing and its progress, and that what it reads and says is the rulebook's (whose rules the core's
unit tests hold)."""

import types
import sys
from pathlib import Path

import pytest

import olm_file_list

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "data"))
from file_lists import file_list, write_file_list  # noqa: E402

HEADER = ROOT / "src" / "engine" / "installation_check.h"


def lay_out(folder: Path, count: int = 60) -> list:
    names = [f"datos/f{i:02}.dat" for i in range(count)]
    for name in names:
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(b"datos")
    write_file_list(folder, names)
    return names


def test_each_entry_is_its_size_comment_and_its_checksum_line(tmp_path):
    (tmp_path / "mazmorra ñ").mkdir()
    (tmp_path / "mazmorra ñ" / "sala 1.dat").write_bytes(b"sala")
    listed = file_list(tmp_path, ["mazmorra ñ/sala 1.dat"]) + b"a" * 64 + b"  sin_talla.dat\n"
    read = olm_file_list.parse_file_list(listed)
    [entry] = read.files
    assert (entry.path, entry.size, len(entry.sha256)) == ("mazmorra ñ\\sala 1.dat", 4, 64)
    assert (read.not_game_files, read.cut, read.total_bytes) == (0, False, 4)


@pytest.mark.parametrize("missing, changed, words", [
    (0, 0, ""),
    (1, 0, "Falta o ha cambiado este archivo del juego:\ndatos\\f00.dat (no está)"),
    (0, 1, "Falta o ha cambiado este archivo del juego:\ndatos\\f00.dat (ha cambiado)"),
    (3, 2, "Faltan o han cambiado estos archivos del juego:\ndatos\\f00.dat (no está)\ndatos\\f01.dat (no está)\n"
           "datos\\f02.dat (no está)\ndatos\\f03.dat (ha cambiado)\ndatos\\f04.dat (ha cambiado)"),
    (50, 0, "Faltan o han cambiado estos archivos del juego:\ndatos\\f00.dat (no está)\ndatos\\f01.dat (no está)\n"
            "datos\\f02.dat (no está)\ndatos\\f03.dat (no está)\ndatos\\f04.dat (no está)\n… y 45 más."),
], ids=["nothing wrong", "one missing", "one changed", "five", "fifty"])
def test_the_quick_check_names_the_first_five_and_how_many_more(tmp_path, missing, changed, words):
    names = lay_out(tmp_path)
    for name in names[:missing]:
        (tmp_path / name).unlink()
    for name in names[missing:missing + changed]:
        (tmp_path / name).write_bytes(b"otros datos")
    get_files_back = ("Puede que un antivirus haya quitado archivos del juego o que una copia o una descarga se quedara "
                      "a medias. Para recuperarlos, vuelve a ejecutar el instalador del juego, o descomprime otra vez "
                      "su ZIP en esta carpeta: tus ajustes y tus partidas se conservan.")
    expected = words + "\n\n" + get_files_back if words else ""
    assert olm_file_list.installation_check_text(tmp_path) == expected


@pytest.mark.parametrize("workers", [1, 4])
def test_the_full_check_finds_a_file_changed_at_its_own_size_and_can_be_stopped(tmp_path, workers):
    names = lay_out(tmp_path, 3)
    listed = olm_file_list.read_file_list(tmp_path)
    assert olm_file_list.full_check(tmp_path, listed, workers=workers) == []
    (tmp_path / names[1]).write_bytes(b"DATOS")  # the same size: only the hash tells
    (tmp_path / names[2]).unlink()
    assert olm_file_list.quick_check(tmp_path, listed.files) == [olm_file_list.FileProblem("datos\\f02.dat", True)]
    seen, thread_ids = [], []
    assert olm_file_list.full_check(tmp_path, listed, seen.append, workers=workers, thread_ids=thread_ids) == [
        olm_file_list.FileProblem("datos\\f01.dat", False), olm_file_list.FileProblem("datos\\f02.dat", True)]
    # Told from several threads, the last word may come before another's: the furthest is the end.
    assert max(seen) == olm_file_list.Progress(3, 3, 15, 15)
    assert len(set(thread_ids)) == (3 if workers > 1 else 0), "a thread a file at most, none for one worker"
    assert olm_file_list.full_check_text(listed, [olm_file_list.FileProblem("datos\\f01.dat", False)]).startswith(
        "Falta o ha cambiado este archivo del juego:\ndatos\\f01.dat (ha cambiado)\n\n")
    with pytest.raises(olm_file_list.Cancelled):
        olm_file_list.full_check(tmp_path, listed, cancelled=lambda: True, workers=workers)
    assert olm_file_list.read_file_list(tmp_path / "ninguna") is None


def test_the_full_check_names_what_an_older_version_left_never_the_players_files(tmp_path):
    """The wiring: the game's own folders are listed here, the rulebook picks the leftovers, and
    the check's words name them; the twin without one names nothing."""
    names = lay_out(tmp_path, 2)
    listed = olm_file_list.read_file_list(tmp_path)
    (tmp_path / "olm.ini").write_text("fps_limit=30\n")
    (tmp_path / "user").mkdir()
    (tmp_path / "user" / "partida.sav").write_bytes(b"mi partida")
    (tmp_path / "crash").mkdir()
    (tmp_path / "crash" / "olm_engine 2027-01-03 10-42-07.dmp").write_bytes(b"MDMP")
    assert olm_file_list.full_check(tmp_path, listed) == []
    (tmp_path / "datos" / "nivel3.dat").write_bytes(b"nivel con formato antiguo")
    (tmp_path / "datos" / "viejo").mkdir()  # a folder: never a leftover file
    problems = olm_file_list.full_check(tmp_path, listed)
    assert problems == [olm_file_list.FileProblem("datos\\nivel3.dat", False, True)]
    text = olm_file_list.full_check_text(listed, problems)
    assert text.startswith(f"Los {len(names)} archivos del juego están bien.\n\nSobra este archivo, que no es de esta "
                           "versión del juego:\ndatos\\nivel3.dat (sobra)\n\n"), text
    # A failed start's quick check is no leftover's business.
    assert olm_file_list.quick_check(tmp_path, listed.files) == []


def test_a_tampered_list_is_never_read_outside_and_is_said_once(tmp_path, monkeypatch):
    lay_out(tmp_path, 1)
    opened = []
    real_stat = Path.stat
    monkeypatch.setattr(Path, "stat", lambda self, **kw: opened.append(str(self)) or real_stat(self, **kw))
    said = "La lista de archivos tiene 3 líneas que no son archivos del juego; no se han comprobado."
    for tampered in (False, True):
        if tampered:
            with open(tmp_path / "olm_files.sha256", "ab") as listed:
                for name in ("../fuera/secreto.txt", "D:x", "COM1"):
                    listed.write(f"# 1 {name}\n{'a' * 64}  {name}\n".encode())
        assert olm_file_list.installation_check_text(tmp_path) == (said if tampered else "")
        assert olm_file_list.installation_check_line(tmp_path) == (said if tampered else "")
        listed = olm_file_list.read_file_list(tmp_path)
        problems = olm_file_list.full_check(tmp_path, listed)
        assert olm_file_list.full_check_text(listed, problems) == \
            "Los 1 archivos del juego están bien." + ("\n\n" + said if tampered else "")
    assert not [p for p in opened if "fuera" in p or "COM1" in p or "D:x" in p]


LONGEST_FILE_LIST = 64 * 1024 * 1024


@pytest.mark.parametrize("over", [False, True])
def test_a_list_over_the_limit_is_said_not_silently_cut(tmp_path, over):
    lay_out(tmp_path, 2)
    data = (tmp_path / "olm_files.sha256").read_bytes()
    last = data.index(b"# 5 datos/f01.dat")
    # Comments up to the limit, then the last entry; over it, one byte more cuts that entry off.
    padding = LONGEST_FILE_LIST - len(data) - 2
    padded = data[:last] + b"#" + b" " * padding + b"\n" + data[last:] + (b"\n" if over else b"")
    (tmp_path / "olm_files.sha256").write_bytes(padded)
    listed = olm_file_list.read_file_list(tmp_path)
    assert listed.cut == over
    assert len(listed.files) == 2, "the last whole line is still read"
    assert olm_file_list.file_list_note(listed) == (
        "La lista de archivos es más larga de lo que se lee (64 MB): solo se han comprobado los archivos de su "
        "principio." if over else "")


class StandInThreadCalls:
    """Stands in for kernel32 to the cancel of a blocked read: OpenThread refuses any access but
    THREAD_TERMINATE, which CancelSynchronousIo needs; what is asked is recorded."""

    def __init__(self):
        self.calls = []
        self.OpenThread = lambda access, inherit, thread: self.calls.append(("open", access, inherit, thread)) or (
            0x70 if access == 0x0001 else 0)  # noqa: N815 - Windows' names
        self.CancelSynchronousIo = lambda handle: self.calls.append(("cancel", handle)) or 1  # noqa: N815
        self.CloseHandle = lambda handle: self.calls.append(("close", handle)) or 1  # noqa: N815


class StandInVolumeCalls:
    """Stands in for kernel32 to the question of a folder's disk: the volume of every folder is
    Volume{1}; its driver says `penalty`, or nothing where it is None. What is asked is recorded."""

    def __init__(self, penalty):
        self.calls = []

        def volume_path(path, buffer, size):
            buffer.value = "D:\\"
            return 1

        def volume_name(mount_point, buffer, size):
            buffer.value = "\\\\?\\Volume{1}\\"
            return 1

        def io_control(handle, code, query, query_size, answer, answer_size, got, overlapped):
            self.calls.append(("ask", handle, code, tuple(query)[:2]))
            if penalty is None:
                return 0
            answer[8] = int(penalty)
            got._obj.value = 12
            return 1

        self.GetVolumePathNameW = volume_path  # noqa: N815 - Windows' names
        self.GetVolumeNameForVolumeMountPointW = volume_name  # noqa: N815
        self.CreateFileW = lambda name, access, *rest: self.calls.append(("open", name, access)) or 0x44  # noqa: N815
        self.DeviceIoControl = io_control  # noqa: N815
        self.CloseHandle = lambda handle: self.calls.append(("close", handle)) or 1  # noqa: N815


@pytest.mark.parametrize("penalty, seeks, workers", [(True, 1, 1), (False, 2, 4), (None, 0, 1)])
def test_a_check_reads_several_files_at_once_only_where_windows_says_the_disk_has_no_seek_penalty(
        monkeypatch, penalty, seeks, workers):
    import ctypes

    import olm_check_run

    kernel32 = StandInVolumeCalls(penalty)
    monkeypatch.setattr(olm_check_run, "os", types.SimpleNamespace(name="nt", cpu_count=lambda: 8))
    monkeypatch.setattr(ctypes, "WinDLL", lambda name, use_last_error=False: kernel32, raising=False)
    assert olm_check_run.disk_seeks(Path("D:\\Juegos\\Velmora")) == seeks
    # The volume itself, without its last backslash, opened for no access at all: no administrator needed.
    assert kernel32.calls == [("open", "\\\\?\\Volume{1}", 0), ("ask", 0x44, 0x2D1400, (7, 0)), ("close", 0x44)]
    assert olm_check_run.check_workers(Path("D:\\Juegos\\Velmora")) == workers


def test_a_stop_cancels_the_read_the_checks_thread_waits_in_on_windows(monkeypatch):
    import ctypes

    import olm_check_run

    kernel32 = StandInThreadCalls()
    monkeypatch.setattr(olm_check_run, "os", types.SimpleNamespace(name="nt"))
    monkeypatch.setattr(ctypes, "WinDLL", lambda name, use_last_error=False: kernel32, raising=False)
    olm_check_run.cancel_blocked_read(4242)
    assert kernel32.calls == [("open", 0x0001, False, 4242), ("cancel", 0x70), ("close", 0x70)]
    # The twin: a thread that has not started yet has nothing to cancel.
    kernel32.calls.clear()
    olm_check_run.cancel_blocked_read(None)
    assert kernel32.calls == []


def test_a_full_checks_progress_never_shows_more_bytes_than_its_total(tmp_path):
    lay_out(tmp_path, 2)
    (tmp_path / "datos" / "f00.dat").write_bytes(b"a" * (3 * 1024 * 1024))  # grown well past its 5 bytes
    seen = []
    listed = olm_file_list.read_file_list(tmp_path)
    assert len(olm_file_list.full_check(tmp_path, listed, seen.append)) == 1
    assert len(seen) > 3
    assert all(p.bytes_done <= p.bytes_total == 10 for p in seen)
    assert seen[-1].bytes_done == 10
