"""A game that crashes after a start from a shortcut gets one box; everything else sees none."""

import json
import re
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

from boxes import CRASH_CAPTION, QUESTION_BOX, START_CRASH_CAPTION, crash_text

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "data"))
from file_lists import write_file_list  # noqa: E402
from wizard import NO, Wizard  # noqa: E402

IDOK, IDCANCEL = 1, 2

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
    # The record of runs says how it was started and how it ended, whoever looks later.
    lines = (install.folder / "game_runs.txt").read_text(encoding="utf-8").splitlines()
    assert lines[0].startswith("# ") and len(lines) == 2
    started, ended, starter, recorded, log = lines[1].split("\t")
    assert re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d", started) and started <= ended
    assert starter == ("acceso directo" if shortcut else "otro programa")
    assert (recorded, log) == (f"0x{code:08X}", "game_last_run.log")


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


def answer(wine, box) -> None:
    """Closes a start's box: No where it offers the log (Wine writes its loader's complaint there;
    Windows leaves the log empty, and the box is a plain message), else its one button."""
    for button in (NO, 2, 1):
        if button in box.places:
            Wizard(wine, title=box.title).click(button)
            return
    raise AssertionError(f"no button on the box: {box.controls}")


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
    box = Wizard(wine, title=START_CRASH_CAPTION).wait_for("Código del error: 0xC0000135")
    answer(wine, box)
    run.join(timeout=60)
    assert outcome["result"].exit_code == 0xC0000135
    assert ("Falta o ha cambiado este archivo del juego:\nbin\\motor_sonido.dll (no está)\n\nPuede que un antivirus "
            "haya quitado archivos del juego") in box.text
    assert "vuelve a ejecutar el instalador del juego, o descomprime otra vez su ZIP en esta carpeta" in box.text
    # The game's own file, gone: a reinstall brings it back, and it is no file Windows lacks.
    assert "Reinstala el juego" in box.text and "A tu Windows le falta" not in box.text
    assert "no es un archivo del juego" not in box.text


# An engine that needs NVIDIA PhysX, which Windows lacks, beside its twin where the DLL is there. (One
# built against a newer DLL of the game's than the one beside it, newer_dll_engine.exe, Windows does
# not start; Wine starts it with the missing function bound to a stub: docs/windows-checks.md.)
LACKING = {
    "PhysX missing": ("physx_engine.exe", {}, 0xC0000135,
                      "A tu Windows le falta PhysXLoader.dll, que viene con «NVIDIA PhysX System Software». "
                      "Instálalo desde la página de NVIDIA y vuelve a jugar."),
    "PhysX there": ("physx_engine.exe", {"PhysXLoader.dll": "PhysXLoader.dll"}, 0, None),
}


@pytest.mark.parametrize("case", LACKING)
def test_what_windows_lacks_is_named_with_its_package_and_no_reinstall(make_install, wine, case):
    """The box, read whole from its window, names the DLL Windows lacks and where it comes from, or
    the function a DLL lacks; a reinstall would bring back neither, and the box does not ask for one."""
    engine, dlls, code, words = LACKING[case]
    install = make_install()
    (install.folder / "bin").mkdir(parents=True, exist_ok=True)
    shutil.copy(wine.probes / engine, install.folder / "bin" / "olm_engine.exe")
    for name, source in dlls.items():
        shutil.copy(wine.probes / source, install.folder / "bin" / name)
    outcome = {}
    run = threading.Thread(target=lambda: outcome.update(result=install.run(
        "--play", shortcut=SHORTCUT, trace=False, box_title="(ningún aviso)")), daemon=True)
    run.start()
    if words is None:
        run.join(timeout=60)
        assert outcome["result"].exit_code == 0
        assert Wizard(wine, title="Velmora - El juego").windows() == []
        return
    box = Wizard(wine, title=START_CRASH_CAPTION).wait_for(f"Código del error: 0x{code:08X}")
    answer(wine, box)
    run.join(timeout=60)
    assert outcome["result"].exit_code == code
    assert words in box.text, box.text
    assert "Reinstala" not in box.text


def test_a_start_that_lacks_what_the_game_ships_offers_to_install_it_now(make_install, wine):
    """The game ships PhysX's installer (a stand-in that records its start) in its prerequisites
    folder: the box of a start that lacked PhysXLoader.dll offers "Instalar ahora", which runs it
    with Windows' permission prompt (Wine asks nothing) and says how it ended. Without the folder,
    the box of the test above."""
    install = make_install()
    (install.folder / "bin").mkdir(parents=True, exist_ok=True)
    shutil.copy(wine.probes / "physx_engine.exe", install.folder / "bin" / "olm_engine.exe")
    shipped = install.folder / "prerequisites"
    shipped.mkdir()
    shutil.copy(wine.probes / "probe.exe", shipped / "PhysX_Setup.exe")
    (shipped / "prerequisites.txt").write_text("[physx]\r\nname=NVIDIA PhysX System Software\r\n"
                                               "installer=PhysX_Setup.exe\r\narguments=/passive\r\n", encoding="utf-8")
    outcome = {}
    run = threading.Thread(target=lambda: outcome.update(result=install.run(
        "--play", shortcut=SHORTCUT, trace=False, box_title="(ningún aviso)")), daemon=True)
    run.start()
    boxes = Wizard(wine, title=START_CRASH_CAPTION)
    box = boxes.wait_for("Código del error: 0xC0000135")
    assert "A tu Windows le falta PhysXLoader.dll, que viene con «NVIDIA PhysX System Software»." in box.text
    assert ("El juego trae el instalador de «NVIDIA PhysX System Software». ¿Quieres instalarlo ahora? Se instala "
            "para todo el equipo, así que Windows te pedirá permiso.") in box.text
    # Two answers, Esc and the close button the second: OK and Cancel in the player's words.
    assert box.control(IDOK) == "&Instalar ahora" and box.control(IDCANCEL) == "&Cerrar"
    boxes.click(IDOK)
    said = boxes.wait_for("se ha instalado")
    assert "«NVIDIA PhysX System Software» se ha instalado. Ya puedes volver a jugar." in said.text
    boxes.click(1)
    run.join(timeout=60)
    assert outcome["result"].exit_code == 0xC0000135
    [started] = [json.loads(line) for line in (shipped / "PhysX_Setup.exe.jsonl").read_text().splitlines()]
    assert started["argv"][1:] == ["/passive"]
    assert started["cwd"].endswith("\\prerequisites")
