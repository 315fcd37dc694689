"""A game that crashes after a start from a shortcut gets one box; everything else sees none."""

import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

from boxes import CRASH_CAPTION, QUESTION_BOX, crash_text

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "data"))
from file_lists import write_file_list  # noqa: E402
from wizard import NO, Wizard  # noqa: E402

ACCESS_VIOLATION = 0xC0000005
SHORTCUT = "C:\\users\\Public\\Desktop\\Velmora - Jugar.lnk"


@pytest.mark.parametrize("shortcut, code, box", [
    pytest.param(SHORTCUT, ACCESS_VIOLATION, True, id="crash from a shortcut"),
    pytest.param(None, ACCESS_VIOLATION, False, id="crash from a script"),
    pytest.param(SHORTCUT, 3, False, id="the game's own code from a shortcut"),
    pytest.param(SHORTCUT, 0xFFFFFFFF, False, id="the game's own -1 from a shortcut"),
])
def test_a_crash_box_only_for_a_crash_after_a_shortcut_and_the_code_unchanged(make_install, shortcut, code, box):
    install = make_install()
    install.add_probe("bin/olm_engine.exe", code)
    (install.folder / "game_last_run.log").write_text("older run\n")
    result = install.run("--play", shortcut=shortcut, answer="no")
    assert result.exit_code == code
    [record] = install.records("bin/olm_engine.exe")
    assert record["argv"][0].endswith("olm_engine.exe")
    if box:
        meaning = "intentó usar memoria que no era suya (violación de acceso)"
        assert result.message_boxes == [
            (crash_text(meaning, code, f"{install.win}\\game_last_run.log"), CRASH_CAPTION, QUESTION_BOX)]
        assert result.boxes_dismissed == 1
    else:
        assert result.message_boxes == [] and result.boxes_dismissed == 0
    # Windows' own crash dialog is kept off for the engine exactly when Velmora.exe would explain a
    # crash itself (SEM_NOGPFAULTERRORBOX in the error mode the engine inherits).
    modes = [call.int_arg(0) for call in result.called("SetErrorMode")]
    assert any(mode & 0x2 for mode in modes) == (shortcut is not None)
    # The box changes nothing of the logs: the earlier run is the previous one, as after any run.
    assert (install.folder / "game_previous_run.log").read_text() == "older run\n"


def windows_titled(wine, part):
    found = subprocess.run(["xdotool", "search", "--name", part], env=wine.env, stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=10)
    return found.stdout.split()


def test_si_opens_the_log_even_where_no_program_is_associated_with_logs(make_install, wine):
    """A fresh prefix, like a fresh Windows, has no program for ".log": the shell's open fails with
    SE_ERR_NOASSOC, and Notepad, from the system folder, opens the log instead."""
    install = make_install()
    install.add_probe("bin/olm_engine.exe", ACCESS_VIOLATION)
    try:
        result = install.run("--play", shortcut=SHORTCUT, answer="yes")
        assert result.exit_code == ACCESS_VIOLATION
        log = f"{install.win}\\game_last_run.log"
        [open_call] = result.called("ShellExecuteW")
        assert open_call.args[1:3] == ["open", log]
        assert result.called("ShellExecuteA") == []
        [notepad] = [start for start in result.process_starts if start["application"] != 0]
        assert notepad["application"].lower() == "c:\\windows\\system32\\notepad.exe"
        assert notepad["command_line"].endswith(f'"{log}"')
        deadline = time.monotonic() + 20
        while not windows_titled(wine, "game_last_run") and time.monotonic() < deadline:
            time.sleep(0.2)
        assert windows_titled(wine, "game_last_run"), "Notepad shows the log"
    finally:
        subprocess.run(["wine", "taskkill", "/F", "/IM", "notepad.exe"], env=wine.env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=30)


@pytest.mark.parametrize("dll_there", [False, True], ids=["the DLL gone", "the twin, the DLL there"])
def test_a_game_whose_dll_is_gone_names_it_in_the_box_after_a_shortcut(make_install, wine, dll_there):
    """As after an antivirus took a DLL of the game's: Windows cannot start the engine (0xC0000135), and
    the box names the file from the installation's list and says how to get it back. The box is read
    whole from its window (the relay trace cuts long texts short)."""
    install = make_install()
    (install.folder / "bin").mkdir(parents=True, exist_ok=True)
    shutil.copy(wine.probes / "dll_engine.exe", install.folder / "bin" / "olm_engine.exe")
    shutil.copy(wine.probes / "motor_sonido.dll", install.folder / "bin" / "motor_sonido.dll")
    write_file_list(install.folder, ["Velmora.exe", "bin/olm_engine.exe", "bin/motor_sonido.dll"])
    if not dll_there:
        (install.folder / "bin" / "motor_sonido.dll").unlink()
    outcome = {}
    # Nobody answers the box but this test: the runner's own dismisser looks for another title.
    run = threading.Thread(target=lambda: outcome.update(result=install.run(
        "--play", shortcut=SHORTCUT, trace=False, box_title="(ningún aviso)")), daemon=True)
    run.start()
    if dll_there:
        run.join(timeout=60)
        assert outcome["result"].exit_code == 0
        assert Wizard(wine, title=CRASH_CAPTION).windows() == []
        return
    box = Wizard(wine, title=CRASH_CAPTION).wait_for("Código del error: 0xC0000135")
    Wizard(wine, title=CRASH_CAPTION).click(NO)
    run.join(timeout=60)
    assert outcome["result"].exit_code == 0xC0000135
    assert ("Falta o ha cambiado este archivo del juego:\nbin\\motor_sonido.dll (no está)\n\nPuede que un antivirus "
            "haya quitado archivos del juego") in box.text
    assert "vuelve a ejecutar el instalador del juego, o descomprime otra vez su ZIP en esta carpeta" in box.text
