"""The launcher window, driven as a player would, on Qt's offscreen platform: settings, the
game's start and how it ended, the logs, and a settings file that cannot be written or read."""

import os
import time
from pathlib import Path

import pytest

olm_launcher = pytest.importorskip("olm_launcher")
if not olm_launcher.HAVE_QT:
    pytest.skip("no Qt binding on this machine", allow_module_level=True)
QtWidgets = olm_launcher.QtWidgets
olm_settings = olm_launcher.olm_settings

ROOT = Path(__file__).resolve().parents[2]
SCREENSHOTS = ROOT / "build" / "screenshots"
WAIT_SECONDS = 10


@pytest.fixture(scope="module")
def app():
    return QtWidgets.QApplication.instance() or QtWidgets.QApplication([])


class Game:
    """Stands in for starting Velmora.exe --play and waiting for it: records each start and
    ends with `code` after `delay` seconds, or raises `error`."""

    def __init__(self, code=0, delay=0.0, error=None):
        self.code, self.delay, self.error = code, delay, error
        self.starts = []

    def __call__(self, arguments, folder):
        self.starts.append((arguments, Path(folder)))
        if self.error is not None:
            raise self.error
        time.sleep(self.delay)
        return self.code


class Boxes:
    """Stands in for the window's boxes: records (title, text, detail, question), answers `answer`."""

    def __init__(self, answer=False):
        self.answer = answer
        self.shown = []

    def __call__(self, title, text, detail=None, question=None):
        self.shown.append((title, text, detail, question))
        return self.answer


@pytest.fixture
def window(app, tmp_path):
    (tmp_path / "Velmora.exe").write_bytes(b"MZ")
    made = []

    def make(ini=None, log=None, previous=None, game=None, answer=False):
        for name, content in (("olm.ini", ini), ("game_last_run.log", log), ("game_previous_run.log", previous)):
            if content is not None:
                (tmp_path / name).write_bytes(content)
        w = olm_launcher.LauncherWindow(tmp_path, run_game=game or Game(), open_path=lambda p: w.opened.append(p))
        w.opened = []
        w.game = w.run_game
        w.boxes = Boxes(answer)
        w.ask = w.boxes
        w.show()
        app.processEvents()
        made.append(w)
        return w

    yield make
    for w in made:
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


def test_a_missing_settings_file_is_made_from_the_commented_default(window, tmp_path):
    w = window()
    choose(w, "frames_queued", "3")
    w.save_button.click()
    assert (tmp_path / "olm.ini").read_bytes() == olm_settings.DEFAULT_FILE_BYTES.replace(
        b"frames_queued=1", b"frames_queued=3")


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


EXIT_CODES = [(code, meaning) for code, meaning in olm_launcher.EXIT_CODE_MEANINGS.items()] + [
    (7, None), (0xFFFFFFFF, None)]


@pytest.mark.parametrize("code, meaning", EXIT_CODES, ids=[f"0x{c:08X}" for c, _ in EXIT_CODES])
def test_a_game_that_ends_badly_brings_the_window_back_with_what_the_code_means(window, app, tmp_path, code,
                                                                                  meaning):
    w = window(b"rcas=1\n", b"before the run\n", game=Game(code=code, delay=0.05))
    w.play_button.click()
    assert not w.isVisible()
    (tmp_path / "game_last_run.log").write_bytes(b"line\n" * 200 + b"fatal: the last line\n")
    wait_until(app, lambda: not w.game_running, "the game ended")
    assert w.isVisible() and w.play_button.isEnabled()
    expected = f"El juego terminó con el código 0x{code:08X} ({code})"
    assert label(w, "game_outcome") == (f"{expected}: {meaning}." if meaning else f"{expected}.")
    assert log_text(w).endswith("fatal: the last line\n"), "the log is loaded again"
    assert w.boxes.shown == []


def test_the_dll_code_in_the_players_words(window, app):
    w = window(game=Game(code=0xC0000135),
               log=b"olm_engine: iniciando\r\nolm_engine: cargando out\\olm_test\\boot-linked.bin\r\n")
    play_and_wait(app, w)
    assert label(w, "game_outcome") == (
        "El juego terminó con el código 0xC0000135 (3221225781): falta un archivo DLL: reinstala el juego o "
        "instala el runtime de Visual C++.")
    screenshot(w, "launcher-after-a-failed-run.png")


def test_a_game_that_cannot_start_is_said_so_and_the_window_comes_back(window, app):
    w = window(game=Game(error=OSError(2, "No such file or directory")))
    play_and_wait(app, w)
    assert w.isVisible()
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


def test_the_log_view_is_scrolled_to_its_last_line(window):
    w = window(log=b"".join(b"line %d\n" % i for i in range(2000)))
    view = w.findChild(QtWidgets.QPlainTextEdit, "run_log")
    bar = view.verticalScrollBar()
    assert bar.maximum() > 0 and bar.value() == bar.maximum()
    assert view.textCursor().atEnd()


def test_a_long_run_log_shows_its_end(window):
    w = window(log=b"early line\n" * 50000 + b"the last line\n")
    text = log_text(w)
    assert text.startswith(olm_launcher.LOG_CUT_NOTE.strip())
    assert text.endswith("the last line\n") or text.endswith("the last line")
    assert len(text) <= olm_launcher.LOG_TAIL_BYTES + len(olm_launcher.LOG_CUT_NOTE)


def test_without_a_run_log_says_there_is_none(window):
    w = window()
    assert log_text(w) == olm_launcher.NO_LOG_TEXT
    assert not w.previous_button.isVisible()


def test_the_previous_runs_log_can_be_shown_and_both_opened(window, tmp_path):
    w = window(log=b"this run\n", previous=b"the run that crashed\n")
    assert w.previous_button.isVisible()
    w.previous_button.click()
    assert log_text(w) == "the run that crashed\n"
    w.open_log_button.click()
    w.previous_button.click()
    assert log_text(w) == "this run\n"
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
    assert text == f"No se pudo guardar {tmp_path / 'olm.ini'}: no tienes permiso para escribir ahí."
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


def test_the_failed_save_box_as_the_player_sees_it(window, app, tmp_path, monkeypatch):
    w = window(b"rcas=1\n")
    seen = []

    def show_without_waiting(dialog):
        dialog.show()
        app.processEvents()
        screenshot(dialog, "launcher-failed-save.png")
        seen.append((dialog.windowTitle(), dialog.text(), dialog.informativeText(),
                     sorted(button.text() for button in dialog.buttons())))
        dialog.close()
        return QtWidgets.QMessageBox.No

    monkeypatch.setattr(olm_launcher, "run_modal", show_without_waiting)
    text = f"No se pudo guardar {tmp_path / 'olm.ini'}: el archivo es de solo lectura."
    answer = olm_launcher.LauncherWindow.ask(w, "No se pudieron guardar los ajustes", text, "Permission denied",
                                             olm_launcher.PLAY_ANYWAY)
    assert answer is False
    assert seen == [("Velmora - No se pudieron guardar los ajustes", f"{text}\n\n{olm_launcher.PLAY_ANYWAY}",
                     "Detalle del sistema: Permission denied", ["No", "Sí"])]


# --- a settings file the game cannot read -------------------------------------------------------

NOTICE_FILES = [
    ("# Ajustes ñ\r\nfps_limit=30\r\nrcas=0\r\n".encode("utf-16"), "el juego no puede leerlo y usa los valores por defecto",
     "# Ajustes ñ\r\nfps_limit=30\r\nrcas=0\r\n".encode("utf-8")),
    (b"\xef\xbb\xbffps_limit=30\r\nrcas=0\n\xff", "el juego no lee el ajuste de la primera línea",
     b"fps_limit=30\r\nrcas=0\n\xff"),
]


@pytest.mark.parametrize("ini, notice, after", NOTICE_FILES, ids=["UTF-16 with CRLF", "UTF-8 BOM"])
def test_a_file_the_game_cannot_read_is_named_and_converted_on_request(window, tmp_path, ini, notice, after):
    w = window(ini)
    assert notice in label(w, "file_notice")
    assert w.chosen()["fps_limit"] == "60", "the window shows what the game reads"
    assert (tmp_path / "olm.ini").read_bytes() == ini, "nothing changes until the player asks"
    if ini.startswith(b"\xff\xfe"):
        screenshot(w, "launcher-utf16-notice.png")
    w.convert_button.click()
    assert (tmp_path / "olm.ini").read_bytes() == after
    assert label(w, "file_notice") is None
    assert w.chosen()["fps_limit"] == "30"
    assert sorted(p.name for p in tmp_path.iterdir() if p.name.startswith(".olm")) == []
