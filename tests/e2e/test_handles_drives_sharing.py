"""What differs on a real Windows but Wine can show: which handles reach the engine, an
installation at the root of a drive, and a settings file another program holds open."""

import os
import shutil
import threading
from pathlib import Path

import pytest

from boxes import LAUNCHER_BOX
from wine_session import Installation, environment_of, lookup, wait_for_file


def test_a_handle_the_caller_left_inheritable_never_reaches_the_engine(make_install):
    install = make_install()
    install.add_probe("bin/olm_engine.exe")
    result = install.run("--play", leak_event=True)
    assert result.exit_code == 0 and result.message_boxes == []
    [record] = install.records("bin/olm_engine.exe")
    assert record["leakedHandleReset"] is False
    assert result.leaked_event == "kept"
    # Yet the log and the standard input do.
    assert record["stdout"] is not None and record["stdout"] == record["stderr"]


def test_the_twin_the_same_caller_starting_the_engine_directly_hands_the_handle_over(make_install, wine):
    install = make_install()
    engine = install.add_probe("bin/olm_engine.exe")
    result = wine.run(engine, leak_event=True, trace=False)
    assert result.exit_code == 0
    [record] = install.records("bin/olm_engine.exe")
    assert record["leakedHandleReset"] is True
    assert result.leaked_event == "reset"


def test_the_standard_input_still_reaches_the_engine_beside_the_log(make_install, tmp_path):
    install = make_install()
    install.add_probe("bin/olm_engine.exe")
    given = tmp_path / "input.txt"
    given.write_bytes(b"una linea\r\n")
    result = install.run("--play", stdin=given, leak_event=True)
    assert result.exit_code == 0
    [record] = install.records("bin/olm_engine.exe")
    assert record["stdinLine"] == "una linea"
    assert record["leakedHandleReset"] is False


@pytest.mark.parametrize("shortcut", [None, "C:\\users\\Public\\Desktop\\Velmora - Jugar.lnk"],
                         ids=["from a console or script", "from the shortcut"])
@pytest.mark.parametrize("log", [True, False], ids=["with a log", "no log could be made"])
def test_an_engine_that_reads_its_input_to_the_end_finishes_when_there_is_none_to_pass_on(make_install, shortcut,
                                                                                           log):
    install = make_install()
    engine = install.add_probe("bin/olm_engine.exe")
    Path(str(engine) + ".readall").write_text("1")
    if not log:
        (install.folder / "game_last_run.log").mkdir()
        for number in range(2, 10):
            (install.folder / f"game_last_run-{number}.log").mkdir()
    result = install.run("--play", no_stdin=True, shortcut=shortcut, trace=False)
    assert result.exit_code == 0
    [record] = install.records("bin/olm_engine.exe")
    # The NUL device: a character device whose read ends at once, with nothing in it.
    assert (record["stdinSet"], record["stdinType"], record["stdinBytes"]) == (True, 2, 0)
    assert (record["stdout"] is not None) == log


def test_the_twin_the_callers_own_input_is_read_to_its_end(make_install, tmp_path):
    install = make_install()
    engine = install.add_probe("bin/olm_engine.exe")
    Path(str(engine) + ".readall").write_text("1")
    given = tmp_path / "input.txt"
    given.write_bytes(b"tres\r\n")
    assert install.run("--play", stdin=given, trace=False).exit_code == 0
    [record] = install.records("bin/olm_engine.exe")
    assert (record["stdinType"], record["stdinBytes"]) == (1, 6)


@pytest.fixture
def drive(wine):
    """A drive letter of the prefix mapped onto a fresh folder: (letter, folder)."""
    dosdevices = wine.prefix / "dosdevices"
    letter = next(c for c in "xwvuts" if not os.path.lexists(dosdevices / f"{c}:"))
    folder = wine.work / f"drive-{letter}"
    folder.mkdir()
    (dosdevices / f"{letter}:").symlink_to(folder)
    try:
        yield letter.upper(), folder
    finally:
        (dosdevices / f"{letter}:").unlink()
        shutil.rmtree(folder, ignore_errors=True)


def root_install(wine, folder: Path) -> Installation:
    """An installation at the drive's root; the folder exists already."""
    folder.rmdir()
    return Installation(wine, folder)


def test_at_a_drive_root_the_engine_starts_in_the_root_not_where_the_caller_was(wine, drive):
    letter, folder = drive
    install = root_install(wine, folder)
    install.add_probe("bin/olm_engine.exe")
    (folder / "sub").mkdir()
    result = wine.run(f"{letter}:\\Velmora.exe", "--play", cwd=f"{letter}:\\sub")
    assert result.exit_code == 0 and result.message_boxes == []
    [start] = result.process_starts
    assert start["cwd"] == f"{letter}:\\"
    [record] = install.records("bin/olm_engine.exe")
    assert record["cwd"] == f"{letter}:\\"
    # Paths built from the folder stay as they were.
    assert record["argv"][:2] == [f"{letter}:\\bin\\olm_engine.exe", f"{letter}:\\out\\olm_test\\boot-linked.bin"]
    assert lookup(environment_of(record), "KEST_CONFIG") == f"{letter}:\\olm.ini"
    assert (folder / "game_last_run.log").exists() and not (folder / "sub" / "game_last_run.log").exists()


# "Y:" alone is the caller's current folder on Y:, and a lock named from that folder would let a
# second start from another current folder run a second engine on the same user\ folder.
def test_at_a_drive_root_two_starts_from_two_current_folders_run_one_engine(wine, drive):
    letter, folder = drive
    install = root_install(wine, folder)
    install.add_probe("bin/olm_engine.exe", hold=True)
    engine = folder / "bin" / "olm_engine.exe"
    for sub in ("uno", "dos"):
        (folder / sub).mkdir()
    first = {}
    thread = threading.Thread(target=lambda: first.update(
        result=wine.run(f"{letter}:\\Velmora.exe", "--play", cwd=f"{letter}:\\uno", trace=False)))
    thread.start()
    try:
        install.wait_for_records("bin/olm_engine.exe")
        assert wait_for_file(Path(str(engine) + ".holding"))
        Path(str(engine) + ".hold").unlink()
        second = wine.run(f"{letter}:\\Velmora.exe", "--play", cwd=f"{letter}:\\dos")
        assert second.exit_code == 0
        assert second.process_starts == [], "no second engine"
    finally:
        install.release_probe("bin/olm_engine.exe")
        thread.join(timeout=60)
    assert first["result"].exit_code == 0
    assert len(install.records("bin/olm_engine.exe")) == 1
    # The twin: once the game has ended, a start from the other folder plays.
    assert wine.run(f"{letter}:\\Velmora.exe", "--play", cwd=f"{letter}:\\dos", trace=False).exit_code == 0
    assert len(install.records("bin/olm_engine.exe")) == 2


def test_at_a_drive_root_a_python_in_the_callers_folder_on_that_drive_is_never_started(wine, drive):
    letter, folder = drive
    install = root_install(wine, folder)
    install.add_launcher_scripts()
    (folder / "sub").mkdir()
    shutil.copy(wine.probes / "probe.exe", folder / "sub" / "pythonw.exe")
    result = wine.run(f"{letter}:\\Velmora.exe", cwd=f"{letter}:\\sub")
    assert result.exit_code == 1
    assert result.message_boxes == [LAUNCHER_BOX]
    assert not (folder / "sub" / "pythonw.exe.jsonl").exists()
    assert {start["cwd"] for start in result.process_starts} == {f"{letter}:\\"}
    # The twin: the same pythonw at the root, beside the program, is the one started.
    shutil.copy(wine.probes / "probe.exe", folder / "pythonw.exe")
    result = wine.run(f"{letter}:\\Velmora.exe", cwd=f"{letter}:\\sub")
    assert result.exit_code == 0
    [record] = install.wait_for_records("pythonw.exe")
    assert record["cwd"] == f"{letter}:\\"


def test_a_settings_file_another_program_holds_open_for_writing_is_still_read(make_install):
    install = make_install()
    install.add_probe("bin/olm_engine.exe")
    install.write_settings(b"fps_limit=30\r\nanisotropy=16\r\n")
    result = install.run("--play", hold=install.folder / "olm.ini")
    assert result.exit_code == 0 and result.message_boxes == []
    # The hold is real: a reader that shares only reading, as fopen on Windows, is refused.
    assert result.hold_reader == "error 32"
    env = environment_of(install.records("bin/olm_engine.exe")[0])
    assert (lookup(env, "KEST_FPS_LIMIT"), lookup(env, "KEST_ANISOTROPY")) == ("30", "16")
