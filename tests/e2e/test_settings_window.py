"""Velmora's own settings window, VelmoraAjustes.exe, driven under Wine through its real controls:
its lists, "Guardar", "Jugar" with a stand-in engine, the run log, the questions it asks and the
file it writes."""

import contextlib
import os
import re
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

from wine_session import HarnessError, environment_of, lookup, wait_for_file, wait_for_probe_records, windows_path
from wizard import Wizard

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "data"))
from file_lists import write_file_list  # noqa: E402
SCREENSHOTS = ROOT / "build" / "screenshots"
VK_RETURN, VK_ESCAPE = 0x0D, 0x1B
IDOK = 1


def control_ids() -> dict:
    """The dialog's control numbers, as its resources and code name them."""
    ids = {}
    text = (ROOT / "src" / "resources" / "settings_window_ids.h").read_text(encoding="utf-8")
    for name, value in re.findall(r"#define (IDC_\w+) (\d+)", text):
        ids[name] = int(value)
    return ids


IDS = control_ids()
LISTS = [IDS["IDC_SETTING_LIST"] + n for n in range(5)]
FPS, ANISOTROPY, RCAS, FRAMES, SHADERS = LISTS
FIRST, SECOND, CANCEL = IDS["IDC_CHOICE_FIRST"], IDS["IDC_CHOICE_SECOND"], IDS["IDC_CHOICE_CANCEL"]


class SettingsWindow:
    """One start of the window in an installation, and the driver of whatever it shows."""

    def __init__(self, wine, install):
        self.wine = wine
        self.install = install
        self.driver = Wizard(wine, title="Velmora")
        self.processes = []

    def start(self) -> subprocess.Popen:
        process = subprocess.Popen(["wine", str(self.install.folder / "VelmoraAjustes.exe")], env=self.wine.env,
                                   cwd=self.install.folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def open(self, *showing: str):
        self.start()
        return self.driver.wait_for("Límite de fotogramas por segundo", *showing)

    def main_windows(self) -> list:
        return [w for w in self.driver.windows() if w.title == "Velmora"]

    def wait_closed(self, process=None, seconds: float = 30) -> int:
        process = process or self.processes[0]
        try:
            return process.wait(timeout=seconds)
        except subprocess.TimeoutExpired as error:
            raise HarnessError("the settings window did not close") from error

    def end(self) -> None:
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=30)


@pytest.fixture
def window(wine, make_install):
    install = make_install()
    shutil.copy(wine.build_dir / "VelmoraAjustes.exe", install.folder / "VelmoraAjustes.exe")
    started = SettingsWindow(wine, install)
    yield started
    started.end()
    # The next test finds no window of this one.
    deadline = time.monotonic() + 30
    while started.main_windows() and time.monotonic() < deadline:
        time.sleep(0.2)


def test_two_changed_settings_are_saved_and_every_other_byte_stays(window):
    # LF line ends, a comment, a key in other letter case, an odd value nobody touches, no final break.
    before = b"# mis ajustes\nFPS_Limit = 45 \nanisotropy=8\nrcas=1"
    window.install.write_settings(before)
    page = window.open()
    assert page.control(FPS) == "45 (en el archivo; el juego usa 60)"
    assert [page.control(n) for n in (ANISOTROPY, RCAS, FRAMES, SHADERS)] == ["8x", "Activada", "1", "Activado"]
    assert page.control(IDS["IDC_SETTING_LABEL"]) == "&Límite de fotogramas por segundo:"

    window.driver.select(ANISOTROPY, 4)  # 16x
    window.driver.select(FRAMES, 2)  # 3
    window.driver.wait_for("Cambios sin guardar")
    window.driver.click(IDS["IDC_SAVE"])
    window.driver.wait_for("Ajustes guardados.")
    assert (window.install.folder / "olm.ini").read_bytes() == (
        b"# mis ajustes\nFPS_Limit = 45 \nanisotropy=16\nrcas=1\nframes_queued=3\n")
    assert not list(window.install.folder.glob(".olm-*"))


def test_closing_with_unsaved_changes_asks_and_cancel_dont_save_and_save_each_do_their_part(window):
    before = b"fps_limit=60\r\n"
    window.install.write_settings(before)
    window.open()
    window.driver.select(FPS, 0)  # 30
    window.driver.wait_for("Cambios sin guardar")

    # Esc asks; "Cancelar" keeps the window and its changes.
    window.driver.key(VK_ESCAPE)
    box = window.driver.wait_for("¿Guardar los cambios antes de salir?")
    assert box.title == "Velmora - Cambios sin guardar"
    assert [box.control(n) for n in (FIRST, SECOND, CANCEL)] == ["&Guardar", "&No guardar", "&Cancelar"]
    window.driver.click(CANCEL)
    page = window.driver.wait_for("Cambios sin guardar", "Límite de fotogramas por segundo")
    assert page.control(FPS) == "30"
    assert window.processes[0].poll() is None

    # Closing the question itself, by Esc or by its close button (where Alt+F4 lands too), is
    # "Cancelar" as well.
    for close_question in (lambda: window.driver.key(VK_ESCAPE), window.driver.close):
        window.driver.close()
        window.driver.wait_for("¿Guardar los cambios antes de salir?")
        close_question()
        page = window.driver.wait_for("Cambios sin guardar", "Límite de fotogramas por segundo")
        assert page.control(FPS) == "30"
        assert window.processes[0].poll() is None
        assert (window.install.folder / "olm.ini").read_bytes() == before

    # The close button asks the same; "No guardar" closes and leaves the file.
    window.driver.close()
    window.driver.wait_for("¿Guardar los cambios antes de salir?")
    window.driver.click(SECOND)
    assert window.wait_closed() == 0
    assert (window.install.folder / "olm.ini").read_bytes() == before

    # "Guardar" saves, then closes.
    window.open()
    window.driver.select(FPS, 0)
    window.driver.wait_for("Cambios sin guardar")
    window.driver.close()
    window.driver.wait_for("¿Guardar los cambios antes de salir?")
    window.driver.click(FIRST)
    assert window.wait_closed(window.processes[1]) == 0
    assert (window.install.folder / "olm.ini").read_bytes() == b"fps_limit=30\r\n"


def test_without_changes_esc_closes_without_a_question(window):
    window.install.write_settings(b"fps_limit=60\r\n")
    window.open()
    window.driver.key(VK_ESCAPE)
    assert window.wait_closed() == 0


@pytest.mark.parametrize("code, outcome", [
    (0, "La partida terminó bien."),
    (3, "El juego terminó con el código 3."),
    (0xC0000005, "El juego terminó con el código 0xC0000005: intentó usar memoria que no era suya "
                 "(violación de acceso)."),
])
def test_jugar_plays_and_then_tells_how_the_game_ended_and_shows_its_log(window, code, outcome):
    window.install.write_settings(b"fps_limit=60\r\n")
    window.install.add_probe("bin/olm_engine.exe", exit_code=code, hold=True, say="el motor dice hola\r\n")
    page = window.open("Todavía no hay registro de ninguna partida.")
    assert IDOK in page.enabled_controls
    window.driver.select(FPS, 0)
    window.driver.wait_for("Cambios sin guardar")

    window.driver.click(IDOK)
    running = window.driver.wait_for("El juego está en marcha.")
    assert IDOK not in running.enabled_controls
    # Enter, which plays, does nothing while a game runs.
    window.driver.key(VK_RETURN)
    window.driver.wait_for("El juego está en marcha.")
    wait_for_probe_records(window.install.folder / "bin" / "olm_engine.exe")
    time.sleep(1)
    assert len(window.install.records("bin/olm_engine.exe")) == 1
    window.install.release_probe("bin/olm_engine.exe")
    ended = window.driver.wait_for(outcome, "el motor dice hola")
    assert IDOK in ended.enabled_controls
    assert ended.control(IDS["IDC_OUTCOME"]) == outcome
    log = ended.control(IDS["IDC_LOG"])
    assert log.endswith("el motor dice hola"), log
    assert ended.control(IDS["IDC_LOG_TITLE"]).startswith("R&egistro de la última partida (")
    window.driver.capture(SCREENSHOTS / f"settings-window-ended-{code:#x}.png")
    [record] = window.install.records("bin/olm_engine.exe")
    # What was chosen was saved before the game started, and the game got it.
    assert (window.install.folder / "olm.ini").read_bytes() == b"fps_limit=30\r\n"
    assert lookup(environment_of(record), "KEST_FPS_LIMIT") == "30"


def wait_for_main_window_text(window, text: str, seconds: float = 60):
    """The main window's texts once they hold `text`, whether or not a box of it is open."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for main in window.main_windows():
            if text in main.text:
                return main
        time.sleep(0.3)
    raise HarnessError(f"the settings window never showed {text!r}")


def test_a_choice_made_during_a_game_outlives_its_end_and_is_saved_even_from_the_closing_question(window):
    settings = window.install.folder / "olm.ini"
    window.install.write_settings(b"fps_limit=60\r\n")
    window.install.add_probe("bin/olm_engine.exe", exit_code=0, hold=True)
    window.open()

    # A choice made while the game runs is still there, unsaved, when it ends.
    window.driver.click(IDOK)
    window.driver.wait_for("El juego está en marcha.")
    window.driver.select(FPS, 0)  # 30
    window.install.wait_for_records("bin/olm_engine.exe")
    window.install.release_probe("bin/olm_engine.exe")
    page = window.driver.wait_for("La partida terminó bien.", "Cambios sin guardar")
    assert page.control(FPS) == "30"
    assert settings.read_bytes() == b"fps_limit=60\r\n"

    # The game ends while the closing question is open: "Guardar" still writes the choice.
    Path(str(window.install.folder / "bin" / "olm_engine.exe") + ".release").unlink()
    window.driver.click(IDOK)  # saves the choice first, then plays
    window.driver.wait_for("El juego está en marcha.")
    assert settings.read_bytes() == b"fps_limit=30\r\n"
    window.driver.select(FPS, 1)  # 60
    window.install.wait_for_records("bin/olm_engine.exe", 2)
    window.driver.close()
    window.driver.wait_for("¿Guardar los cambios antes de salir?")
    window.install.release_probe("bin/olm_engine.exe")
    wait_for_main_window_text(window, "La partida terminó bien.")
    window.driver.click(FIRST)
    assert window.wait_closed() == 0
    assert settings.read_bytes() == b"fps_limit=60\r\n"


def test_the_focus_waits_during_a_game_and_comes_back_and_enter_in_the_log_plays_nothing(window):
    window.install.write_settings(b"fps_limit=60\r\n")
    window.install.add_probe("bin/olm_engine.exe", exit_code=0, hold=True)
    window.open()
    window.driver.focus(IDOK)
    window.driver.key(VK_RETURN)
    running = window.driver.wait_for("El juego está en marcha.")
    # "Jugar" is off: the focus is on a control the keyboard can still use.
    assert running.focused == FPS
    window.install.wait_for_records("bin/olm_engine.exe")
    window.install.release_probe("bin/olm_engine.exe")
    ended = window.driver.wait_for("La partida terminó bien.")
    assert ended.focused == IDOK
    # Enter in the log reads nothing as "Jugar".
    Path(str(window.install.folder / "bin" / "olm_engine.exe") + ".hold").unlink()
    window.driver.focus(IDS["IDC_LOG"])
    window.driver.wait_for("La partida terminó bien.")
    window.driver.key(VK_RETURN)
    time.sleep(1.5)
    page = window.driver.wait_for("La partida terminó bien.")
    assert "El juego está en marcha." not in page.text
    assert page.focused == IDS["IDC_LOG"]
    assert len(window.install.records("bin/olm_engine.exe")) == 1
    # The twin: Enter from a list plays.
    window.driver.focus(FPS)
    window.driver.key(VK_RETURN)
    window.install.wait_for_records("bin/olm_engine.exe", 2)


@contextlib.contextmanager
def played_from_outside(window, engine: str):
    """The game started as a shortcut starts it, while the test goes on; afterwards its engine
    (a probe that holds) is let go and the start waited for. Only boxes are answered, never the
    settings window, whose title is the game's name alone: a key meant for a box would press its
    "Jugar"."""
    started = threading.Thread(target=lambda: window.install.run("--play", trace=False, box_title="Velmora - "))
    started.start()
    try:
        yield
    finally:
        window.install.release_probe(engine)
        started.join(timeout=120)


def test_a_game_started_elsewhere_is_said_running_from_the_first_paint_and_its_end_is_told(window):
    engine = "bin/olm_engine.exe"
    window.install.write_settings(b"fps_limit=60\r\n")
    window.install.add_probe(engine, exit_code=3, hold=True)
    page = window.open()
    assert IDOK in page.enabled_controls
    assert "El juego está en marcha." not in page.text

    # Started from a shortcut while the window is open: the window notices within moments. Its
    # words and "Jugar" are one state, waited for together: a reading can fall between the two.
    with played_from_outside(window, engine):
        window.install.wait_for_records(engine)
        started = time.monotonic()
        window.driver.wait_until(lambda w: "El juego está en marcha." in w.text and IDOK not in w.enabled_controls,
                                 "the game running and Jugar off")
        # The window looks every second; a reading of it takes a moment more under Wine.
        assert time.monotonic() - started < 3.5, "noticed within about a second"
        window.install.release_probe(engine)
        window.driver.wait_until(lambda w: "El juego terminó con el código 3." in w.text and IDOK in w.enabled_controls,
                                 "the game's end and Jugar on")
    window.driver.close()
    window.wait_closed()

    # A window opened while the game runs says so from its first paint, and Enter starts no
    # second game.
    Path(str(window.install.folder / engine) + ".release").unlink()
    with played_from_outside(window, engine):
        window.install.wait_for_records(engine, 2)
        window.processes.clear()
        window.open("El juego está en marcha.")
        window.driver.wait_until(lambda w: "El juego está en marcha." in w.text and IDOK not in w.enabled_controls,
                                 "the game running and Jugar off")
        window.driver.key(VK_RETURN)
        time.sleep(1.5)
        assert len(window.install.records(engine)) == 2
        window.install.release_probe(engine)
        window.driver.wait_until(lambda w: "El juego terminó con el código 3." in w.text and IDOK in w.enabled_controls,
                                 "the game's end and Jugar on")
    # The twin: with no game running, Enter plays.
    window.driver.key(VK_RETURN)
    window.install.wait_for_records(engine, 3)


@pytest.mark.parametrize("codec", ["utf-16", "utf-16-le"], ids=["with its mark", "without a mark"])
def test_a_utf16_file_shows_the_notice_and_is_converted(window, codec):
    text = "fps_limit=30\r\nrcas=0\r\n"
    window.install.write_settings(text.encode(codec))
    page = window.open("El archivo olm.ini está guardado como UTF-16 (Unicode)")
    if codec == "utf-16":
        window.driver.capture(SCREENSHOTS / "settings-window-utf16.png")
    # The game reads nothing of it: the lists show its defaults.
    assert page.control(FPS) == "60"
    assert IDS["IDC_CONVERT"] in page.places
    window.driver.click(IDS["IDC_CONVERT"])
    page = window.driver.wait_for("Archivo convertido: el juego ya lo lee entero.")
    assert (window.install.folder / "olm.ini").read_bytes() == text.encode("utf-8")
    assert page.control(FPS) == "30"
    assert page.control(RCAS) == "Desactivada"
    assert IDS["IDC_NOTICE"] not in page.places and IDS["IDC_CONVERT"] not in page.places


def test_a_read_only_file_gets_one_box_and_keeps_its_bytes_then_saves_once_writable(window):
    settings = window.install.folder / "olm.ini"
    before = b"rcas=1\r\n"
    window.install.write_settings(before)
    os.chmod(settings, 0o444)
    try:
        window.open()
        window.driver.select(RCAS, 0)
        window.driver.wait_for("Cambios sin guardar")
        window.driver.click(IDS["IDC_SAVE"])
        box = window.driver.wait_for("el archivo es de solo lectura")
        assert box.title == "Velmora - No se pudieron guardar los ajustes"
        assert box.control(FIRST) == "&Aceptar"
        window.driver.click(FIRST)
        window.driver.wait_for("Cambios sin guardar", "Límite de fotogramas por segundo")
        assert settings.read_bytes() == before
    finally:
        os.chmod(settings, 0o644)
    # The same save once the file may be written.
    window.driver.click(IDS["IDC_SAVE"])
    window.driver.wait_for("Ajustes guardados.")
    assert settings.read_bytes() == b"rcas=0\r\n"


def test_after_a_failed_save_enter_on_play_anyway_plays_nothing_and_si_plays(window):
    settings = window.install.folder / "olm.ini"
    before = b"rcas=1\r\n"
    window.install.write_settings(before)
    window.install.add_probe("bin/olm_engine.exe", exit_code=0)
    os.chmod(settings, 0o444)
    try:
        window.open()
        window.driver.select(RCAS, 0)
        window.driver.wait_for("Cambios sin guardar")
        # Enter takes the box's default, which is the safe "No": nothing plays.
        window.driver.click(IDOK)
        window.driver.wait_for("¿Jugar con los ajustes que tiene el archivo?")
        window.driver.key(VK_RETURN)
        page = window.driver.wait_for("Cambios sin guardar", "Límite de fotogramas por segundo")
        assert IDOK in page.enabled_controls
        time.sleep(1)
        assert window.install.records("bin/olm_engine.exe") == []
        # The twin: "Sí" plays with the file as it is.
        window.driver.click(IDOK)
        box = window.driver.wait_for("¿Jugar con los ajustes que tiene el archivo?")
        assert [box.control(n) for n in (FIRST, CANCEL)] == ["&Sí", "&No"]
        window.driver.click(FIRST)
        wait_for_probe_records(window.install.folder / "bin" / "olm_engine.exe")
        window.driver.wait_for("La partida terminó bien.")
        assert settings.read_bytes() == before
    finally:
        os.chmod(settings, 0o644)


def test_a_settings_file_another_program_holds_is_named_and_not_shown_as_saved(window):
    settings = window.install.folder / "olm.ini"
    window.install.write_settings(b"fps_limit=30\r\n")
    holder = subprocess.Popen(["wine", str(window.wine.probes / "process_tool.exe"), "hold",
                               windows_path(settings)], env=window.wine.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        assert wait_for_file(Path(str(settings) + ".holding")), "the file was not held"
        page = window.open("Otro programa tiene olm.ini abierto y no deja leerlo")
        assert page.control(FPS) == "60"  # what the game gets meanwhile
        assert IDS["IDC_CONVERT"] not in page.places
        window.driver.select(RCAS, 0)
        window.driver.wait_for("Cambios sin guardar")
        window.driver.click(IDS["IDC_SAVE"])
        box = window.driver.wait_for("otro programa tiene olm.ini abierto")
        assert box.title == "Velmora - No se pudieron guardar los ajustes"
        window.driver.click(FIRST)
        window.driver.wait_for("Cambios sin guardar", "Límite de fotogramas por segundo")
    finally:
        Path(str(settings) + ".release").write_text("")
        holder.wait(timeout=60)
    assert settings.read_bytes() == b"fps_limit=30\r\n"
    # The twin: once nothing holds it, the same window saves, and a new one shows the file.
    window.driver.click(IDS["IDC_SAVE"])
    window.driver.wait_for("Ajustes guardados.")
    assert settings.read_bytes() == b"fps_limit=30\r\nrcas=0\r\n"


def test_two_quick_starts_give_one_window(window):
    window.install.write_settings(b"fps_limit=60\r\n")
    first = window.start()
    second = window.start()
    window.driver.wait_for("Límite de fotogramas por segundo")
    # One of the two ends at once, having brought the other to the front.
    deadline = time.monotonic() + 30
    while first.poll() is None and second.poll() is None and time.monotonic() < deadline:
        time.sleep(0.1)
    ended = first if first.poll() is not None else second
    assert ended.poll() == 0
    time.sleep(1)
    assert len(window.main_windows()) == 1


@pytest.mark.parametrize("second_folder", ["a link to the folder", "the twin: another installation"])
def test_a_second_start_through_another_path_to_the_folder_gives_no_second_window(window, tmp_path, second_folder):
    window.install.write_settings(b"fps_limit=60\r\n")
    window.open()
    elsewhere = window.install.folder.parent / f"{window.install.folder.name} enlace"
    if second_folder.startswith("a link"):
        elsewhere.symlink_to(window.install.folder, target_is_directory=True)
    else:
        shutil.copytree(window.install.folder, elsewhere)
    second = subprocess.Popen(["wine", str(elsewhere / "VelmoraAjustes.exe")], env=window.wine.env, cwd=elsewhere,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window.processes.append(second)
    if second_folder.startswith("a link"):
        # The first window, found by what the file system calls its folder, comes to the front.
        assert window.wait_closed(second) == 0
        time.sleep(1)
        assert len(window.main_windows()) == 1
    else:
        deadline = time.monotonic() + 60
        while len(window.main_windows()) < 2 and time.monotonic() < deadline:
            time.sleep(0.2)
        assert len(window.main_windows()) == 2 and second.poll() is None


@contextlib.contextmanager
def at_scale(window, dpi: int):
    """Windows started meanwhile draw at `dpi`; afterwards the prefix is at its own scale again."""
    key = r"HKCU\Control Panel\Desktop"
    window.wine._wine(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"])
    try:
        yield
    finally:
        window.wine._wine(["wine", "reg", "delete", key, "/v", "LogPixels", "/f"], check=False)


def dpi_screenshot(window, dpi: int) -> Path:
    window.install.write_settings(b"# ajustes\r\nfps_limit=45\r\n")
    (window.install.folder / "game_last_run.log").write_bytes(b"motor: iniciado\r\nmotor: terminado\r\n")
    with at_scale(window, dpi):
        page = window.open("motor: terminado")
        png = SCREENSHOTS / f"settings-window-{dpi}dpi.png"
        time.sleep(0.5)
        window.driver.capture(png)
        return png, page


def test_screenshots_at_96_and_144_dpi_are_kept(window):
    png96, page96 = dpi_screenshot(window, 96)
    window.driver.key(VK_ESCAPE)
    window.wait_closed()
    window.processes.clear()
    png144, page144 = dpi_screenshot(window, 144)
    assert png96.stat().st_size > 1000 and png144.stat().st_size > 1000
    # Sizes in dialog units: the window grows with the screen's scale.
    width96 = page96.places[IDOK][2] - page96.places[IDOK][0]
    width144 = page144.places[IDOK][2] - page144.places[IDOK][0]
    assert width144 > width96 * 1.3, (width96, width144)


def label_margins(window, box, button: int) -> tuple:
    """How many pixels lie between a box button's label and its frame, on the left and the right,
    as the screen shows it. The button must not have the keyboard focus, whose dotted frame would
    count as the label's ink."""
    picture = window.driver.capture()
    left, top, right, bottom = box.places[button]
    x, y = box.origin
    # Inside the button's own frame, two pixels each side.
    inner_left, inner_right = left - x + 2, right - x - 2
    ink = picture.ink_columns(inner_left, top - y + 3, inner_right, bottom - y - 3)
    assert ink, f"button {button} shows no label"
    return ink[0] - inner_left, inner_right - 1 - ink[-1]


@pytest.mark.parametrize("dpi", [96, 120, 144])
def test_every_box_label_fits_its_button_at_each_scale(window, dpi):
    def change_a_setting_and_close():
        window.driver.select(RCAS, 1)
        window.driver.wait_for("Cambios sin guardar")
        window.driver.close()

    with at_scale(window, dpi):
        window.install.write_settings(b"\xef\xbb\xbffps_limit=30\r\nrcas=0\r\n")
        window.open("marca BOM de UTF-8")
        questions = [(lambda: window.driver.click(IDOK), "el juego no leerá el ajuste «fps_limit»"),
                     (change_a_setting_and_close, "¿Guardar los cambios antes de salir?")]
        for ask, text in questions:
            ask()
            box = window.driver.wait_for(text)
            buttons = [n for n in (FIRST, SECOND, CANCEL) if n in box.places]
            # Widened, the buttons stay inside the box, clear of its edges, and apart in one row.
            client_width = window.driver.capture().width
            x = box.origin[0]
            row = sorted((box.places[n][0] - x, box.places[n][2] - x) for n in buttons)
            assert row[0][0] >= 2 and row[-1][1] <= client_width - 2, (dpi, row, client_width)
            assert all(right + 2 <= left for (_, right), (left, _) in zip(row, row[1:])), (dpi, row)
            # Each button is looked at while another one has the focus.
            for button in buttons:
                other = next(n for n in buttons if n != button)
                window.driver.focus(other)
                box = window.driver.wait_for(text)
                assert box.focused == other
                margins = label_margins(window, box, button)
                assert min(margins) >= 3, (dpi, box.control(button), margins)
            window.driver.click(CANCEL)
            window.driver.wait_for("Límite de fotogramas por segundo")


# A high-contrast scheme as Windows' "Night sky" sets it: light text on black.
HIGH_CONTRAST_COLOURS = {"Window": "0 0 0", "WindowText": "255 255 255", "ButtonFace": "0 0 0",
                         "ButtonText": "255 255 255", "3dObjects": "0 0 0", "GrayText": "0 255 0",
                         "Hilight": "0 255 255", "HilightText": "0 0 0"}


def set_system_colours(window, colours: dict | None) -> None:
    """The prefix's system colours (none: Wine's own), read by Wine when its server starts again."""
    key = r"HKCU\Control Panel\Colors"
    for name in HIGH_CONTRAST_COLOURS:
        if colours is None:
            window.wine._wine(["wine", "reg", "delete", key, "/v", name, "/f"], check=False)
        else:
            window.wine._wine(["wine", "reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", colours[name], "/f"])
    subprocess.run(["wineserver", "-w"], env=window.wine.env, timeout=120, check=False)


def test_with_a_high_contrast_scheme_the_group_title_is_drawn_in_its_colours(window):
    window.install.write_settings(b"fps_limit=60\r\n")
    set_system_colours(window, HIGH_CONTRAST_COLOURS)
    try:
        page = window.open()
        time.sleep(0.5)
        picture = window.driver.capture(SCREENSHOTS / "settings-window-high-contrast.png")
        left, top, right, _ = page.places[IDS["IDC_SETTINGS_GROUP"]]
        x, y = page.origin
        # The title's place on the group's top line: light ink on the scheme's black.
        line = (right - left) // 3
        light = sum(picture.brightness(column, row) > 180
                    for column in range(left - x + 4, left - x + line) for row in range(top - y, top - y + 14))
        assert light > 30, light
        # The lists' labels, drawn in the system's colours all along, show the same.
        label_left, label_top, label_right, label_bottom = page.places[IDS["IDC_SETTING_LABEL"]]
        assert any(picture.brightness(column, row) > 180 for column in range(label_left - x, label_right - x)
                   for row in range(label_top - y, label_bottom - y))
    finally:
        window.end()
        set_system_colours(window, None)


def test_jugar_with_a_bom_offers_the_three_choices_and_cancel_plays_nothing(window):
    window.install.write_settings(b"\xef\xbb\xbffps_limit=30\r\nrcas=0\r\n")
    window.install.add_probe("bin/olm_engine.exe")
    page = window.open("marca BOM de UTF-8")
    assert page.control(FPS) == "60", "the BOM hides the first line's key from the game"
    window.driver.click(IDOK)
    box = window.driver.wait_for("el juego no leerá el ajuste «fps_limit»")
    assert box.title == "Velmora - El juego no puede leer bien los ajustes"
    assert [box.control(n) for n in (FIRST, SECOND, CANCEL)] == [
        "&Convertir y jugar", "&Jugar sin convertir", "C&ancelar"]
    window.driver.click(CANCEL)
    window.driver.wait_for("Límite de fotogramas por segundo")
    time.sleep(1)
    assert window.install.records("bin/olm_engine.exe") == []

    # The same, played without converting: the game starts with the file as it is.
    window.driver.click(IDOK)
    window.driver.wait_for("el juego no leerá el ajuste «fps_limit»")
    window.driver.click(SECOND)
    window.driver.wait_for("La partida terminó bien.")
    assert len(wait_for_probe_records(window.install.folder / "bin" / "olm_engine.exe")) == 1
    assert (window.install.folder / "olm.ini").read_bytes().startswith(b"\xef\xbb\xbf")


def test_the_log_shows_its_tail_in_the_system_code_page_where_it_is_not_utf8_and_the_previous_one_on_demand(window):
    window.install.write_settings(b"fps_limit=60\r\n")
    folder = window.install.folder
    # More than the window shows: its start is cut, and the note says so. An engine's C runtime
    # writes in the system's code page (Windows-1252 under Wine here): "café" as one byte é.
    (folder / "game_last_run.log").write_bytes(b"principio\r\n" + b"x" * 300_000 + b"\r\nmotor: caf\xe9 fin\r\n")
    (folder / "game_previous_run.log").write_bytes("la partida de antes: ñandú\r\n".encode("utf-8"))
    page = window.open("motor: café fin")
    log = page.control(IDS["IDC_LOG"])
    assert log.startswith("[…] (se muestra solo el final del registro)\r\nxxx")
    assert log.endswith("motor: café fin")
    assert "principio" not in log
    assert page.control(IDS["IDC_PREVIOUS_LOG"]) == "&Ver la partida anterior"

    window.driver.click(IDS["IDC_PREVIOUS_LOG"])
    page = window.driver.wait_for("la partida de antes: ñandú")  # UTF-8 stays UTF-8
    assert page.control(IDS["IDC_LOG_TITLE"]).startswith("R&egistro de la partida anterior (")
    assert page.control(IDS["IDC_PREVIOUS_LOG"]) == "&Ver la última partida"
    window.driver.click(IDS["IDC_PREVIOUS_LOG"])
    window.driver.wait_for("motor: café fin")


def test_no_log_and_an_empty_log_say_so(window):
    window.install.write_settings(b"fps_limit=60\r\n")
    page = window.open("Todavía no hay registro de ninguna partida.")
    assert IDS["IDC_OPEN_LOG"] not in page.enabled_controls
    assert IDS["IDC_PREVIOUS_LOG"] not in page.enabled_controls
    window.driver.key(VK_ESCAPE)
    window.wait_closed()
    (window.install.folder / "game_last_run.log").write_bytes(b"")
    page = window.open("El juego no escribió nada en el registro.")
    assert IDS["IDC_OPEN_LOG"] in page.enabled_controls


def test_every_control_has_an_access_key_and_tab_goes_in_reading_order(window):
    window.install.write_settings(b"\xef\xbb\xbffps_limit=30\r\n")  # the notice and its button show too
    page = window.open("marca BOM de UTF-8")
    keys = []
    for control_id, kind, text in page.controls:
        if "&" in text and kind in ("Button", "Static"):
            assert text.count("&") == 1, text
            keys.append(text[text.index("&") + 1].lower())
    # Each list's label, Crear informe, Guardar, Jugar, the log's title and its three buttons, Comprobar
    # archivos, Convertir.
    assert len(keys) == 5 + 1 + 2 + 1 + 3 + 1 + 1
    assert len(set(keys)) == len(keys), keys
    # Tab stops, in the order the dialog manager goes through them: top to bottom, left to right.
    group = IDS["IDC_SETTINGS_GROUP"]
    stops = [page.places[control_id] for control_id, kind, _ in page.controls
             if kind in ("ComboBox", "Edit") or (kind == "Button" and control_id != group)]
    assert len(stops) == 5 + 1 + 2 + 3 + 1 + 1 + 1
    rows = [(top, left) for left, top, _, _ in stops]
    assert rows == sorted(rows, key=lambda place: (place[0] // 8, place[1])), rows


def test_enter_plays_from_a_list_and_nothing_moves_when_the_outcome_and_the_notice_come_and_go(window):
    window.install.write_settings("fps_limit=60\r\n".encode("utf-16"))
    window.install.add_probe("bin/olm_engine.exe", exit_code=3)
    before = window.open("guardado como UTF-16")
    # The first list has the focus: Enter plays, after the question about the file.
    window.driver.key(VK_RETURN)
    window.driver.wait_for("el juego no puede leerlo y jugará con los valores por defecto")
    window.driver.click(FIRST)  # Convertir y jugar
    after = window.driver.wait_for("El juego terminó con el código 3.")
    assert (window.install.folder / "olm.ini").read_bytes() == b"fps_limit=60\r\n"
    assert IDS["IDC_NOTICE"] not in after.places and IDS["IDC_OUTCOME"] in after.places
    assert IDS["IDC_NOTICE"] in before.places and IDS["IDC_OUTCOME"] not in before.places
    for control_id in [*LISTS, IDOK, IDS["IDC_SAVE"], IDS["IDC_LOG"], IDS["IDC_OPEN_LOG"], IDS["IDC_STATUS"]]:
        assert after.places[control_id] == before.places[control_id], control_id


def windows_titled(wine, part):
    found = subprocess.run(["xdotool", "search", "--name", part], env=wine.env, stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=10)
    return found.stdout.split()


def wait_for_window_titled(wine, part) -> bool:
    deadline = time.monotonic() + 20
    while not windows_titled(wine, part) and time.monotonic() < deadline:
        time.sleep(0.2)
    return bool(windows_titled(wine, part))


def close_windows_titled(wine, part) -> None:
    """Closes another program's windows (Notepad, the file manager) as their close button does."""
    other = Wizard(wine, title=part)
    try:
        other.close()
        other.wait_until_closed()
    except HarnessError:
        pass  # none left


def test_abrir_registro_opens_the_log_shown_and_abrir_carpeta_the_games_folder(window):
    window.install.write_settings(b"fps_limit=60\r\n")
    (window.install.folder / "game_last_run.log").write_bytes(b"la ultima\r\n")
    (window.install.folder / "game_previous_run.log").write_bytes(b"la anterior\r\n")
    window.open("la ultima")
    try:
        # A fresh prefix, like a fresh Windows, has no program for ".log": Notepad opens it.
        window.driver.click(IDS["IDC_PREVIOUS_LOG"])
        window.driver.wait_for("la anterior")
        window.driver.click(IDS["IDC_OPEN_LOG"])
        assert wait_for_window_titled(window.wine, "game_previous_run"), "Notepad shows the log shown"
        assert not windows_titled(window.wine, "game_last_run")
    finally:
        close_windows_titled(window.wine, "game_previous_run")
    folder_name = window.install.folder.name
    try:
        window.driver.click(IDS["IDC_OPEN_FOLDER"])
        assert wait_for_window_titled(window.wine, folder_name), "the file manager shows the game's folder"
    finally:
        close_windows_titled(window.wine, folder_name)


@pytest.mark.parametrize("dll_there", [False, True], ids=["the DLL gone", "the twin, every file whole"])
def test_a_game_whose_dll_is_gone_is_told_in_the_outcome_line(window, wine, dll_there):
    folder = window.install.folder
    (folder / "bin").mkdir(parents=True, exist_ok=True)
    shutil.copy(wine.probes / "dll_engine.exe", folder / "bin" / "olm_engine.exe")
    shutil.copy(wine.probes / "motor_sonido.dll", folder / "bin" / "motor_sonido.dll")
    write_file_list(folder, ["Velmora.exe", "bin/olm_engine.exe", "bin/motor_sonido.dll"])
    if not dll_there:
        (folder / "bin" / "motor_sonido.dll").unlink()
    window.open()
    window.driver.click(IDOK)
    if dll_there:
        ended = window.driver.wait_for("La partida terminó bien.")
        assert "motor_sonido" not in ended.control(IDS["IDC_OUTCOME"])
        return
    ended = window.driver.wait_for("El juego no pudo iniciarse (código 0xC0000135)")
    assert ended.control(IDS["IDC_OUTCOME"]) == (
        "El juego no pudo iniciarse (código 0xC0000135): falta un archivo DLL que necesita. Falta "
        "bin\\motor_sonido.dll: puede que un antivirus haya quitado archivos del juego; vuelve a ejecutar el instalador del "
        "juego o descomprime otra vez su ZIP en esta carpeta.")
    window.driver.capture(SCREENSHOTS / "settings-window-missing-dll.png")


def user_desktop(wine) -> Path:
    """The desktop of the prefix's user, as the shell gives it (a folder under drive_c/users)."""
    [user] = [p for p in (wine.prefix / "drive_c" / "users").iterdir() if p.name not in ("Public", "public")]
    return user / "Desktop"


def lay_out_listed_game(folder: Path) -> list:
    """A game folder with its list of files: the engine, a DLL, a level under an accented name."""
    files = {"bin/olm_engine.exe": b"MZ the engine", "bin/motor_sonido.dll": b"MZ sonido",
             "datos/mazmorra ñ/sala.dat": b"la sala", "datos/musica.ogg": b"OggS musica"}
    for name, content in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(content)
    names = ["Velmora.exe", "VelmoraAjustes.exe", *files]
    write_file_list(folder, names)
    return names


def test_comprobar_archivos_names_a_file_the_new_version_dropped_as_left_over(window):
    """Version 1.1's ZIP unpacked over 1.0's: a level 1.1 dropped stays, no list names it, and the
    check says to remove it; the player's own files are never named. The twin, a clean 1.1, names
    nothing."""
    folder = window.install.folder
    names = lay_out_listed_game(folder)
    (folder / "user").mkdir(exist_ok=True)
    (folder / "user" / "partida1.sav").write_bytes(b"mi partida")
    (folder / "game_runs.txt").write_text("# Las últimas partidas\n", encoding="utf-8")
    window.open()
    # The twin first: a clean 1.1, the player's files beside it.
    window.driver.click(IDS["IDC_CHECK_FILES"])
    clean = window.driver.wait_for(f"Los {len(names)} archivos del juego están bien.")
    assert "sobra" not in clean.control(IDS["IDC_LOG"]), clean.control(IDS["IDC_LOG"])
    (folder / "datos" / "nivel3.dat").write_bytes(b"nivel con formato antiguo")
    window.driver.click(IDS["IDC_CHECK_FILES"])
    shown = window.driver.wait_for("Sobra este archivo, que no es de esta versión del juego:").control(IDS["IDC_LOG"])
    assert shown.startswith(f"Los {len(names)} archivos del juego están bien.\r\n\r\n"), shown
    assert "datos\\nivel3.dat (sobra)" in shown and "partida1.sav" not in shown and "game_runs.txt" not in shown
    assert "bórralos" in shown.replace("\r\n", " ")


def test_comprobar_archivos_finds_a_file_changed_at_its_own_size_and_a_missing_one(window):
    folder = window.install.folder
    names = lay_out_listed_game(folder)
    page = window.open()
    assert page.control(IDS["IDC_CHECK_FILES"]) == "Compro&bar archivos"
    # First as installed: every file well.
    window.driver.click(IDS["IDC_CHECK_FILES"])
    done = window.driver.wait_for(f"Los {len(names)} archivos del juego están bien.")
    assert done.control(IDS["IDC_LOG_TITLE"]) == "Comprobación d&e los archivos del juego:"
    # The same size, other bytes: only the hash tells; and a file gone.
    (folder / "datos" / "mazmorra ñ" / "sala.dat").write_bytes(b"LA SALA")
    (folder / "bin" / "motor_sonido.dll").unlink()
    window.driver.click(IDS["IDC_CHECK_FILES"])
    found = window.driver.wait_for("Faltan o han cambiado estos archivos del juego:")
    shown = found.control(IDS["IDC_LOG"])
    files, advice = shown.split("\r\n\r\n")
    assert files == ("Faltan o han cambiado estos archivos del juego:\r\nbin\\motor_sonido.dll (no está)\r\n"
                     "datos\\mazmorra ñ\\sala.dat (ha cambiado)")
    # The advice in lines that fit the log's place, which does not wrap.
    assert advice.replace("\r\n", " ") == (
        "Puede que un antivirus haya quitado archivos del juego o que una copia o una descarga se quedara a medias. Para "
        "recuperarlos, vuelve a ejecutar el instalador del juego, o descomprime otra vez su ZIP en esta carpeta: tus "
        "ajustes y tus partidas se conservan.")
    assert max(len(line) for line in shown.split("\r\n")) <= 72
    window.driver.capture(SCREENSHOTS / "settings-window-check.png")
    # Back to the log.
    window.driver.click(IDS["IDC_PREVIOUS_LOG"])
    back = window.driver.wait_for("Todavía no hay registro de ninguna partida.")
    assert back.control(IDS["IDC_LOG_TITLE"]) == "R&egistro de la última partida:"


def test_comprobar_archivos_can_be_stopped_half_way_and_the_window_stays_usable(window):
    folder = window.install.folder
    names = lay_out_listed_game(folder)
    # A big file, sparse on the disk here: hashing it takes a few seconds.
    with open(folder / "datos" / "grande.pak", "wb") as big:
        big.truncate(3 * 1024 * 1024 * 1024)
    # Listed with a size and no need for its true sum: the check is stopped before it ends.
    (folder / "olm_files.sha256").write_bytes((folder / "olm_files.sha256").read_bytes() + (
        f"# {3 * 1024 * 1024 * 1024} datos/grande.pak\n{'0' * 64}  datos/grande.pak\n").encode())
    window.open()
    window.driver.click(IDS["IDC_CHECK_FILES"])
    running = window.driver.wait_for("Comprobando los archivos:")
    assert running.control(IDS["IDC_CHECK_FILES"]) == "&Detener"
    assert IDS["IDC_CHECK_PROGRESS"] in running.places
    # The window answers meanwhile: a list changes, the status says so once the check is done.
    window.driver.select(FPS, 0)
    window.driver.click(IDS["IDC_CHECK_FILES"])
    stopped = window.driver.wait_for("Comprobación detenida: no se ha comprobado todo.")
    assert stopped.control(IDS["IDC_CHECK_FILES"]) == "Compro&bar archivos"
    assert IDS["IDC_CHECK_PROGRESS"] not in stopped.places
    window.driver.wait_for("Cambios sin guardar")


# A tampered list: a path out of the folder, a drive-relative one, a device, and a listed file that
# is a named pipe held open and never written, so that its read waits for good. Nothing outside is named, the
# lines are said once, Detener and closing return at once. The twin list, without the pipe, ends.
@pytest.mark.parametrize("blocking", [True, False], ids=["a read that blocks", "the twin, every read ends"])
def test_a_tampered_list_reads_nothing_outside_and_a_blocked_read_never_holds_the_window(window, blocking):
    folder = window.install.folder
    lay_out_listed_game(folder)
    (folder.parent / "fuera").mkdir(exist_ok=True)
    (folder.parent / "fuera" / "secreto.txt").write_bytes(b"secreto")
    extra = ["../fuera/secreto.txt", "D:x", "COM1"]
    if blocking:
        os.mkfifo(folder / "bloqueo.pak")
        extra.append("bloqueo.pak")
        # Without a writer a pipe's read ends at once; this one stays open, unwritten, to the end.
        writer = os.open(folder / "bloqueo.pak", os.O_RDWR | os.O_NONBLOCK)
    with open(folder / "olm_files.sha256", "ab") as listed:
        for name in extra:
            listed.write(f"# 7 {name}\n{'0' * 64}  {name}\n".encode())
    window.open()
    said = "La lista de archivos tiene 3 líneas que no son archivos del juego; no se han comprobado."
    window.driver.click(IDS["IDC_CHECK_FILES"])
    if not blocking:
        done = window.driver.wait_for("La lista de archivos tiene 3")
        shown = done.control(IDS["IDC_LOG"]).replace("\r\n", " ")
        assert shown == "Los 6 archivos del juego están bien.  " + said
        assert "secreto" not in shown and "COM1" not in shown and "D:x" not in shown
        window.driver.key(VK_ESCAPE)
        assert window.wait_closed() == 0
        return
    running = window.driver.wait_for("Comprobando los archivos:")
    assert running.control(IDS["IDC_CHECK_FILES"]) == "&Detener"
    time.sleep(1)  # the check is now waiting in the pipe's read
    assert window.driver.wait_for("Comprobando los archivos:").control(IDS["IDC_CHECK_FILES"]) == "&Detener"
    started = time.monotonic()
    window.driver.click(IDS["IDC_CHECK_FILES"])
    stopped = window.driver.wait_for("Comprobación detenida: no se ha comprobado todo.")
    assert time.monotonic() - started < 5
    assert stopped.control(IDS["IDC_CHECK_FILES"]) == "Compro&bar archivos"
    # A new check waits in the same read, showing only its progress; closing the window does not
    # wait for it.
    window.driver.click(IDS["IDC_CHECK_FILES"])
    again = window.driver.wait_for("Comprobando los archivos:")
    assert "detenida" not in again.control(IDS["IDC_LOG"]), "the last check's words are gone"
    started = time.monotonic()
    window.driver.key(VK_ESCAPE)
    assert window.wait_closed(seconds=10) == 0
    assert time.monotonic() - started < 5, "the process ends once its window goes"
    os.close(writer)


def test_crear_informe_writes_one_file_on_the_desktop_with_what_support_needs(window):
    folder = window.install.folder
    lay_out_listed_game(folder)
    (folder / "bin" / "motor_sonido.dll").unlink()
    window.install.write_settings(b"fps_limit=30\r\nanisotropy=16\r\n")
    (folder / "game_last_run.log").write_bytes(b"olm_engine: la partida de ayer\r\n")
    desktop = user_desktop(window.wine)
    before = set(desktop.glob("Informe de *.txt")) if desktop.exists() else set()
    page = window.open()
    assert page.control(IDS["IDC_CREATE_REPORT"]) == "Crear &informe"
    assert IDS["IDC_SUPPORT"] not in page.places, "Velmora's own build names no support address"
    window.driver.click(IDS["IDC_CREATE_REPORT"])
    said = window.driver.wait_for("Se ha guardado el informe en tu escritorio:")
    [report] = set(desktop.glob("Informe de Velmora *.txt")) - before
    assert said.control(IDS["IDC_LOG"]).split("\r\n")[1].endswith("\\Desktop\\" + report.name)
    data = report.read_bytes()
    assert data.startswith(b"\xef\xbb\xbfInforme de Velmora para su soporte\r\n")
    text = data.decode("utf-8-sig")
    for part in ("Juego: Velmora\r\n", "Identificador: Velmora\r\n", "Windows: Windows ", ", compilación ",
                 f"Carpeta del juego: {window.install.win}\r\n",
                 "== olm.ini, tal como está ==\r\nfps_limit=30\r\nanisotropy=16\r\n",
                 "KEST_ANISOTROPY=16\r\n", "KEST_FPS_LIMIT=30\r\n",
                 "Esta ventana no ha iniciado el juego desde que se abrió.",
                 "olm_engine: la partida de ayer", "bin\\motor_sonido.dll (no está)",
                 # Under Wine it says so, with the machine support asks of next.
                 ", bajo Wine ", "Compilación de Velmora: ", "== El equipo ==\r\nMemoria: ",
                 "Espacio libre en la unidad del juego: ", "Pantalla principal: ",
                 "Sin el instalador: descomprimido de su ZIP o copiado."):
        assert part in text, part
    assert "C:\\users\\" not in text.lower().replace("%userprofile%", ""), "no profile path"
    report.unlink()


def test_a_start_that_lacked_what_the_game_ships_offers_instalar_ahora(window, wine):
    """PhysXLoader.dll is missing and the game ships PhysX's installer (a stand-in that records its
    start): the outcome line names it, and "Instalar ahora" runs the installer with Windows'
    permission prompt and says how it ended. The twin without the installer offers nothing."""
    folder = window.install.folder
    (folder / "bin").mkdir(parents=True, exist_ok=True)
    shutil.copy(wine.probes / "physx_engine.exe", folder / "bin" / "olm_engine.exe")
    for shipped in (False, True):
        prerequisites = folder / "prerequisites"
        if shipped:
            prerequisites.mkdir()
            shutil.copy(wine.probes / "probe.exe", prerequisites / "PhysX_Setup.exe")
            (prerequisites / "PhysX_Setup.exe.exitcode").write_text("3010")
            (prerequisites / "prerequisites.txt").write_text(
                "[physx]\nname=NVIDIA PhysX System Software\ninstaller=PhysX_Setup.exe\narguments=/passive\n",
                encoding="utf-8")
            window.driver.click(IDOK)
        else:
            window.open()
            window.driver.click(IDOK)
        ended = window.driver.wait_for("El juego no pudo iniciarse (código 0xC0000135)")
        assert "A tu Windows le falta PhysXLoader.dll, que viene con «NVIDIA PhysX System Software»." in ended.text
        if not shipped:
            assert IDS["IDC_INSTALL_NOW"] not in ended.places
            continue
        assert ended.control(IDS["IDC_NOTICE"]) == (
            "El juego trae el instalador de «NVIDIA PhysX System Software», que se instala para todo el equipo: pulsa "
            "Instalar ahora y Windows te pedirá permiso.")
        assert IDS["IDC_INSTALL_NOW"] in ended.places
        window.driver.click(IDS["IDC_INSTALL_NOW"])
        said = window.driver.wait_for("«NVIDIA PhysX System Software» se ha instalado. Reinicia el equipo antes de jugar.")
        assert IDS["IDC_INSTALL_NOW"] not in said.places, "what did its work is not offered again"
        [started] = wait_for_probe_records(prerequisites / "PhysX_Setup.exe", 1)
        assert started["argv"][1:] == ["/passive"]


def test_the_last_runs_end_is_told_as_the_window_opens_whoever_started_it_and_its_own_start_is_recorded(window):
    """A crash from a shortcut, which no window saw, is told by the window that opens later; a
    start of the window's own is recorded as the window's."""
    folder = window.install.folder
    window.install.add_probe("bin/olm_engine.exe", exit_code=0)
    (folder / "game_runs.txt").write_text(
        "# Las últimas partidas\r\n2027-01-03 10:42:07\t2027-01-03 10:55:12\tacceso directo\t0xC0000005\t"
        "game_last_run.log\r\n", encoding="utf-8")
    page = window.open("La última partida")
    assert page.control(IDS["IDC_OUTCOME"]) == (
        "La última partida (3/1/2027 10:42:07, desde un acceso directo): El juego terminó con el código 0xC0000005: "
        "intentó usar memoria que no era suya (violación de acceso).")
    window.driver.click(IDOK)
    window.driver.wait_for("La partida terminó bien.")
    last = (folder / "game_runs.txt").read_text(encoding="utf-8").splitlines()[-1]
    assert last.split("\t")[2:4] == ["ventana de ajustes", "0x00000000"]
