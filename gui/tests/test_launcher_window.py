"""The launcher window, driven as a player would, on Qt's offscreen platform: settings, the
game's start and how it ended, the logs, and a settings file that cannot be written or read."""

import os
import re
import sys
import time
import types
from pathlib import Path

import pytest

olm_qt = pytest.importorskip("olm_qt")
if not olm_qt.HAVE_QT:
    pytest.skip("no Qt binding on this machine", allow_module_level=True)
import olm_crash_report  # noqa: E402
import olm_run_log  # noqa: E402
import olm_settings  # noqa: E402
import olm_single_instance  # noqa: E402
import olm_window  # noqa: E402
import olm_window_model  # noqa: E402

QtCore = olm_qt.QtCore
QtWidgets = olm_qt.QtWidgets

ROOT = Path(__file__).resolve().parents[2]
SCREENSHOTS = ROOT / "build" / "screenshots"
WAIT_SECONDS = 10
LOG_CUT_NOTE = "[…] (se muestra solo el final del registro)\n"
GET_FILES_BACK_TEXT = ("Puede que un antivirus haya quitado archivos del juego o que una copia o una descarga se quedara a "
                       "medias. Para recuperarlos, vuelve a ejecutar el instalador del juego, o descomprime otra vez su "
                       "ZIP en esta carpeta: tus ajustes y tus partidas se conservan.")


@pytest.fixture(scope="module")

def app():
    return QtWidgets.QApplication.instance() or QtWidgets.QApplication([])


class Game:
    """Stands in for starting Velmora.exe --play: records each start, or raises `error` there.
    The started game writes `log` as its run log (None: an engine that never started, which
    leaves the log alone) and ends with `code` after `delay` seconds, or its wait raises
    `wait_error`."""

    def __init__(self, code=0, delay=0.0, error=None, log=b"olm_engine: iniciando\r\n", wait_error=None,
                 rotate=False, log_name="game_last_run.log"):
        self.code, self.delay, self.error, self.log, self.wait_error = code, delay, error, log, wait_error
        self.rotate = rotate  # the last log becomes the previous one, as Velmora.exe does
        self.log_name = log_name  # where Velmora.exe had the game write
        self.starts = []

    def __call__(self, arguments, folder):
        self.starts.append((arguments, Path(folder)))
        if self.error is not None:
            raise self.error
        return RunningGame(self, Path(folder))


class RunningGame:
    def __init__(self, game, folder):
        self.game, self.folder = game, folder

    def wait(self):
        time.sleep(self.game.delay)
        last = self.folder / "game_last_run.log"
        if self.game.rotate and last.exists():
            last.replace(self.folder / "game_previous_run.log")
        if self.game.log is not None:
            (self.folder / self.game.log_name).write_bytes(self.game.log)
        if self.game.wait_error is not None:
            raise self.game.wait_error
        return self.game.code


class Boxes:
    """Stands in for the window's boxes: records (title, text, detail, question), answers `answer`;
    a question with buttons of its own is recorded in `choices` and answered with `choice`."""

    def __init__(self, answer=False, choice=1):
        self.answer, self.choice = answer, choice
        self.shown = []
        self.choices = []

    def __call__(self, title, text, detail=None, question=None):
        self.shown.append((title, text, detail, question))
        return self.answer

    def choose(self, title, text, buttons, default):
        self.choices.append((title, text, buttons, default))
        return self.choice


@pytest.fixture
def window(app, tmp_path):
    (tmp_path / "Velmora.exe").write_bytes(b"MZ")
    made = []

    def make(ini=None, log=None, previous=None, game=None, answer=False, running=None):
        for name, content in (("olm.ini", ini), ("game_last_run.log", log), ("game_previous_run.log", previous)):
            if content is not None:
                (tmp_path / name).write_bytes(content)
        w = olm_window.LauncherWindow(tmp_path, start_game=game or Game(), open_path=lambda p: w.opened.append(p),
                                      find_running_game=running or (lambda folder: None))
        w.opened = []
        w.game = w.start_game
        w.boxes = Boxes(answer)
        w.ask = w.boxes
        w.choose = w.boxes.choose
        w.show()
        app.processEvents()
        made.append(w)
        return w

    yield make
    for w in made:
        w.loaded = w.chosen()  # nothing left to ask about
        w.close()


def wait_until(app, condition, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"not within {WAIT_SECONDS} s: {what}")
        app.processEvents()
        time.sleep(0.01)
    app.processEvents()


def play_and_wait(app, w):
    w.play_button.click()
    wait_until(app, lambda: not w.game_running, "the game's end reached the window")


def choose(window, key, value):
    box = window.findChild(QtWidgets.QComboBox, key)
    box.setCurrentIndex(box.findData(value))


def log_text(w):
    return w.findChild(QtWidgets.QPlainTextEdit, "run_log").toPlainText()


def label(w, name):
    found = w.findChild(QtWidgets.QLabel, name)
    return found.text() if found.isVisible() else None


def screenshot(w, name):
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    assert w.grab().save(str(SCREENSHOTS / name))


# --- settings ---------------------------------------------------------------------------


def test_shows_the_file_values_and_the_last_run_log(window):
    w = window(b"fps_limit=30\nanisotropy=16\n", b"olm_engine: KEST_FPS_LIMIT=30\r\n")
    assert w.windowTitle() == "Velmora"
    assert w.chosen() == {"fps_limit": "30", "anisotropy": "16", "rcas": "1", "frames_queued": "1",
                          "async_shaders": "1"}
    log = w.findChild(QtWidgets.QPlainTextEdit, "run_log")
    assert log.isReadOnly()
    assert "KEST_FPS_LIMIT=30" in log.toPlainText()
    assert label(w, "file_notice") is None and label(w, "game_outcome") is None
    screenshot(w, "launcher.png")


def test_guardar_writes_only_what_was_changed(window, tmp_path):
    w = window(b"# mis ajustes\r\nfps_limit = 60\r\nanisotropy=3\r\n")
    choose(w, "fps_limit", "30")
    choose(w, "rcas", "0")
    w.save_button.click()
    assert (tmp_path / "olm.ini").read_bytes() == b"# mis ajustes\r\nfps_limit = 30\r\nanisotropy=3\r\nrcas=0\r\n"
    assert w.boxes.shown == [] and w.game.starts == []


# (file, key, what its list shows for the file's value): no Python quotes anywhere.
ODD_VALUES = [
    (b"fps_limit=45\n", "fps_limit", "45 (en el archivo; el juego usa 60)"),
    (b"fps_limit=\n", "fps_limit", "(vacío) (en el archivo; el juego usa 60)"),
    (b"rcas=yes\n", "rcas", "valor del archivo: yes"),
    (b"anisotropy=3\n", "anisotropy", "valor del archivo: 3"),
]


@pytest.mark.parametrize("ini, key, shown", ODD_VALUES)
def test_an_odd_value_shows_what_the_game_makes_of_it_and_is_kept(window, tmp_path, ini, key, shown):
    w = window(ini)
    box = w.findChild(QtWidgets.QComboBox, key)
    assert box.currentText() == shown
    assert "'" not in "".join(box.itemText(i) for i in range(box.count()))
    w.save_button.click()
    assert (tmp_path / "olm.ini").read_bytes() == ini


def test_a_missing_settings_file_is_made_from_the_commented_default_in_windows_line_ends(window, tmp_path):
    w = window()
    choose(w, "frames_queued", "3")
    w.save_button.click()
    made = (tmp_path / "olm.ini").read_bytes()
    assert made.startswith(b"# Ajustes de Velmora. Velmora.exe lee estas cinco claves al iniciar\r\n")
    assert made.endswith(b"fps_limit=60\r\nanisotropy=8\r\nrcas=1\r\nframes_queued=3\r\nasync_shaders=1\r\n")
    assert made.count(b"\n") == made.count(b"\r\n") == 16


# --- playing and how the game ended ----------------------------------------------------------


def test_jugar_saves_hides_the_window_while_the_game_runs_and_closes_after_a_clean_end(window, app, tmp_path):
    w = window(b"rcas=1\n", game=Game(code=0, delay=0.3))
    choose(w, "frames_queued", "3")
    w.play_button.click()
    assert (tmp_path / "olm.ini").read_bytes() == b"rcas=1\nframes_queued=3\n"
    assert not w.isVisible() and w.game_running
    w.play_button.click()  # nothing may start a second game meanwhile
    w.play()
    wait_until(app, lambda: not w.game_running, "the game ended")
    assert w.game.starts == [([str(tmp_path / "Velmora.exe"), "--play"], tmp_path)]
    assert not w.isVisible()
    assert w.boxes.shown == []


# A game that could not start, nothing of its own missing: what most often fails a start.
REINSTALL = ("Puede que a tu Windows le falte un componente que el juego necesita, como los de Visual C++ "
             "(Microsoft Visual C++ Redistributable): instálalo y vuelve a jugar.")
# Written out here, not read from the window's own table: a game's own codes in decimal (negative
# ones as the game returned them), the crash codes Windows gives in hex, each with what it means.
EXIT_CODES = [
    (1, "El juego terminó con el código 1: informó de un error; las últimas líneas de su registro, "
        "arriba, pueden decir por qué."),
    (3, "El juego terminó con el código 3."),
    (255, "El juego terminó con el código 255."),
    (0xBFFFFFFF, "El juego terminó con el código -1073741825."),
    (0xC0000000, "El juego terminó con el código 0xC0000000: sufrió un error grave y Windows lo cerró."),
    (0xC0000005, "El juego terminó con el código 0xC0000005: intentó usar memoria que no era suya "
                 "(violación de acceso)."),
    (0xC0000135, f"El juego no pudo iniciarse (código 0xC0000135): falta un archivo DLL que necesita. {REINSTALL}"),
    (0xC000007B, "El juego no pudo iniciarse (código 0xC000007B): un archivo DLL que necesita no es de la versión "
                 f"correcta (32 o 64 bits). {REINSTALL}"),
    (0xC0000142, f"El juego no pudo iniciarse (código 0xC0000142): un archivo DLL que necesita no pudo iniciarse. "
                 f"{REINSTALL}"),
    (0xC000001D, "El juego terminó con el código 0xC000001D: usó una instrucción que el procesador de este "
                 "equipo no tiene."),
    (0xC0000409, "El juego terminó con el código 0xC0000409: detectó un fallo en sí mismo y se detuvo por "
                 "seguridad."),
    (0xC00000FD, "El juego terminó con el código 0xC00000FD: agotó su pila (desbordamiento de pila)."),
    (0xC0000017, "El juego terminó con el código 0xC0000017: no había memoria suficiente: cierra otros programas y "
                 "vuelve a intentarlo."),
    (0xC000013A, "El juego terminó con el código 0xC000013A: lo cerraron desde fuera (Ctrl+C o al cerrar su "
                 "consola)."),
    (0xC0000374, "El juego terminó con el código 0xC0000374: su memoria se dañó (montón dañado)."),
    (0xC0001234, "El juego terminó con el código 0xC0001234: sufrió un error grave y Windows lo cerró."),
    (0xE06D7363, "El juego terminó con el código 0xE06D7363: un error interno del juego (una excepción de C++) "
                 "quedó sin tratar."),
    (0xFFFFFFFF, "El juego terminó con el código -1."),
]


@pytest.mark.parametrize("code, line", EXIT_CODES, ids=[f"0x{c:08X}" for c, _ in EXIT_CODES])
def test_a_game_that_ends_badly_brings_the_window_back_with_what_the_code_means(window, app, tmp_path, code, line):
    w = window(b"rcas=1\n", b"before the run\n",
               game=Game(code=code, delay=0.05, log=b"line\n" * 200 + b"fatal: the last line\n"))
    w.play_button.click()
    assert not w.isVisible()
    wait_until(app, lambda: not w.game_running, "the game ended")
    assert w.isVisible() and w.play_button.isEnabled()
    assert label(w, "game_outcome") == line
    assert log_text(w).endswith("fatal: the last line"), "the log is loaded again"
    assert w.boxes.shown == []


def test_the_dll_code_in_the_players_words(window, app):
    w = window(game=Game(code=0xC0000135),
               log=b"olm_engine: iniciando\r\nolm_engine: cargando out\\olm_test\\boot-linked.bin\r\n")
    play_and_wait(app, w)
    assert label(w, "game_outcome") == (
        f"El juego no pudo iniciarse (código 0xC0000135): falta un archivo DLL que necesita. {REINSTALL}")
    screenshot(w, "launcher-after-a-failed-run.png")


PHYSX_ENGINE = Path(__file__).resolve().parents[2] / "build" / "windows" / "tests" / "probes" / "physx_engine.exe"
# Wine's own Windows DLLs (PE files): Windows' system folder for these tests, off Windows.
WINE_DLLS = Path("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows")


@pytest.mark.skipif(not PHYSX_ENGINE.is_file() or not WINE_DLLS.is_dir(),
                    reason="the Windows build's stand-in engines, or Wine's DLLs, are not there")
@pytest.mark.parametrize("there", [False, True], ids=["PhysX missing", "the twin, PhysX there"])
def test_a_start_windows_ended_for_a_dll_names_what_windows_lacks(window, app, tmp_path, monkeypatch, there):
    """The engine imports a DLL Windows does not carry: the window names it and its package, as
    Velmora.exe's box does, and asks for no reinstall; with the DLL there, nothing is named."""
    monkeypatch.setattr(olm_window_model, "windows_folders", lambda: (str(WINE_DLLS), "", "/nowhere"))
    (tmp_path / "bin").mkdir()
    (tmp_path / "bin" / "olm_engine.exe").write_bytes(PHYSX_ENGINE.read_bytes())
    if there:
        (tmp_path / "bin" / "PhysXLoader.dll").write_bytes((PHYSX_ENGINE.parent / "PhysXLoader.dll").read_bytes())
    w = window(game=Game(code=0xC0000135))
    play_and_wait(app, w)
    lacking = ("A tu Windows le falta PhysXLoader.dll, que viene con «NVIDIA PhysX System Software». Instálalo "
               "desde la página de NVIDIA y vuelve a jugar.")
    if there:
        assert label(w, "game_outcome") == (
            f"El juego no pudo iniciarse (código 0xC0000135): falta un archivo DLL que necesita. {REINSTALL}")
    else:
        assert label(w, "game_outcome") == (
            f"El juego no pudo iniciarse (código 0xC0000135): falta un archivo DLL que necesita. {lacking}")


@pytest.mark.skipif(not PHYSX_ENGINE.is_file() or not WINE_DLLS.is_dir(),
                    reason="the Windows build's stand-in engines, or Wine's DLLs, are not there")
@pytest.mark.parametrize("shipped", [True, False], ids=["the game ships PhysX's installer", "the twin, it does not"])
def test_instalar_ahora_runs_what_the_game_ships_for_what_windows_lacks(window, app, tmp_path, monkeypatch, shipped):
    """After a start that lacked PhysXLoader.dll, "Instalar ahora" hands the installer the game
    ships to Windows' permission prompt (a stand-in here) and tells how it ended; a failure leaves
    the offer, a success takes it away. Without the installer there is no offer."""
    monkeypatch.setattr(olm_window_model, "windows_folders", lambda: (str(WINE_DLLS), "", "/nowhere"))
    (tmp_path / "bin").mkdir()
    (tmp_path / "bin" / "olm_engine.exe").write_bytes(PHYSX_ENGINE.read_bytes())
    if shipped:
        (tmp_path / "prerequisites").mkdir()
        (tmp_path / "prerequisites" / "prerequisites.txt").write_text(
            "[physx]\nname=NVIDIA PhysX System Software\ninstaller=PhysX_Setup.exe\narguments=/passive\n",
            encoding="utf-8")
    runs = []
    endings = iter([(1, 0), (0, 0)])  # the player says no, then yes

    def run_installer(program, arguments, folder):
        runs.append((program, arguments, folder))
        return next(endings)

    w = window(game=Game(code=0xC0000135))
    w.run_installer = run_installer
    play_and_wait(app, w)
    button = w.findChild(QtWidgets.QPushButton, "install_now_button")
    if not shipped:
        assert not button.isVisible() and label(w, "file_notice") is None
        return
    assert button.isVisible() and button.text() == "Instalar ahora"
    assert label(w, "file_notice") == ("El juego trae el instalador de «NVIDIA PhysX System Software», que se "
                                       "instala para todo el equipo: pulsa Instalar ahora y Windows te pedirá permiso.")
    button.click()
    wait_until(app, lambda: not w.installing, "the installer's end reached the window")
    assert runs == [("\\".join((str(tmp_path), "prerequisites", "PhysX_Setup.exe")), "/passive",
                     "\\".join((str(tmp_path), "prerequisites")))]
    assert label(w, "game_outcome") == ("«NVIDIA PhysX System Software» no se ha instalado: no diste permiso a Windows "
                                        "para instalarlo. El juego no podrá iniciarse sin él.")
    assert button.isVisible(), "a failure leaves the offer"
    button.click()
    wait_until(app, lambda: not w.installing, "the installer's end reached the window")
    assert label(w, "game_outcome") == "«NVIDIA PhysX System Software» se ha instalado. Ya puedes volver a jugar."
    assert not button.isVisible() and label(w, "file_notice") is None


@pytest.mark.skipif(not PHYSX_ENGINE.is_file() or not WINE_DLLS.is_dir(),
                    reason="the Windows build's stand-in engines, or Wine's DLLs, are not there")
@pytest.mark.parametrize("engine", [True, False], ids=["an engine that needs PhysX", "the twin, no engine"])
def test_the_report_says_what_the_players_windows_lacks(tmp_path, monkeypatch, engine):
    import datetime

    import olm_report_privacy
    import olm_support_report

    monkeypatch.setattr(olm_window_model, "windows_folders", lambda: (str(WINE_DLLS), "", "/nowhere"))
    if engine:
        (tmp_path / "bin").mkdir()
        (tmp_path / "bin" / "olm_engine.exe").write_bytes(PHYSX_ENGINE.read_bytes())
    facts = olm_support_report.ReportFacts("Sombra", "1.0.0", "sombra", None)
    text = olm_support_report.report_text(olm_window_model.WindowModel(tmp_path), facts, datetime.datetime.now(),
                                          "Windows 10.0", olm_report_privacy.PlayerNames((), None, None))
    section = ("\n\n== Lo que le falta a Windows ==\nA tu Windows le falta PhysXLoader.dll, que viene con «NVIDIA "
               "PhysX System Software». Instálalo desde la página de NVIDIA y vuelve a jugar.\n")
    if engine:
        assert text.endswith(section), text[-400:]
    else:
        assert "Lo que le falta a Windows" not in text


def test_a_game_that_cannot_start_is_said_so_and_the_window_stays(window, app):
    w = window(game=Game(error=OSError(2, "No such file or directory")))
    w.play_button.click()
    assert w.isVisible() and not w.game_running and w.play_button.isEnabled()
    [(title, text, detail, question)] = w.boxes.shown
    assert title == "No se puede iniciar el juego" and detail == "No such file or directory" and question is None


def test_jugar_without_the_program_says_so_and_stays_open(window, tmp_path):
    w = window()
    (tmp_path / "Velmora.exe").unlink()
    w.play_button.click()
    assert w.game.starts == []
    assert [box[0] for box in w.boxes.shown] == ["No se puede iniciar el juego"]
    assert w.isVisible()


# --- logs --------------------------------------------------------------------------------------


def visible_lines(w):
    """The first and the last line numbers the log view shows."""
    view = w.findChild(QtWidgets.QPlainTextEdit, "run_log")
    area = view.viewport().rect()
    first = view.cursorForPosition(area.topLeft()).blockNumber()
    last = view.cursorForPosition(QtCore.QPoint(0, area.bottom() - 2)).blockNumber()
    return first, last, view.document().blockCount() - 1


def test_the_log_view_is_scrolled_to_its_last_line(window, app):
    w = window(log=b"".join(b"line %d\n" % i for i in range(2000)))
    wait_until(app, lambda: visible_lines(w)[1] == 1999, "the last line in view")
    first, last, final = visible_lines(w)
    assert last == final == 1999 and first < last - 1, "the last lines fill the view"


def test_after_two_identical_failures_the_log_is_in_view_both_times(window, app, tmp_path):
    log = b"".join(b"olm_engine: paso %d\r\n" % i for i in range(60)) + b"olm_engine: error fatal\r\n"
    w = window(log=log, game=Game(code=0xC0000005, log=log))
    for attempt in (1, 2):
        play_and_wait(app, w)
        wait_until(app, lambda: visible_lines(w)[1] == 60, f"the last line in view after failure {attempt}")
        first, last, final = visible_lines(w)
        assert last == final == 60 and first < last - 1, f"failure {attempt}: more than one line shows"
        assert log_text(w).endswith("olm_engine: error fatal")
    screenshot(w, "launcher-after-two-failures.png")


def test_a_long_run_log_shows_its_end(window):
    w = window(log=b"early line\n" * 50000 + b"the last line\n")
    text = log_text(w)
    assert text.startswith(LOG_CUT_NOTE.strip())
    assert text.endswith("the last line\n") or text.endswith("the last line")
    assert len(text) <= olm_run_log.LOG_TAIL_BYTES + len(LOG_CUT_NOTE)


@pytest.mark.parametrize("character", ["ñ", "¿", "€", "😀"],
                         ids=["two bytes", "two bytes, the last 0xBF", "three bytes", "four bytes"])
def test_a_log_cut_inside_a_character_shows_its_tail_as_written(tmp_path, character):
    encoded = character.encode("utf-8")
    tail = "ñandú dice: fin\n".encode("utf-8") * 20000
    for into in range(1, len(encoded)):
        # The last LOG_TAIL_BYTES start `into` bytes inside the character.
        log = tmp_path / f"cut{into}.log"
        suffix = tail[len(tail) - (olm_run_log.LOG_TAIL_BYTES - (len(encoded) - into)):]
        if not suffix.startswith(b"\xc3") and not suffix[:1].isascii():
            suffix = suffix[1:]
        log.write_bytes(b"x" * 1000 + encoded + suffix)
        text, exists = olm_run_log.read_log_tail(log)
        assert exists and text.startswith(LOG_CUT_NOTE)
        shown = text[len(LOG_CUT_NOTE):]
        # Booleans, not the text: a failing comparison of 256 KiB of text takes pytest minutes to show.
        mojibake = "Ã" in shown or "\ufffd" in shown
        assert not mojibake, f"{into} bytes into {character!r}: the tail starts {shown[:20]!r}"
        assert shown.endswith("ñandú dice: fin\n")


def test_without_a_run_log_says_there_is_none(window):
    w = window()
    assert log_text(w) == olm_window.NO_LOG_TEXT
    # There, so that nothing moves when a previous log appears, but off.
    assert w.previous_button.isVisible() and not w.previous_button.isEnabled()


def test_the_previous_runs_log_can_be_shown_and_both_opened(window, tmp_path):
    w = window(log=b"this run\n", previous=b"the run that crashed\n")
    assert w.previous_button.isEnabled()
    w.previous_button.click()
    assert log_text(w) == "the run that crashed"
    w.open_log_button.click()
    w.previous_button.click()
    assert log_text(w) == "this run"
    w.open_log_button.click()
    w.open_folder_button.click()
    assert w.opened == [tmp_path / "game_previous_run.log", tmp_path / "game_last_run.log", tmp_path]


# --- a settings file that cannot be written ----------------------------------------------------


def refuse_writes(monkeypatch):
    def refuse(*_args):
        raise PermissionError(13, "Permission denied")

    monkeypatch.setattr(olm_settings.os, "replace", refuse)


@pytest.mark.parametrize("answer", [True, False], ids=["Sí plays", "No does not"])
def test_a_failed_save_asks_whether_to_play_with_the_file_as_it_is(window, app, tmp_path, monkeypatch, answer):
    w = window(b"rcas=1\n", game=Game(code=0), answer=answer)
    refuse_writes(monkeypatch)
    choose(w, "rcas", "0")
    w.play_button.click()
    [(title, text, detail, question)] = w.boxes.shown
    assert title == "No se pudieron guardar los ajustes"
    assert text == f"No se pudo guardar {tmp_path / 'olm.ini'}: otro programa puede tenerlo abierto, o no tienes permiso para escribir ahí."
    assert detail == "Permission denied"
    assert question == "¿Jugar con los ajustes que tiene el archivo?"
    wait_until(app, lambda: not w.game_running, "the game ended")
    assert w.game.starts == ([([str(tmp_path / "Velmora.exe"), "--play"], tmp_path)] if answer else [])
    assert (tmp_path / "olm.ini").read_bytes() == b"rcas=1\n"


def test_a_failed_guardar_says_why_and_asks_nothing(window, tmp_path, monkeypatch):
    w = window(b"rcas=1\n")
    refuse_writes(monkeypatch)
    choose(w, "rcas", "0")
    w.save_button.click()
    [(title, text, detail, question)] = w.boxes.shown
    assert (title, question) == ("No se pudieron guardar los ajustes", None)
    assert "Permission denied" not in text
    assert w.game.starts == []


@pytest.mark.parametrize("labels, keyed", [
    (["Guardar", "No guardar", "Cancelar"], ["&Guardar", "&No guardar", "&Cancelar"]),
    (["Convertir y jugar", "Jugar sin convertir", "Cancelar"], ["&Convertir y jugar", "&Jugar sin convertir", "C&ancelar"]),
    (["Sí", "No"], ["&Sí", "&No"]),
    (["abc", "Abc"], ["&abc", "A&bc"]),
], ids=["closing", "playing an unreadable file", "yes or no", "letter case makes no second key"])
def test_each_box_button_gets_an_access_key_of_its_own_as_in_the_other_window(labels, keyed):
    assert olm_window_model.with_access_keys(labels) == keyed


def test_the_failed_save_box_as_the_player_sees_it(window, app, tmp_path, monkeypatch):
    w = window(b"rcas=1\n")
    seen = []

    def show_without_waiting(dialog):
        dialog.show()
        app.processEvents()
        screenshot(dialog, "launcher-failed-save.png")
        seen.append((dialog.windowTitle(), dialog.text(), dialog.informativeText(),
                     sorted(button.text() for button in dialog.buttons()), dialog.defaultButton().text()))
        dialog.close()
        return QtWidgets.QMessageBox.No

    monkeypatch.setattr(olm_window, "run_modal", show_without_waiting)
    text = f"No se pudo guardar {tmp_path / 'olm.ini'}: el archivo es de solo lectura."
    answer = olm_window.LauncherWindow.ask(w, "No se pudieron guardar los ajustes", text, "Permission denied",
                                             olm_window.PLAY_ANYWAY)
    assert answer is False
    assert seen == [("Velmora - No se pudieron guardar los ajustes", f"{text}\n\n{olm_window.PLAY_ANYWAY}",
                     "Detalle del sistema: Permission denied", ["&No", "&Sí"], "&No")]


def with_product_name(name: str) -> bytes:
    """A program's bytes as far as its name goes: a version information string entry, ProductName,
    as the resource compiler lays it out (lengths, type, key, then the value on a 32-bit boundary)."""
    key = "ProductName\0".encode("utf-16-le")
    value = (name + "\0").encode("utf-16-le")
    entry = (6 + len(key) + 2 + len(value)).to_bytes(2, "little") + (len(name) + 1).to_bytes(2, "little") + \
        (1).to_bytes(2, "little") + key + b"\0\0" + value
    return b"MZ" + b"\0" * 62 + entry


@pytest.mark.parametrize("program, name", [
    (with_product_name("La Sombra del Ñandú"), "La Sombra del Ñandú"),
    (with_product_name("Tom & Ana"), "Tom & Ana"),
    (b"MZ a program without version information", None),
])
def test_the_games_name_is_read_from_its_programs_version_information(tmp_path, program, name):
    (tmp_path / "Velmora.exe").write_bytes(program)
    assert olm_crash_report.product_name(tmp_path / "Velmora.exe") == name
    assert olm_crash_report.product_name(tmp_path / "none.exe") is None


def test_velmoras_own_program_names_velmora():
    built = ROOT / "build" / "windows" / "Velmora.exe"
    if not built.is_file():
        pytest.skip("no Windows build")
    assert olm_crash_report.product_name(built) == "Velmora"


def test_a_studios_game_carries_its_name_in_the_title_the_boxes_and_the_outcome(window, app, tmp_path, monkeypatch):
    (tmp_path / "Velmora.exe").write_bytes(with_product_name("La Sombra del Ñandú"))
    w = window(log=b"an older run\n", game=Game(code=1, log=None))
    assert w.windowTitle() == "La Sombra del Ñandú"
    seen = []

    def show_without_waiting(dialog):
        seen.append(dialog.windowTitle())
        return QtWidgets.QMessageBox.No

    monkeypatch.setattr(olm_window, "run_modal", show_without_waiting)
    olm_window.LauncherWindow.ask(w, "No se pudieron guardar los ajustes", "texto")
    assert seen == ["La Sombra del Ñandú - No se pudieron guardar los ajustes"]
    play_and_wait(app, w)
    assert label(w, "game_outcome") == "El juego no llegó a iniciarse. El aviso de La Sombra del Ñandú te ha dicho por qué."


@pytest.mark.parametrize("dll_there", [False, True], ids=["the DLL gone", "the twin, every file whole"])
def test_a_game_that_could_not_start_names_the_missing_file_in_the_outcome(window, app, tmp_path, dll_there):
    sys.path.insert(0, str(ROOT / "tests" / "data"))
    from file_lists import write_file_list

    (tmp_path / "bin").mkdir()
    (tmp_path / "bin" / "motor_sonido.dll").write_bytes(b"MZ sonido")
    write_file_list(tmp_path, ["Velmora.exe", "bin/motor_sonido.dll"])
    if not dll_there:
        (tmp_path / "bin" / "motor_sonido.dll").unlink()
    w = window(game=Game(code=0xC0000135, log=b""))
    play_and_wait(app, w)
    outcome = label(w, "game_outcome")
    assert outcome.startswith("El juego no pudo iniciarse (código 0xC0000135)")
    assert (outcome == "El juego no pudo iniciarse (código 0xC0000135): falta un archivo DLL que necesita. Falta "
                       "bin\\motor_sonido.dll: puede que un antivirus haya quitado archivos del juego; vuelve a ejecutar el "
                       "instalador del juego o descomprime otra vez su ZIP en esta carpeta.") != dll_there


def lay_out_listed_game(folder):
    sys.path.insert(0, str(ROOT / "tests" / "data"))
    from file_lists import write_file_list

    files = {"bin/motor_sonido.dll": b"MZ sonido", "datos/mazmorra ñ/sala.dat": b"la sala"}
    for name, content in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(content)
    write_file_list(folder, ["Velmora.exe", *files])


def check_and_wait(app, w):
    w.check_button.click()
    wait_until(app, lambda: w.check_run is None, "the check's end reached the window")


def test_comprobar_archivos_says_every_file_is_well_or_names_what_is_missing_or_changed(window, app, tmp_path):
    lay_out_listed_game(tmp_path)
    w = window(log=b"olm_engine: la partida\n")
    check_and_wait(app, w)
    assert w.log_title.text() == "Comprobación de los archivos del juego:"
    assert log_text(w) == "Los 3 archivos del juego están bien."
    (tmp_path / "datos" / "mazmorra ñ" / "sala.dat").write_bytes(b"LA SALA")  # the same size
    (tmp_path / "bin" / "motor_sonido.dll").unlink()
    check_and_wait(app, w)
    assert log_text(w) == ("Faltan o han cambiado estos archivos del juego:\nbin\\motor_sonido.dll (no está)\n"
                           "datos\\mazmorra ñ\\sala.dat (ha cambiado)\n\n" + GET_FILES_BACK_TEXT)
    # A new check shows only its progress: the last one's words go while it runs.
    (tmp_path / "bin" / "motor_sonido.dll").write_bytes(b"MZ sonido")
    w.check_button.click()
    assert log_text(w) == "" and w.log_title.text() == "Comprobación de los archivos del juego:"
    wait_until(app, lambda: w.check_run is None, "the check's end reached the window")
    assert log_text(w) == ("Falta o ha cambiado este archivo del juego:\ndatos\\mazmorra ñ\\sala.dat (ha cambiado)\n\n"
                           + GET_FILES_BACK_TEXT)
    screenshot(w, "launcher-check.png")
    # The button beside the log goes back to it.
    w.previous_button.click()
    assert log_text(w) == "olm_engine: la partida"
    assert w.log_title.text().startswith("Registro de la última partida")


def test_comprobar_archivos_without_a_list_says_it_cannot_check(window, app):
    w = window()
    w.check_button.click()
    assert log_text(w) == ("No se puede comprobar: esta instalación no tiene la lista de sus archivos (es de una versión "
                           "anterior del juego).")
    assert w.check_run is None


def test_comprobar_archivos_can_be_stopped_and_the_window_answers_meanwhile(window, app, tmp_path):
    lay_out_listed_game(tmp_path)
    with open(tmp_path / "grande.pak", "wb") as big:
        big.truncate(3 * 1024 ** 3)  # sparse here: a few seconds to hash
    with open(tmp_path / "olm_files.sha256", "ab") as listed:
        listed.write(f"# {3 * 1024 ** 3} grande.pak\n{'0' * 64}  grande.pak\n".encode())
    w = window()
    w.check_button.click()
    wait_until(app, lambda: w.status.text().startswith("Comprobando los archivos:") and " de 4 (" in w.status.text(),
               "the check's progress")
    assert w.check_button.text() == "Detener" and w.check_bar.isVisible()
    choose(w, "fps_limit", "30")
    w.check_button.click()
    assert w.check_run is None, "a stop never waits for the check's thread"
    assert log_text(w) == "Comprobación detenida: no se ha comprobado todo."
    assert w.check_button.text() == "Comprobar archivos" and not w.check_bar.isVisible()
    assert w.status.text() == "Cambios sin guardar", "the choice made meanwhile is the player's"


@pytest.mark.skipif(not hasattr(os, "mkfifo"), reason="a read that blocks is made of a named pipe")
def test_a_check_blocked_in_a_read_never_holds_the_window(window, app, tmp_path):
    lay_out_listed_game(tmp_path)
    os.mkfifo(tmp_path / "bloqueo.pak")  # no one writes: opening it to read waits for good
    with open(tmp_path / "olm_files.sha256", "ab") as listed:
        listed.write(f"# 3 bloqueo.pak\n{'0' * 64}  bloqueo.pak\n".encode())
    w = window()
    w.check_button.click()
    run = w.check_run
    wait_until(app, lambda: run._thread_ids and run._thread.is_alive(), "the check's thread")
    time.sleep(0.3)
    assert run._thread.is_alive(), "the read blocks"
    started = time.monotonic()
    w.check_button.click()
    assert time.monotonic() - started < 1.0 and w.check_run is None
    assert log_text(w) == "Comprobación detenida: no se ha comprobado todo."
    # A new check and a close while the first still waits: neither waits for it.
    w.check_button.click()
    second = w.check_run
    started = time.monotonic()
    w.close()
    assert time.monotonic() - started < 1.0 and not w.isVisible()
    # Once the pipe has a writer, the abandoned threads end.
    deadline = time.monotonic() + 10
    while (run._thread.is_alive() or second._thread.is_alive()) and time.monotonic() < deadline:
        try:
            os.close(os.open(tmp_path / "bloqueo.pak", os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass  # no reader at this moment
        time.sleep(0.05)
    assert not run._thread.is_alive() and not second._thread.is_alive()


@pytest.mark.parametrize("size, text", [(0, "0 bytes"), (1023, "1023 bytes"), (1024, "1 KB"), (350 * 1024, "350 KB"),
                                        (1024 ** 2, "1,0 MB"), (13107200, "12,5 MB"), (3650722201, "3,4 GB"),
                                        (1800000000000000000, "1676380634,3 GB")])
def test_sizes_read_as_velmoras_window_writes_them(size, text):
    assert olm_window_model.size_text(size) == text


def test_crear_informe_writes_one_file_with_every_part_and_no_profile_path(window, app, tmp_path, monkeypatch):
    import datetime

    import olm_support_report

    profile = tmp_path / "perfil de Ana"
    game = profile / "AppData" / "Local" / "Programs" / "La Sombra"
    desktop = profile / "Desktop"
    desktop.mkdir(parents=True)
    game.mkdir(parents=True)
    (game / "Velmora.exe").write_bytes(with_product_name("La Sombra del Ñandú"))
    lay_out_listed_game(game)
    (game / "bin" / "motor_sonido.dll").unlink()
    (game / "olm.ini").write_bytes(b"fps_limit=45\r\nanisotropy=16\r\n")
    (game / "game_last_run.log").write_bytes(f"olm_engine: guardado en {profile}\\Saves\r\n".encode())
    (game / "olm_launcher_error.log").write_text(f"Traceback: {str(profile).upper()}\\olm_window.py\n")
    monkeypatch.setattr(olm_support_report, "desktop_folder", lambda: desktop)
    monkeypatch.setattr(olm_support_report, "user_profile", lambda: profile)
    monkeypatch.setattr(olm_support_report, "windows_version_text", lambda: "Windows 10.0, compilación 19045")
    w = olm_window.LauncherWindow(game, start_game=Game(), open_path=lambda p: opened.append(p))
    opened = []
    w.report_button.click()
    [report] = desktop.glob("Informe de La Sombra del Ñandú *.txt")
    assert re.fullmatch(r"Informe de La Sombra del Ñandú \d{4}-\d\d-\d\d \d\d-\d\d\.txt", report.name)
    assert log_text(w).startswith(f"Se ha guardado el informe en tu escritorio:\n{report}\n")
    assert opened == [desktop], "its folder opens"
    data = report.read_bytes()
    assert data.startswith(b"\xef\xbb\xbfInforme de La Sombra del \xc3\x91and\xc3\xba para su soporte\r\n")
    text = data.decode("utf-8-sig").replace("\r\n", "\n")
    for part in ("Juego: La Sombra del Ñandú\n", "Windows: Windows 10.0, compilación 19045\n",
                 "Carpeta del juego: %USERPROFILE%/AppData/Local/Programs/La Sombra\n".replace("/", os.sep),
                 "== olm.ini, tal como está ==\nfps_limit=45\nanisotropy=16",
                 "KEST_RCAS=1\nKEST_ANISOTROPY=16\nKEST_FRAMES_AHEAD=1\nKEST_ASYNC_SHADERS=1\nKEST_FPS_LIMIT=60",
                 "Esta ventana no ha iniciado el juego desde que se abrió.",
                 "olm_engine: guardado en %USERPROFILE%\\Saves", "Traceback: %USERPROFILE%\\olm_window.py",
                 "No hay registro de la partida anterior.",
                 "Comprobación rápida, que solo compara los tamaños («Comprobar archivos» no se ha usado en esta "
                 "ventana):\nFalta o ha cambiado este archivo del juego:\nbin\\motor_sonido.dll (no está)"):
        assert part in text, part
    assert str(profile).lower() not in text.lower()
    # A second report never replaces the first; after "Comprobar archivos" it gives that check's
    # words and time, not the quick check's.
    (game / "bin" / "motor_sonido.dll").write_bytes(b"MZ SONIDO")  # its size, not its content
    check_and_wait(app, w)
    w.report_button.click()
    reports = sorted(desktop.glob("Informe de La Sombra del Ñandú *.txt"), key=lambda p: p.stat().st_mtime_ns)
    assert len(reports) == 2
    text = reports[-1].read_bytes().decode("utf-8-sig").replace("\r\n", "\n")
    assert re.search(r"== Los archivos del juego ==\nComprobación completa \(«Comprobar archivos»\) del "
                     r"\d\d/\d\d/\d{4} a las \d\d:\d\d:\d\d:\nFalta o ha cambiado este archivo del juego:\n"
                     r"bin\\motor_sonido\.dll \(ha cambiado\)", text), text
    assert "en su sitio" not in text
    w.close()



def test_a_report_never_replaces_an_earlier_one_of_the_same_minute(tmp_path):
    import datetime

    import olm_support_report

    desktop = tmp_path / "Escritorio"
    desktop.mkdir()
    (tmp_path / "juego").mkdir()
    model = olm_window_model.WindowModel(tmp_path / "juego")
    facts = olm_support_report.ReportFacts("Tom: El Regreso", "1.0.0", "tom", None)
    now = datetime.datetime(2026, 12, 16, 10, 42, 7)
    written = [olm_support_report.write_report(model, facts, desktop, now, "Windows 10.0", tmp_path)
               for _ in range(3)]
    assert [p.name for p in written] == ["Informe de Tom- El Regreso 2026-12-16 10-42.txt",
                                         "Informe de Tom- El Regreso 2026-12-16 10-42 (2).txt",
                                         "Informe de Tom- El Regreso 2026-12-16 10-42 (3).txt"]
    data = written[0].read_bytes()
    assert data.startswith(b"\xef\xbb\xbfInforme de Tom: El Regreso para su soporte\r\n") and b"\n\n" not in data

@pytest.mark.parametrize("over", [False, True], ids=["at the limit", "one byte over"])
def test_the_report_copies_files_up_to_their_limits_and_counts_a_whole_installation(tmp_path, over):
    import datetime

    import olm_report_privacy
    import olm_support_report

    settings = b"# primera\r\n"
    settings += b"x" * (64 * 1024 - len(settings) - 9 + over) + b"\r\n# fin\r\n"
    assert len(settings) == 64 * 1024 + over
    (tmp_path / "olm.ini").write_bytes(settings)
    (tmp_path / "olm_launcher_error.log").write_bytes(b"Traceback: el principio\r\n" + b"y" * (300 * 1024) +
                                                      b"\r\nEl final del error\r\n")
    sys.path.insert(0, str(ROOT / "tests" / "data"))
    from file_lists import write_file_list

    names = [f"datos/f{i}.dat" for i in range(37)]
    (tmp_path / "datos").mkdir()
    for name in names:
        (tmp_path / name).write_bytes(b"z")
    write_file_list(tmp_path, names)
    facts = olm_support_report.ReportFacts("Sombra", "1.0.0", "sombra", None)
    text = olm_support_report.report_text(olm_window_model.WindowModel(tmp_path), facts, datetime.datetime.now(),
                                          "Windows 10.0", olm_report_privacy.PlayerNames((), None, None))
    assert ("# primera" in text) == (not over)
    assert ("[…] (se muestra solo el final del registro)\n" in text.split("== Lo que el juego")[0]) == over
    assert "# fin" in text and "El final del error" in text and "el principio" not in text
    assert "Los 37 archivos de la lista están en su sitio y con su tamaño." in text


# --- a settings file the game cannot read -------------------------------------------------------

NOTICE_FILES = [
    ("# Ajustes ñ\r\nfps_limit=30\r\nrcas=0\r\n".encode("utf-16"), "el juego no puede leerlo y usa los valores por defecto",
     "# Ajustes ñ\r\nfps_limit=30\r\nrcas=0\r\n".encode("utf-8")),
    (b"\xfe\xff" + "# Ajustes ñ\r\nfps_limit=30\r\nrcas=0\r\n".encode("utf-16-be"),
     "el juego no puede leerlo y usa los valores por defecto", "# Ajustes ñ\r\nfps_limit=30\r\nrcas=0\r\n".encode("utf-8")),
    ("# Ajustes ñ\r\nfps_limit=30\r\nrcas=0\r\n".encode("utf-16-le"),
     "el juego no puede leerlo y usa los valores por defecto", "# Ajustes ñ\r\nfps_limit=30\r\nrcas=0\r\n".encode("utf-8")),
    (b"\xef\xbb\xbffps_limit=30\r\nrcas=0\n\xff", "el juego no lee el ajuste de la primera línea",
     b"fps_limit=30\r\nrcas=0\n\xff"),
]


@pytest.mark.parametrize("held", [True, False], ids=["held by another program", "the twin, read well"])
def test_a_file_another_program_holds_is_said_as_velmoras_own_window_says_it(window, monkeypatch, held):
    real = olm_settings.SettingsFile.read_bytes

    def read_bytes(settings):
        if held and settings.path.name == "olm.ini":
            raise olm_settings.SettingsError("No se pudo leer olm.ini: otro programa lo tiene abierto y bloqueado.")
        return real(settings)

    monkeypatch.setattr(olm_settings.SettingsFile, "read_bytes", read_bytes)
    w = window(b"fps_limit=30\r\n")
    assert label(w, "file_notice") == ("Otro programa tiene olm.ini abierto y no deja leerlo: el juego usará los "
                                       "valores por defecto." if held else None)
    assert w.chosen()["fps_limit"] == ("60" if held else "30")


@pytest.mark.parametrize("ini, notice, after", NOTICE_FILES, ids=["UTF-16 with CRLF", "UTF-16 big-endian",
                                                                      "UTF-16 without a mark", "UTF-8 BOM"])
def test_a_file_the_game_cannot_read_is_named_and_converted_on_request(window, tmp_path, ini, notice, after):
    w = window(ini)
    assert notice in label(w, "file_notice")
    assert w.convert_button.isVisible()
    assert w.chosen()["fps_limit"] == "60", "the window shows what the game reads"
    assert (tmp_path / "olm.ini").read_bytes() == ini, "nothing changes until the player asks"
    if ini.startswith(b"\xff\xfe"):
        screenshot(w, "launcher-utf16-notice.png")
    w.convert_button.click()
    assert (tmp_path / "olm.ini").read_bytes() == after
    assert label(w, "file_notice") is None
    assert not w.convert_button.isVisible()
    assert w.chosen()["fps_limit"] == "30"
    assert sorted(p.name for p in tmp_path.iterdir() if p.name.startswith(".olm")) == []


# --- what the log area says after a game ------------------------------------------------------


def test_an_empty_log_after_a_game_that_ran_says_the_game_wrote_nothing(window, app):
    w = window(game=Game(code=0xC0000135, log=b""))
    assert log_text(w) == olm_window.NO_LOG_TEXT, "no file yet"
    play_and_wait(app, w)
    assert log_text(w) == "El juego no escribió nada en el registro."
    assert label(w, "game_outcome").startswith("El juego no pudo iniciarse (código 0xC0000135)")


def test_a_game_that_never_started_says_so_and_shows_no_exit_code(window, app, tmp_path):
    # Velmora.exe showed its own box and left the older log as it was.
    w = window(log=b"an older run\n", game=Game(code=1, log=None))
    play_and_wait(app, w)
    assert label(w, "game_outcome") == "El juego no llegó a iniciarse. El aviso de Velmora te ha dicho por qué."
    assert "código" not in label(w, "game_outcome")
    screenshot(w, "launcher-game-never-started.png")
    # The twin: the same code from a game that wrote its log is a game that ran.
    w.game.log = b"olm_engine: error\n"
    play_and_wait(app, w)
    assert label(w, "game_outcome").startswith("El juego terminó con el código 1:")



def test_a_run_that_wrote_beside_a_held_log_is_the_one_shown(window, app, tmp_path):
    # A viewer held game_last_run.log without sharing writing: Velmora.exe had the game write
    # game_last_run-2.log, and that is this run's log.
    w = window(log=b"an older run\n", game=Game(code=0xC0000005, log=b"olm_engine: this run\n",
                                                 log_name="game_last_run-2.log"))
    time.sleep(0.05)  # a later time than the older log's
    play_and_wait(app, w)
    assert log_text(w).endswith("olm_engine: this run")
    assert label(w, "game_outcome").startswith("El juego terminó con el código 0xC0000005")
    assert w.shown_log_path() == tmp_path / "game_last_run-2.log"


# "Ver la partida anterior": the run before the last, whichever name its log has. Each log is
# (name, seconds ago it was written); the last run's is the newest.
PREVIOUS_RUNS = [
    ([("game_last_run.log", 1), ("game_previous_run.log", 2)], "game_previous_run.log"),
    ([("game_last_run.log", 1), ("game_previous_run.log", 4), ("game_last_run-2.log", 3), ("game_last_run-9.log", 2)],
     "game_last_run-9.log"),
    ([("game_last_run.log", 1), ("game_previous_run.log", 2), ("game_last_run-2.log", 3)], "game_previous_run.log"),
    ([("game_last_run-2.log", 1), ("game_last_run.log", 2), ("game_previous_run.log", 3)], "game_last_run.log"),
    ([("game_last_run.log", 1)], None),
]


@pytest.mark.parametrize("logs, previous", PREVIOUS_RUNS, ids=[
    "the previous log", "after runs beside a held log, the newest of them", "a previous log newer than those",
    "the last run wrote beside: the usual log holds the one before", "the usual log alone"])
def test_the_previous_run_is_the_newest_log_but_the_last_runs_own(window, tmp_path, logs, previous):
    now = time.time()
    for name, ago in logs:
        (tmp_path / name).write_bytes(f"{name}\n".encode())
        os.utime(tmp_path / name, (now - ago, now - ago))
    w = window()
    assert w.model.has_previous_log() == (previous is not None)
    if previous is not None:
        assert w.model.log_path(True) == tmp_path / previous
        assert w.model.log_view(True).text == previous


@pytest.mark.parametrize("code, line", [
    (3, "El juego terminó con el código 3."),
    (0xC0000005, "El juego terminó con el código 0xC0000005: intentó usar memoria que no era suya (violación de "
                 "acceso)."),
])
def test_a_run_that_left_no_log_says_how_it_ended_and_that_no_log_was_written(window, app, code, line):
    # The game ran, and Velmora.exe could write no log for it: no box was shown.
    w = window(log=b"an older run\n", game=Game(code=code, log=None))
    play_and_wait(app, w)
    assert label(w, "game_outcome") == f"{line} {olm_window.NO_RUN_LOG_TEXT}"


def test_the_log_titles_carry_their_time_and_the_buttons_say_where_they_lead(window, tmp_path):
    w = window(log=b"this run\n", previous=b"the run before\n")
    for name, stamp in (("game_last_run.log", 1765800180), ("game_previous_run.log", 1765796580)):
        os.utime(tmp_path / name, (stamp, stamp))
    w.show_run_log()
    # To the second: two runs within one minute are told apart.
    last = time.strftime("%d/%m/%Y %H:%M:%S", time.localtime(1765800180))
    before = time.strftime("%d/%m/%Y %H:%M:%S", time.localtime(1765796580))
    assert label(w, "log_title") == f"Registro de la última partida ({last}):"
    assert w.previous_button.text() == "Ver la partida anterior"
    w.previous_button.click()
    assert label(w, "log_title") == f"Registro de la partida anterior ({before}):"
    assert w.previous_button.text() == "Ver la última partida"


def test_the_red_line_is_about_the_last_run_only(window, app):
    w = window(log=b"before\n", previous=b"older\n", game=Game(code=7))
    play_and_wait(app, w)
    assert label(w, "game_outcome") is not None
    w.previous_button.click()
    assert label(w, "game_outcome") is None
    w.previous_button.click()
    assert label(w, "game_outcome") == "El juego terminó con el código 7."


def test_after_a_failed_game_the_view_returns_to_the_new_log(window, app):
    w = window(log=b"before\n", previous=b"older\n", game=Game(code=7, log=b"the new run\n"))
    w.previous_button.click()
    assert log_text(w) == "older"
    play_and_wait(app, w)
    assert log_text(w) == "the new run"
    assert not w.previous_button.isChecked()


def test_abrir_registro_is_off_while_the_log_shown_does_not_exist(window, tmp_path):
    w = window()
    assert not w.open_log_button.isEnabled()
    (tmp_path / "game_last_run.log").write_bytes(b"x\n")
    w.show_run_log()
    assert w.open_log_button.isEnabled()


@pytest.mark.parametrize("data, shown", [
    ("línea en UTF-8: ñandú\n".encode("utf-8"), "línea en UTF-8: ñandú"),
    ("línea del código de página: ñandú\n".encode("cp1252"), "línea del código de página: ñandú"),
], ids=["UTF-8", "ANSI code page"])
def test_the_log_shows_as_written(window, data, shown):
    w = window(log=data)
    assert log_text(w) == shown
    assert "\ufffd" not in log_text(w)


# --- a settings file the game cannot read, from Jugar -----------------------------------------


def test_jugar_with_a_utf16_file_offers_to_convert_play_with_defaults_or_cancel(window, app, tmp_path):
    ini = "fps_limit=30\r\nrcas=0\r\n".encode("utf-16")
    for choice, started, after in ((2, False, ini), (1, True, ini), (0, True, b"fps_limit=30\r\nrcas=0\r\n")):
        (tmp_path / "olm.ini").write_bytes(ini)
        w = window(game=Game(code=0))
        w.boxes.choice = choice
        w.play_button.click()
        wait_until(app, lambda: not w.game_running, "the game ended")
        [(title, text, buttons, default)] = w.boxes.choices
        assert buttons == ["Convertir y jugar", "Jugar con los valores por defecto", "Cancelar"] and default == 0
        assert "jugará con los valores por defecto" in text and "olm_settings" not in text
        assert bool(w.game.starts) == started, choice
        assert (tmp_path / "olm.ini").read_bytes() == after
        assert w.boxes.shown == [], "no failed-save box on top"


def test_jugar_with_a_bom_file_names_the_setting_the_game_will_miss(window, app, tmp_path):
    w = window(b"\xef\xbb\xbfanisotropy=16\r\nrcas=0\r\n", game=Game(code=0))
    w.boxes.choice = 2
    w.play_button.click()
    [(_, text, buttons, _)] = w.boxes.choices
    assert "«anisotropy»" in text
    assert buttons[0] == "Convertir y jugar"
    assert w.game.starts == []
    # The twin: a file the game reads asks nothing.
    (tmp_path / "olm.ini").write_bytes(b"anisotropy=16\r\n")
    w.reload()
    w.play_button.click()
    wait_until(app, lambda: not w.game_running, "the game ended")
    assert len(w.boxes.choices) == 1 and len(w.game.starts) == 1


# --- unsaved changes ---------------------------------------------------------------------------


def test_a_change_says_it_is_unsaved_and_a_later_action_replaces_the_line(window, tmp_path):
    w = window(b"rcas=1\r\n")
    assert label(w, "status") == ""
    choose(w, "rcas", "0")
    assert label(w, "status") == "Cambios sin guardar"
    screenshot(w, "launcher-unsaved-changes.png")
    w.save_button.click()
    assert label(w, "status") == "Ajustes guardados."
    choose(w, "fps_limit", "30")
    assert label(w, "status") == "Cambios sin guardar"


@pytest.mark.parametrize("choice, closes, saved", [(0, True, True), (1, True, False), (2, False, False),
                                                   (None, False, False)],
                         ids=["Guardar", "No guardar", "Cancelar", "the question closed (Esc, its close button)"])
def test_closing_with_unsaved_changes_asks_first(window, tmp_path, choice, closes, saved):
    w = window(b"rcas=1\r\n")
    choose(w, "rcas", "0")
    w.boxes.choice = choice
    w.close()
    [(_, text, buttons, default)] = w.boxes.choices
    assert text == "¿Guardar los cambios antes de salir?"
    assert buttons == ["Guardar", "No guardar", "Cancelar"] and default == 0
    assert w.isVisible() != closes
    assert (tmp_path / "olm.ini").read_bytes() == (b"rcas=0\r\n" if saved else b"rcas=1\r\n")


@pytest.mark.parametrize("saved", [False, True], ids=["nothing changed", "a change saved with Guardar"])
def test_closing_without_unsaved_changes_asks_nothing(window, tmp_path, saved):
    w = window(b"rcas=1\r\n")
    if saved:
        choose(w, "rcas", "0")
        w.save_button.click()
        assert (tmp_path / "olm.ini").read_bytes() == b"rcas=0\r\n"
    w.close()
    assert w.boxes.choices == [] and not w.isVisible()


# --- one game at a time, and the wait that always comes back ---------------------------------------


def test_while_the_game_runs_a_window_brought_up_says_so_and_stays_after_a_good_end(window, app):
    w = window(game=Game(code=0, delay=0.5))
    w.play_button.click()
    assert w.game_running and not w.isVisible()
    w.bring_to_front()  # a second start on this installation
    assert w.isVisible() and label(w, "status") == "El juego está en marcha." and not w.play_button.isEnabled()
    wait_until(app, lambda: not w.game_running, "the game ended")
    assert w.isVisible() and label(w, "status") == "La partida terminó bien."
    assert w.play_button.isEnabled()


class ElsewhereGame:
    """Stands in for this folder's game started elsewhere: the window finds it running from the
    `found`-th time it looks (1: from the first paint), as long as it has not ended; it ends with
    `code` once `end` is set."""

    def __init__(self, code, found=1):
        import threading

        self.code, self.found = code, found
        self.looks = 0
        self.end = threading.Event()
        self.ended = False

    def __call__(self, folder):
        self.looks += 1
        if self.ended or self.looks < self.found:
            return None
        return self

    def wait(self):
        self.end.wait(WAIT_SECONDS)
        self.ended = True
        return self.code


@pytest.mark.parametrize("found", [1, 2], ids=["running when the window opens", "started while it is open"])
def test_a_game_started_elsewhere_is_said_running_and_its_end_told_and_choices_made_meanwhile_kept(
        window, app, tmp_path, found):
    elsewhere = ElsewhereGame(code=3, found=found)
    w = window(b"rcas=1\n", b"antes\n", running=elsewhere)
    if found > 1:
        assert not w.game_running and w.play_button.isEnabled(), "the twin: no game runs yet"
        started = time.monotonic()
        wait_until(app, lambda: w.game_running, "the window noticed the game")
        assert time.monotonic() - started < 2.0, "noticed within about a second"
    assert label(w, "status") == "El juego está en marcha." and not w.play_button.isEnabled()
    assert w.isVisible(), "a game this window did not start does not hide it"
    w.play()  # Enter, or a click the button missed: no second game
    assert w.game.starts == []
    choose(w, "frames_queued", "3")
    (tmp_path / "olm.ini").write_bytes(b"rcas=0\n")  # the game, or another program, changes the file
    elsewhere.end.set()
    wait_until(app, lambda: not w.game_running, "the game ended")
    assert label(w, "game_outcome") == "El juego terminó con el código 3."
    assert w.isVisible() and w.play_button.isEnabled()
    # The file as it is now, and the choice made during the game still the player's.
    assert w.chosen()["rcas"] == "0" and w.chosen()["frames_queued"] == "3"
    assert label(w, "status") == "Cambios sin guardar"
    assert w.changes() == {"frames_queued": "3"}


def test_a_start_of_the_windows_own_that_finds_the_game_running_waits_for_the_running_one(window, app, tmp_path):
    # The window's own Velmora.exe finds the game started elsewhere a moment before, and ends with 0.
    elsewhere = ElsewhereGame(code=0, found=3)
    w = window(game=Game(code=0, log=None), running=elsewhere)
    w.running_timer.stop()
    w.play_button.click()
    assert w.game.starts and not w.isVisible()
    wait_until(app, lambda: elsewhere.looks >= 3, "the window looked again once its start ended")
    assert w.game_running and not w.isVisible(), "still waiting, for the game that runs"
    # Its own start ended with 0, and yet no game has ended well: Jugar stays off (read hidden).
    assert w.status.text() == "El juego está en marcha." and not w.play_button.isEnabled()
    assert "terminó bien" not in w.findChild(QtWidgets.QLabel, "game_outcome").text()
    elsewhere.end.set()
    wait_until(app, lambda: not w.game_running, "the running game ended")
    assert not w.isVisible(), "a good end closes the window, as after a game of its own"


def test_the_game_is_started_before_the_window_hides(window):
    seen = []
    w = window()
    game = w.start_game

    def start(arguments, folder):
        seen.append(w.isVisible())
        return game(arguments, folder)

    w.start_game = start
    w.play_button.click()
    assert seen == [True]


@pytest.mark.parametrize("where", ["wait", "start"])
def test_an_unexpected_error_brings_the_window_back_and_leaves_its_details(window, app, tmp_path, where):
    error = RuntimeError("algo inesperado")
    w = window(game=Game(code=0, wait_error=error) if where == "wait" else Game(error=error))
    w.play_button.click()
    wait_until(app, lambda: not w.game_running, "the wait ended")
    assert w.isVisible() and w.play_button.isEnabled()
    log = tmp_path / "olm_launcher_error.log"
    assert label(w, "game_outcome") == f"No se pudo esperar al juego por un error inesperado. Los detalles están en:\n{log}"
    assert "RuntimeError: algo inesperado" in log.read_text(encoding="utf-8")


# --- words ------------------------------------------------------------------------------------


def test_each_setting_explains_itself_and_rcas_is_feminine(window):
    w = window(b"rcas=0\r\nasync_shaders=0\r\n")
    assert w.findChild(QtWidgets.QComboBox, "rcas").currentText() == "Desactivada"
    assert w.findChild(QtWidgets.QComboBox, "async_shaders").currentText() == "Desactivado"
    for key, default in (("fps_limit", "60"), ("anisotropy", "8x"), ("rcas", "Activada"), ("frames_queued", "1"),
                         ("async_shaders", "Activado")):
        tip = w.findChild(QtWidgets.QComboBox, key).toolTip()
        sentence, rest = tip.split("\n")
        assert sentence.endswith(".") and len(sentence) > 30
        assert rest == f"Por defecto: {default}. En olm.ini: {key}"


# --- one window per installation ------------------------------------------------------------------


def start_window_process(folder, sockets, temporary_variable="TMPDIR"):
    """The real window, as a player's double-click starts it, on Qt's offscreen platform. Off
    Windows its lock and listening socket lie in the temporary folder `sockets`, where a window
    ended from outside leaves the socket; `temporary_variable` is the one variable that names it."""
    import subprocess
    import sys

    folder.mkdir(exist_ok=True)
    for script in (ROOT / "gui").glob("olm_*.py*"):
        (folder / script.name).write_bytes(script.read_bytes())
    env = {key: value for key, value in os.environ.items() if key not in ("TMPDIR", "TEMP", "TMP")}
    env.update(QT_QPA_PLATFORM="offscreen", **{temporary_variable: str(sockets)})
    return subprocess.Popen([sys.executable, str(folder / "olm_launcher.py")], cwd=folder, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_for_window_process(app, folder):
    name = olm_single_instance.instance_name(folder)
    wait_until(app, lambda: olm_single_instance.wake_running_window(name), f"a window listening for {folder}")


@pytest.fixture
def sockets(tmp_path, monkeypatch):
    """The temporary folder of the windows the tests start, and of the tests' own looks at them."""
    folder = tmp_path / "tmp"
    folder.mkdir()
    import tempfile

    monkeypatch.setattr(tempfile, "tempdir", str(folder))
    return folder


@pytest.fixture
def processes():
    started = []
    yield started
    for process in started:
        if process.poll() is None:
            process.kill()
            process.wait(timeout=10)


def stays_open(process, seconds):
    """Whether a start is still running after `seconds`: it opened a window rather than hand over."""
    import subprocess

    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        return True
    return False


class StandInKernel32:
    """Stands in for Windows' kernel32 to the one-window rule: CreateMutexW answers `handle` and
    leaves `error` as the last error, WaitForSingleObject answers `waited` (whether another holds
    the mutex); every handle closed is recorded."""

    def __init__(self, handle, error, waited=0):
        self.handle, self.error, self.waited = handle, error, waited
        self.created, self.closed, self.waits = [], [], []

        def create_mutex(attributes, owned, name):
            self.created.append((attributes, owned, name))
            return self.handle

        def close_handle(handle):
            self.closed.append(handle)
            return 1

        def wait(handle, milliseconds):
            self.waits.append((handle, milliseconds))
            return self.waited

        self.CreateMutexW = create_mutex  # noqa: N815 - Windows' names
        self.CloseHandle = close_handle  # noqa: N815
        self.WaitForSingleObject = wait  # noqa: N815


# Whoever holds the mutex is first, as Velmora's own window decides: a mutex that exists and no
# one holds (another window created it without taking it, or ended) is taken.
@pytest.mark.parametrize("handle, error, waited, state, held", [
    (0x44, 0, 0, olm_single_instance.FIRST, True),
    (0x44, 183, 0x102, olm_single_instance.LATER, False),  # ERROR_ALREADY_EXISTS, WAIT_TIMEOUT
    (0x44, 183, 0, olm_single_instance.FIRST, True),
    (0x44, 183, 0x80, olm_single_instance.FIRST, True),  # WAIT_ABANDONED
    (0, 5, 0, olm_single_instance.UNKNOWN, False),  # another user's object under this name
], ids=["a new mutex: the first window", "one another window holds: a later start", "one that exists, held by no one",
        "one whose holder ended", "no mutex at all"])
def test_on_windows_the_first_start_holds_a_session_mutex_and_a_later_one_lets_go_at_once(monkeypatch, handle,
                                                                                         error, waited, state, held):
    import ctypes

    kernel32 = StandInKernel32(handle, error, waited)
    monkeypatch.setattr(ctypes, "WinDLL", lambda name, use_last_error=False: kernel32, raising=False)
    monkeypatch.setattr(ctypes, "get_last_error", lambda: kernel32.error, raising=False)
    claim = olm_single_instance._claim_mutex("velmora-launcher-x")
    assert claim.state == state
    assert kernel32.created == [(None, False, "Local\\velmora-launcher-x")]
    assert kernel32.waits == ([(handle, 0)] if handle else []), "taken without waiting"
    # The first start keeps its mutex until it lets go; a later one closes its handle at once, so
    # the name dies with the first window.
    assert kernel32.closed == ([] if held else [handle] if handle else [])
    claim.release()
    claim.release()
    assert kernel32.closed == ([handle] if handle else [])


class StandInUser32:
    """Stands in for Windows' user32 to the window marks: `windows` maps each top-level window to
    (visible, its marks, minimised); what is asked of them is recorded."""

    def __init__(self, windows):
        self.windows = windows
        self.calls = []
        self.SetPropW = lambda window, mark, value: self.calls.append(("SetPropW", window, mark)) or 1  # noqa: N815
        self.RemovePropW = lambda window, mark: self.calls.append(("RemovePropW", window, mark)) or 1  # noqa: N815
        self.GetPropW = lambda window, mark: 1 if mark in self.windows[window][1] else 0  # noqa: N815
        self.IsWindowVisible = lambda window: self.windows[window][0]  # noqa: N815
        self.IsIconic = lambda window: self.windows[window][2]  # noqa: N815
        self.ShowWindow = lambda window, how: self.calls.append(("ShowWindow", window, how)) or 1  # noqa: N815
        self.SetForegroundWindow = lambda window: self.calls.append(("SetForegroundWindow", window)) or 1  # noqa: N815
        self.AllowSetForegroundWindow = lambda process: self.calls.append(("Allow", process)) or 1  # noqa: N815

        def process_of(window, process):
            process._obj.value = 4000 + window
            return 1

        def enum_windows(look, context):
            for window in self.windows:
                if not look(window, context):
                    break
            return 1

        self.GetWindowThreadProcessId = process_of  # noqa: N815
        self.EnumWindows = enum_windows  # noqa: N815


@pytest.mark.parametrize("windows, brought", [
    ({1: (True, set(), False), 2: (True, {"Velmora-settings-ab"}, True)}, 2),
    ({1: (True, set(), False), 2: (False, {"Velmora-settings-ab"}, False)}, None),
    ({1: (True, {"Velmora-settings-cd"}, False)}, None),
], ids=["the marked window, minimised", "the twin: a marked window not on screen", "another folder's mark"])
def test_on_windows_a_later_start_finds_the_first_window_of_either_kind_by_its_mark(monkeypatch, windows, brought):
    import ctypes

    user32 = StandInUser32(windows)
    # Windows' calling convention is the C one off Windows, where ctypes has no name for it.
    monkeypatch.setattr(ctypes, "WINFUNCTYPE", ctypes.CFUNCTYPE, raising=False)
    monkeypatch.setattr(olm_single_instance, "os", types.SimpleNamespace(name="nt"))
    monkeypatch.setattr(olm_single_instance, "_user32", lambda: user32)
    assert olm_single_instance.bring_marked_window_to_front("Velmora-settings-ab") == (brought is not None)
    if brought is None:
        assert user32.calls == []
        return
    # The foreground this start was given goes to the first window's process, then the window comes up.
    assert user32.calls == [("Allow", 4000 + brought), ("ShowWindow", brought, 9), ("SetForegroundWindow", brought)]

    # The first window marks itself, and takes the mark off when it closes.
    user32.calls.clear()
    unmark = olm_single_instance.mark_window(7, "Velmora-settings-ab")
    unmark()
    assert user32.calls == [("SetPropW", 7, "Velmora-settings-ab"), ("RemovePropW", 7, "Velmora-settings-ab")]


def test_a_later_start_that_finds_a_window_that_never_listens_brings_it_up_at_once(monkeypatch):
    monkeypatch.setattr(olm_single_instance, "ask_running_window", lambda name: olm_single_instance.NOT_LISTENING)
    monkeypatch.setattr(olm_single_instance, "first_is_starting", lambda lock: False)
    asked = []
    monkeypatch.setattr(olm_single_instance, "bring_marked_window_to_front", lambda mark: asked.append(mark) or True)
    started = time.monotonic()
    assert olm_single_instance.hand_over_to_first("velmora-launcher-x", wait_seconds=5, lock="Velmora-settings-ab")
    assert asked == ["Velmora-settings-ab"] and time.monotonic() - started < 1
    # The twin: no window carries the mark, and none listens: this start opens a window of its own.
    monkeypatch.setattr(olm_single_instance, "bring_marked_window_to_front", lambda mark: False)
    assert not olm_single_instance.hand_over_to_first("velmora-launcher-x", wait_seconds=0.2, lock="Velmora-settings-ab")


@pytest.mark.parametrize("same_folder, temporary_variable", [(True, "TMPDIR"), (True, "TMP"), (False, "TMPDIR")],
                         ids=["one installation", "one installation, TMP set and TMPDIR not", "two installations"])
def test_a_second_start_on_the_same_installation_wakes_the_first_and_ends(app, tmp_path, sockets, processes,
                                                                          same_folder, temporary_variable):
    first_folder, second_folder = tmp_path / "a", tmp_path / ("a" if same_folder else "b")
    processes.append(start_window_process(first_folder, sockets, temporary_variable))
    wait_for_window_process(app, first_folder)
    processes.append(start_window_process(second_folder, sockets, temporary_variable))
    first, second = processes
    if same_folder:
        assert second.wait(timeout=10) == 0
    else:
        wait_for_window_process(app, second_folder)
        assert second.poll() is None, "another installation has a window of its own"
    assert first.poll() is None, "the first window is still open"


@pytest.mark.parametrize("apart", [0.05, 0.3], ids=["50 ms apart", "300 ms apart"])
def test_two_starts_close_together_give_exactly_one_window(app, tmp_path, sockets, processes, apart):
    folder = tmp_path / "a"
    folder.mkdir()
    processes.append(start_window_process(folder, sockets))
    time.sleep(apart)
    processes.append(start_window_process(folder, sockets))
    # Whichever took the lock first is the window (the later start may be the quicker one); the
    # other hands over as soon as the window listens, and ends with 0.
    deadline = time.monotonic() + 15
    while all(process.poll() is None for process in processes) and time.monotonic() < deadline:
        time.sleep(0.05)
    ended = [process for process in processes if process.poll() is not None]
    assert len(ended) == 1, "exactly one window"
    assert ended[0].returncode == 0
    wait_for_window_process(app, folder)
    assert all(process.poll() is None for process in processes if process is not ended[0])


def test_a_socket_left_by_a_window_that_crashed_still_gives_a_window(app, tmp_path, sockets, processes):
    import socket

    folder = tmp_path / "a"
    folder.mkdir()
    stale = sockets / olm_single_instance.instance_name(folder)
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as left:
        left.bind(str(stale))  # closed without unlinking, as a killed window leaves it
    assert stale.exists() and not olm_single_instance.wake_running_window(stale.name)
    processes.append(start_window_process(folder, sockets))
    wait_for_window_process(app, folder)


def test_a_live_first_window_is_not_robbed_of_its_socket(app, tmp_path, sockets, processes):
    folder = tmp_path / "a"
    name = olm_single_instance.instance_name(folder)
    processes.append(start_window_process(folder, sockets))
    wait_for_window_process(app, folder)
    # A start that takes itself for the first (its lock file gone) and finds the name taken.
    (sockets / (name + ".lock")).unlink()
    processes.append(start_window_process(folder, sockets))
    first, second = processes
    assert stays_open(second, 3)
    second.kill()
    second.wait(timeout=10)
    # The first still answers where it listened: the later start removed nothing.
    assert olm_single_instance.wake_running_window(name)
    assert first.poll() is None


class AnsweringWindow:
    """Stands for a first window that listens the way the real one does: it answers a whole request,
    and only that."""

    def __init__(self, path):
        import socket
        import threading

        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(str(path))
        self.listener.listen(8)
        self.woken = 0
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                request = b""
                while len(request) < len(olm_single_instance.REQUEST):
                    part = connection.recv(16)
                    if not part:
                        break
                    request += part
                if request == olm_single_instance.REQUEST:
                    self.woken += 1
                    connection.sendall(olm_single_instance.ANSWER)

    def close(self):
        self.listener.close()


def test_a_first_start_slower_than_the_wait_is_handed_over_to_and_not_doubled(app, tmp_path, sockets, processes):
    import fcntl

    folder = tmp_path / "a"
    folder.mkdir()
    name = olm_single_instance.instance_name(folder)
    # A first start on a slow machine: it holds its lock at once and listens long after the
    # later start's wait for a silent window has run out.
    with open(sockets / (name + ".lock"), "w") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        processes.append(start_window_process(folder, sockets))
        later = processes[0]
        assert stays_open(later, olm_single_instance.WAIT_FOR_FIRST_SECONDS + 2)
        first = AnsweringWindow(sockets / name)
        try:
            assert later.wait(timeout=10) == 0, "the later start handed over once the first listened"
            assert first.woken == 1
        finally:
            first.close()


def test_a_later_start_waits_no_longer_once_the_first_has_ended(tmp_path, sockets):
    import fcntl

    name = olm_single_instance.instance_name(tmp_path)
    lock = sockets / (name + ".lock")
    with open(lock, "w") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        assert olm_single_instance.first_is_starting(name)
    assert not olm_single_instance.first_is_starting(name), "a first that ended holds nothing"
    begun = time.monotonic()
    assert not olm_single_instance.hand_over_to_first(name, wait_seconds=0.2)
    assert time.monotonic() - begun < 2


def test_each_player_of_one_folder_has_a_name_of_their_own(tmp_path, monkeypatch):
    names = set()
    for uid in (1000, 1001):
        monkeypatch.setattr(olm_single_instance.os, "getuid", lambda uid=uid: uid)
        names.add(olm_single_instance.instance_name(tmp_path))
    assert len(names) == 2


@pytest.mark.skipif(not hasattr(os, "geteuid") or os.geteuid() != 0, reason="giving a file away needs root")
@pytest.mark.parametrize("owner", ["this player", "another user"])
def test_only_the_players_own_socket_is_spoken_to(tmp_path, sockets, owner):
    name = olm_single_instance.instance_name(tmp_path)
    window = AnsweringWindow(sockets / name)
    try:
        if owner == "another user":
            os.chown(sockets / name, 4242, 4242)
        assert olm_single_instance.wake_running_window(name) == (owner == "this player")
        assert window.woken == (1 if owner == "this player" else 0)
    finally:
        window.close()


def test_a_start_slow_to_ask_after_connecting_still_gets_its_answer(app, tmp_path, sockets, processes):
    import socket

    folder = tmp_path / "a"
    name = olm_single_instance.instance_name(folder)
    processes.append(start_window_process(folder, sockets))
    wait_for_window_process(app, folder)
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.settimeout(5)
        connection.connect(str(sockets / name))
        time.sleep(0.5)  # a start held up between connecting and asking
        connection.sendall(olm_single_instance.REQUEST)
        assert connection.recv(len(olm_single_instance.ANSWER)) == olm_single_instance.ANSWER


@pytest.mark.parametrize("case", ["a first that never answers", "a name owned by another user"])
def test_a_start_that_cannot_hand_over_opens_its_own_window(app, tmp_path, sockets, processes, case):
    import fcntl
    import socket

    folder = tmp_path / "a"
    folder.mkdir()
    name = olm_single_instance.instance_name(folder)
    lock = sockets / (name + ".lock")
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        # Something listens under the name and takes connections, and never answers.
        listener.bind(str(sockets / name))
        listener.listen(8)
        if case == "a first that never answers":
            held = open(lock, "w")
            fcntl.flock(held, fcntl.LOCK_EX)  # a first window that hangs holds its lock
        else:
            lock.mkdir()  # a lock this player cannot take
        assert not olm_single_instance.wake_running_window(name)
        processes.append(start_window_process(folder, sockets))
        assert stays_open(processes[0], olm_single_instance.WAIT_FOR_FIRST_SECONDS + 3), "no window at all"
    finally:
        listener.close()


# --- steady under the hand --------------------------------------------------------------------


def geometry_of_controls(w):
    """Where every button and list lies in the window, and the window's size."""
    controls = w.findChildren(QtWidgets.QPushButton) + w.findChildren(QtWidgets.QComboBox)
    places = {(c.objectName() or c.text()): c.geometry().translated(c.parentWidget().mapTo(w, QtCore.QPoint(0, 0)))
              for c in controls if c.isVisible()}
    return places, w.size()


def test_nothing_a_player_clicks_moves_when_games_fail_and_the_previous_log_appears(window, app, tmp_path):
    w = window(b"rcas=1\r\n", log=None, game=Game(code=7, log=b"first failure\n", rotate=True))
    app.processEvents()
    before = geometry_of_controls(w)
    assert not w.previous_button.isEnabled()
    play_and_wait(app, w)
    w.game.log = b"second failure\n"
    play_and_wait(app, w)
    app.processEvents()
    assert w.previous_button.isEnabled(), "the previous log is there now"
    assert label(w, "game_outcome") == "El juego terminó con el código 7."
    assert geometry_of_controls(w) == before
    screenshot(w, "launcher-after-two-failures.png")
    # Its other text takes no more room either.
    w.previous_button.click()
    app.processEvents()
    assert w.previous_button.text() == "Ver la última partida"
    assert geometry_of_controls(w) == before


def test_every_button_shows_its_whole_text_whichever_it_shows(window, tmp_path):
    w = window(log=b"this run\n", previous=b"the run before\n")
    buttons = w.findChildren(QtWidgets.QPushButton)
    assert w.previous_button in buttons
    for button in buttons:
        texts = [button.text()]
        if button is w.previous_button:
            texts = [olm_window.SHOW_PREVIOUS_TEXT, olm_window.SHOW_LAST_TEXT]
        for text in texts:
            natural = QtWidgets.QPushButton(text)
            natural.setFont(button.font())
            assert button.width() >= natural.sizeHint().width(), f"{text!r} is cut"
    # And as the player sees it, after switching to the previous run's log and back.
    w.previous_button.click()
    assert w.previous_button.text() == olm_window.SHOW_LAST_TEXT
    w.previous_button.click()
    assert w.previous_button.text() == olm_window.SHOW_PREVIOUS_TEXT


def test_nothing_moves_when_a_notice_goes_away_after_converting(window, app, tmp_path):
    w = window("rcas=0\r\n".encode("utf-16"))
    app.processEvents()
    places, size = geometry_of_controls(w)
    w.convert_button.click()
    app.processEvents()
    assert not w.convert_button.isVisible()
    after, after_size = geometry_of_controls(w)
    del places["convert_button"]
    assert after == places and after_size == size


def press(app, widget, key):
    for kind in (QtCore.QEvent.KeyPress, QtCore.QEvent.KeyRelease):
        app.sendEvent(widget, QtGui.QKeyEvent(kind, key, QtCore.Qt.NoModifier))
    app.processEvents()


QtGui = olm_qt.QtGui


@pytest.mark.parametrize("where", ["fps_limit", "previous_log_button", "save", "run_log"])
def test_enter_plays_from_anywhere_but_the_log(window, app, where):
    w = window(b"rcas=1\r\n", log=b"line\n", previous=b"older\n", game=Game(code=0, delay=0.2))
    widget = {"save": w.save_button, "run_log": w.log_view}.get(where) or w.findChild(QtWidgets.QWidget, where)
    widget.setFocus()
    press(app, widget, QtCore.Qt.Key_Return)
    if where == "run_log":
        assert w.game.starts == [], "in the log Enter stays Enter"
    else:
        assert len(w.game.starts) == 1, where
        wait_until(app, lambda: not w.game_running, "the game ended")


@pytest.mark.parametrize("changed, choice, closes", [(False, None, True), (True, 2, False), (True, 1, True)],
                         ids=["no changes", "changes, Cancelar", "changes, No guardar"])
def test_esc_closes_asking_about_unsaved_changes_as_closing_does(window, app, changed, choice, closes):
    w = window(b"rcas=1\r\n")
    if changed:
        choose(w, "rcas", "0")
        w.boxes.choice = choice
    w.findChild(QtWidgets.QComboBox, "anisotropy").setFocus()
    press(app, w.findChild(QtWidgets.QComboBox, "anisotropy"), QtCore.Qt.Key_Escape)
    assert len(w.boxes.choices) == (1 if changed else 0)
    assert w.isVisible() != closes


def test_the_keyboard_focus_shows_on_the_log_too(window):
    w = window(log=b"line\n")
    assert w.log_view.focusPolicy() & QtCore.Qt.TabFocus
    assert ":focus" in w.log_view.styleSheet() and "border" in w.log_view.styleSheet()


# --- each choice before playing with a file the game cannot read fully ----------------------------


UTF16 = "fps_limit=30\r\nrcas=1\r\n".encode("utf-16")
BOM = b"\xef\xbb\xbfanisotropy=16\r\nrcas=1\r\n"


@pytest.mark.parametrize("ini, choice, started, after", [
    (UTF16, 0, True, b"fps_limit=30\r\nrcas=0\r\n"),
    (UTF16, 1, True, UTF16),
    (UTF16, 2, False, UTF16),
    (BOM, 0, True, b"anisotropy=16\r\nrcas=0\r\n"),
    (BOM, 1, True, b"\xef\xbb\xbfanisotropy=16\r\nrcas=0\r\n"),
    (BOM, 2, False, BOM),
], ids=["UTF-16, convert and play", "UTF-16, play with the defaults", "UTF-16, cancel",
        "BOM, convert and play", "BOM, play without converting", "BOM, cancel"])
def test_each_choice_does_what_it_says_with_a_change_made_in_the_window(window, app, tmp_path, ini, choice,
                                                                         started, after):
    w = window(ini, game=Game(code=0))
    choose(w, "rcas", "0")
    w.boxes.choice = choice
    w.play_button.click()
    wait_until(app, lambda: not w.game_running, "the game ended")
    # (Playing with the defaults leaves the change unsaved: closing after the game asks about it.)
    _, text, buttons, default = w.boxes.choices[0]
    if ini == UTF16:
        assert buttons == ["Convertir y jugar", "Jugar con los valores por defecto", "Cancelar"]
    else:
        assert buttons == ["Convertir y jugar", "Jugar sin convertir", "Cancelar"]
        assert "«anisotropy»" in text and "los demás ajustes sí los leerá" in text
    assert default == 0
    assert bool(w.game.starts) == started
    assert (tmp_path / "olm.ini").read_bytes() == after
    assert w.boxes.shown == [], "no failed-save box"


def test_the_window_takes_the_icons_source_where_it_lies_beside_the_scripts(app, tmp_path):
    import olm_launcher

    # Off Windows there is no program whose icon to take: the source's SVG, or nothing.
    assert olm_launcher.window_icon(tmp_path) is None
    (tmp_path / "velmora.svg").write_bytes((ROOT / "src" / "resources" / "velmora.svg").read_bytes())
    icon = olm_launcher.window_icon(tmp_path)
    assert icon is not None and not icon.isNull()
    # From a checkout of the sources, the one in src/resources.
    assert not olm_launcher.window_icon(ROOT / "gui").isNull()


RUN_RECORD = ("# Las últimas partidas\r\n"
              "2027-01-03 10:40:00\t2027-01-03 10:41:00\tventana de ajustes\t0x00000000\tgame_previous_run.log\r\n"
              "2027-01-03 10:42:07\t2027-01-03 10:55:12\tacceso directo\t0xC0000005\tgame_last_run.log\r\n")


@pytest.mark.parametrize("record", [True, False], ids=["a crash no window saw", "the twin, no record"])
def test_the_last_runs_end_is_told_as_the_window_opens_and_the_report_lists_the_runs(window, tmp_path, record):
    import datetime

    import olm_report_privacy
    import olm_support_report

    if record:
        (tmp_path / "game_runs.txt").write_text(RUN_RECORD, encoding="utf-8")
    w = window()
    facts = olm_support_report.ReportFacts("Sombra", "1.0.0", "sombra", None)
    text = olm_support_report.report_text(w.model, facts, datetime.datetime.now(), "Windows 10.0",
                                          olm_report_privacy.PlayerNames((), None, None))
    if not record:
        assert label(w, "game_outcome") is None
        assert "Esta ventana no ha iniciado el juego desde que se abrió." in text
        return
    assert label(w, "game_outcome") == (
        "La última partida (3/1/2027 10:42:07, desde un acceso directo): El juego terminó con el código 0xC0000005: "
        "intentó usar memoria que no era suya (violación de acceso).")
    listed = text[text.index("== Las últimas partidas, la más reciente primero =="):]
    assert listed.index("desde un acceso directo") < listed.index("desde la ventana de ajustes")


def test_the_game_is_started_saying_a_settings_window_started_it(tmp_path, monkeypatch):
    import subprocess

    import olm_game_start

    seen = {}
    monkeypatch.setattr(subprocess, "Popen", lambda arguments, **options: seen.update(options))
    olm_game_start.start_detached(["Velmora.exe", "--play"], tmp_path)
    assert seen["env"]["VELMORA_STARTED_BY"] == "ventana de ajustes"


@pytest.mark.parametrize("from_setup", [True, False], ids=["installed by the setup", "the twin, unpacked from the ZIP"])
def test_the_report_says_what_machine_the_game_runs_on(window, tmp_path, from_setup):
    import datetime

    import olm_report_privacy
    import olm_support_report

    if from_setup:
        (tmp_path / "Desinstalar.dat").write_bytes("ID=x\r\n".encode("utf-16-le"))
    w = window()
    facts = olm_support_report.ReportFacts("Sombra", "1.0.0", "sombra", None, None, "3d14fc6a1b2c")
    text = olm_support_report.report_text(w.model, facts, datetime.datetime.now(), "Windows 10.0",
                                          olm_report_privacy.PlayerNames((), None, None))
    machine = text[text.index("== El equipo ==\n"):text.index("== olm.ini")]
    assert "Espacio libre en la unidad del juego: " in machine and "Pantalla principal: " in machine
    assert ("Instalado con su instalador." if from_setup else "Sin el instalador: descomprimido de su ZIP o copiado.") \
        in machine
    assert "\nCompilación de Velmora: 3d14fc6a1b2c\n" in text
    assert re.search(r"^Hecho el .* \(hora local, UTC[+-]\d\d:\d\d\)$", text, re.M), text[:200]


def test_the_report_carries_the_files_the_release_names_and_the_saved_words_name_the_dump(window, tmp_path):
    """The wiring: the folders the rulebook names are listed here, what it chooses is read, and the
    report shows their ends with the player's name out; a release that names none gets nothing."""
    import datetime

    import olm_report_privacy
    import olm_support_report

    logs = tmp_path / "user" / "logs"
    logs.mkdir(parents=True)
    (logs / "motor.log").write_text("x" * 300_000 + "\nfin: C:\\Users\\Ana\\1.sav\n", encoding="utf-8")
    (logs / "viejo.log").mkdir()
    (logs / "notas.txt").write_text("no pedido", encoding="utf-8")
    w = window()
    names = olm_report_privacy.PlayerNames(("C:\\Users\\Ana",), None, None)
    for report_files, carried in (("user/logs/*.log", True), ("", False)):
        facts = olm_support_report.ReportFacts("Sombra", "1.0.0", "sombra", None, None, "", report_files)
        text = olm_support_report.report_text(w.model, facts, datetime.datetime.now(), "Windows 10.0", names)
        assert ("== Los archivos que pide el estudio ==\n--- user\\logs\\motor.log ---\n" in text) == carried
        assert ("fin: %USERPROFILE%\\1.sav" in text) == carried
        assert "no pedido" not in text and "viejo.log" not in text
    crash = tmp_path / "crash"
    crash.mkdir()
    (crash / "olm_engine 2027-01-03 10-42-07.dmp").write_bytes(b"MDMP")
    (tmp_path / "game_runs.txt").write_text(
        "# record\n2027-01-03 10:42:07\t2027-01-03 10:42:09\tacceso directo\t0xC0000005\tgame_last_run.log\t"
        "motor.dll+0x1372\tolm_engine 2027-01-03 10-42-07.dmp\n", encoding="utf-8")
    assert olm_support_report.last_run_dump(tmp_path) == crash / "olm_engine 2027-01-03 10-42-07.dmp"
    (crash / "olm_engine 2027-01-03 10-42-07.dmp").unlink()
    assert olm_support_report.last_run_dump(tmp_path) is None
