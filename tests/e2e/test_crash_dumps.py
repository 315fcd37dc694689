"""Velmora.exe as the engine's debugger, as a release with VELMORA_CRASH_DUMPS=ON builds it, under
Wine: a crash in a DLL of the game leaves one minidump that a minidump reader takes (its exception
and its modules), the box and the record of runs name the module and where in it, the engine's
OutputDebugString lines are in its log; a clean exit leaves no dump, and 10,000 exceptions the
engine runs on untouched under Wine, where its debugger is off unless asked for (Wine's debugger
round trip breaks an engine's exceptions after the first one: docs/windows-checks.md)."""

import os
import signal
import shutil
import struct
import subprocess
import threading
from pathlib import Path

import pytest

from boxes import CRASH_CAPTION
from wizard import NO, YES, Wizard

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build" / "windows-dumps"
SHORTCUT = "C:\\users\\Public\\Desktop\\Velmora - Jugar.lnk"
# The debugger under Wine too, which these tests of it need.
UNDER_WINE = {"VELMORA_CRASH_DUMPS_UNDER_WINE": "1"}
MINIDUMP_SIGNATURE = b"MDMP"
THREAD_LIST_STREAM, MODULE_LIST_STREAM, EXCEPTION_STREAM = 3, 4, 6
REPORT_FILES = "user/logs/*.log"
REPORT_CAPTION = "Velmora - Informe para el soporte del juego"


@pytest.fixture(scope="module")
def dumping_velmora() -> Path:
    """Velmora.exe of a release with crash dumps on, built beside the tests' own, with its settings
    window, whose reports carry the engine's own logs."""
    subprocess.run(["cmake", "--preset", "windows", "-B", str(BUILD), "-DVELMORA_CRASH_DUMPS=ON",
                    f"-DVELMORA_REPORT_FILES={REPORT_FILES}", "-DVELMORA_TEST_PROGRAMS=OFF",
                    "-DVELMORA_WINDOWS_UNIT_TESTS=OFF"], cwd=ROOT, check=True, capture_output=True, timeout=300)
    subprocess.run(["cmake", "--build", str(BUILD), "--target", "Velmora", "VelmoraAjustes"], check=True,
                   capture_output=True, timeout=600)
    return BUILD / "Velmora.exe"


def streams(dump: bytes) -> dict:
    """A minidump's streams by type: (offset, size), as its header and directory give them."""
    signature, _, count, directory = struct.unpack_from("<4sIII", dump, 0)
    assert signature == MINIDUMP_SIGNATURE
    found = {}
    for index in range(count):
        kind, size, offset = struct.unpack_from("<III", dump, directory + 12 * index)
        if kind != 0:  # an unused entry
            found[kind] = (offset, size)
    return found


def module_names(dump: bytes) -> list:
    offset, _ = streams(dump)[MODULE_LIST_STREAM]
    [count] = struct.unpack_from("<I", dump, offset)
    names = []
    for index in range(count):
        # MINIDUMP_MODULE: 108 bytes; its name's RVA at 20, a MINIDUMP_STRING (length, UTF-16).
        name_rva = struct.unpack_from("<I", dump, offset + 4 + 108 * index + 20)[0]
        [length] = struct.unpack_from("<I", dump, name_rva)
        names.append(dump[name_rva + 4:name_rva + 4 + length].decode("utf-16-le"))
    return names


def install_with(make_install, wine, velmora: Path, engine: str, settings_window: bool = False) -> object:
    install = make_install()
    shutil.copy(velmora, install.folder / "Velmora.exe")
    if settings_window:
        shutil.copy(velmora.parent / "VelmoraAjustes.exe", install.folder / "VelmoraAjustes.exe")
    (install.folder / "bin").mkdir(parents=True, exist_ok=True)
    if engine == "crash":
        for name, target in (("crash/crash_dll_engine.exe", "olm_engine.exe"), ("crash/motor.dll", "motor.dll")):
            shutil.copy(wine.probes / name, install.folder / "bin" / target)
    else:
        shutil.copy(wine.probes / engine, install.folder / "bin" / "olm_engine.exe")
    return install


def test_a_crash_in_a_dll_of_the_game_is_dumped_placed_and_recorded(make_install, wine, dumping_velmora):
    install = install_with(make_install, wine, dumping_velmora, "crash")
    outcome = {}
    run = threading.Thread(target=lambda: outcome.update(result=install.run(
        "--play", shortcut=SHORTCUT, trace=False, box_title="(ningún aviso)", set_env=UNDER_WINE)), daemon=True)
    run.start()
    box = Wizard(wine, title=CRASH_CAPTION).wait_for("Código del error: 0xC0000005")
    Wizard(wine, title=box.title).click(NO)
    run.join(timeout=60)
    assert outcome["result"].exit_code == 0xC0000005
    [dump] = list((install.folder / "crash").glob("olm_engine *.dmp"))
    data = dump.read_bytes()
    # Threads, stacks and modules; Wine's dump writer takes no exception (docs/windows-checks.md),
    # which Windows' dump holds too.
    assert THREAD_LIST_STREAM in streams(data) and EXCEPTION_STREAM not in streams(data)
    assert any(name.lower().endswith("\\motor.dll") for name in module_names(data)), module_names(data)
    assert "El fallo ocurrió en motor.dll+0x" in box.text, box.text
    assert f"Se guardó un volcado para el soporte del juego: crash\\{dump.name}." in box.text
    [line] = (install.folder / "game_runs.txt").read_text(encoding="utf-8").splitlines()[1:]
    fields = line.split("\t")
    assert fields[2:5] == ["acceso directo", "0xC0000005", "game_last_run.log"]
    assert fields[5].startswith("motor.dll+0x") and fields[6] == dump.name
    log = (install.folder / "game_last_run.log").read_bytes().decode("utf-8")
    assert "[OutputDebugString] el motor arranca: ñandú\r\n" in log
    assert "[OutputDebugString] the engine says this in ANSI\r\n" in log


def end_shown_folders() -> None:
    """Ends the Explorer windows a report opened on its file ("explorer.exe /select,…"): left
    open, they keep the prefix's server from ever ending, which later tests wait for."""
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            command = (entry / "cmdline").read_bytes().replace(b"\0", b" ")
        except OSError:
            continue
        if b"explorer.exe /select," in command:
            try:
                os.kill(int(entry.name), signal.SIGKILL)
            except OSError:
                pass


def user_desktop(wine) -> Path:
    [user] = [p for p in (wine.prefix / "drive_c" / "users").iterdir() if p.name not in ("Public", "public")]
    return user / "Desktop"


def test_the_crash_box_makes_one_report_that_says_it_crashed_where_on_what_machine_with_the_dump(
        make_install, wine, dumping_velmora):
    """Tried as support: the player of a shortcut's start whose game crashed presses "Crear informe"
    in the box; the settings window's program writes the report on the desktop and says where, and
    which dump to attach. The report says the crash, where, the machine, Wine, and the engine's own
    log the release names."""
    install = install_with(make_install, wine, dumping_velmora, "crash", settings_window=True)
    (install.folder / "user" / "logs").mkdir(parents=True)
    (install.folder / "user" / "logs" / "motor.log").write_text("motor: cargando nivel 3\n", encoding="utf-8")
    desktop = user_desktop(wine)
    before = set(desktop.glob("Informe de *.txt")) if desktop.exists() else set()
    outcome = {}
    run = threading.Thread(target=lambda: outcome.update(result=install.run(
        "--play", shortcut=SHORTCUT, trace=False, box_title="(ningún aviso)", set_env=UNDER_WINE)), daemon=True)
    run.start()
    box = Wizard(wine, title=CRASH_CAPTION).wait_for("Código del error: 0xC0000005")
    assert [box.control(button) for button in (YES, NO, 2)] == ["&Abrir el registro", "Crear &informe", "&Cerrar"]
    assert "«Crear informe» guarda en tu escritorio un informe" in box.text
    Wizard(wine, title=box.title).click(NO)
    try:
        said = Wizard(wine, title=REPORT_CAPTION).wait_for("Se ha guardado el informe en tu escritorio:")
    finally:
        end_shown_folders()
    [report] = set(desktop.glob("Informe de Velmora *.txt")) - before
    [dump] = list((install.folder / "crash").glob("olm_engine *.dmp"))
    assert f"\\Desktop\\{report.name}" in said.text
    assert f"Adjunta también el volcado de la última partida, que dice al soporte dónde falló:\n{install.win}\\crash\\{dump.name}" \
        in said.text.replace("\r\n", "\n"), said.text
    Wizard(wine, title=said.title).click(1)
    run.join(timeout=60)
    assert outcome["result"].exit_code == 0xC0000005
    text = report.read_bytes().decode("utf-8-sig").replace("\r\n", "\n")
    report.unlink()
    last = text[text.index("== Cómo terminó la última partida ==\n"):]
    assert "El juego terminó con el código 0xC0000005" in last.split("\n")[1], last[:400]
    assert "motor.dll+0x" in last and dump.name in last
    for part in ("== El equipo ==\nMemoria: ", ", bajo Wine ", "Compilación de Velmora: ",
                 "== Los archivos que pide el estudio ==\n--- user\\logs\\motor.log ---\nmotor: cargando nivel 3\n"):
        assert part in text, part


@pytest.mark.parametrize("engine, code, environment", [
    ("noop_engine.exe", 0, UNDER_WINE),
    ("exceptions_engine.exe", 7, {}),
], ids=["a clean exit under the debugger", "10,000 exceptions the engine handles, under Wine without one"])
def test_a_run_that_does_not_crash_leaves_no_dump_and_ends_with_its_own_code(make_install, wine, dumping_velmora,
                                                                             engine, code, environment):
    install = install_with(make_install, wine, dumping_velmora, engine)
    result = install.run("--play", shortcut=SHORTCUT, trace=False, set_env=environment)
    assert result.exit_code == code
    assert not (install.folder / "crash").exists()
    [line] = (install.folder / "game_runs.txt").read_text(encoding="utf-8").splitlines()[1:]
    assert line.split("\t")[3] == f"0x{code:08X}" and len(line.split("\t")) == 5
