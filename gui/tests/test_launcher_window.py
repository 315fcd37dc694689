"""The launcher window, driven as a player would, on Qt's offscreen platform."""

from pathlib import Path

import pytest

olm_launcher = pytest.importorskip("olm_launcher")
QtWidgets = olm_launcher.QtWidgets

ROOT = Path(__file__).resolve().parents[2]
SCREENSHOT = ROOT / "build" / "screenshots" / "launcher.png"


@pytest.fixture(scope="module")
def app():
    return QtWidgets.QApplication.instance() or QtWidgets.QApplication([])


class Recorder:
    def __init__(self):
        self.starts = []

    def __call__(self, arguments, folder):
        self.starts.append((arguments, Path(folder)))


@pytest.fixture
def window(app, tmp_path, monkeypatch):
    (tmp_path / "Velmora.exe").write_bytes(b"MZ")
    recorder = Recorder()
    errors = []
    monkeypatch.setattr(olm_launcher.LauncherWindow, "show_error", lambda self, title, text: errors.append((title, text)))

    def make(ini: bytes | None = None, log: bytes | None = None):
        if ini is not None:
            (tmp_path / "olm.ini").write_bytes(ini)
        if log is not None:
            (tmp_path / "game_last_run.log").write_bytes(log)
        w = olm_launcher.LauncherWindow(tmp_path, start_process=recorder)
        w.recorder, w.errors = recorder, errors
        w.show()
        app.processEvents()
        return w

    yield make


def choose(window, key, value):
    box = window.findChild(QtWidgets.QComboBox, key)
    box.setCurrentIndex(box.findData(value))


def test_shows_the_file_values_and_the_last_run_log(window, app):
    w = window(b"fps_limit=30\nanisotropy=16\n", b"olm_engine: KEST_FPS_LIMIT=30\r\n")
    assert w.windowTitle() == "Velmora"
    assert w.chosen() == {"fps_limit": "30", "anisotropy": "16", "rcas": "1", "frames_queued": "1",
                          "async_shaders": "1"}
    log = w.findChild(QtWidgets.QPlainTextEdit, "run_log")
    assert log.isReadOnly()
    assert "KEST_FPS_LIMIT=30" in log.toPlainText()
    SCREENSHOT.parent.mkdir(parents=True, exist_ok=True)
    assert w.grab().save(str(SCREENSHOT))


def test_guardar_writes_only_what_was_changed(window, tmp_path):
    w = window(b"# mis ajustes\r\nfps_limit = 60\r\nanisotropy=3\r\n")
    choose(w, "fps_limit", "30")
    choose(w, "rcas", "0")
    w.save_button.click()
    assert (tmp_path / "olm.ini").read_bytes() == b"# mis ajustes\r\nfps_limit = 30\r\nanisotropy=3\r\nrcas=0\r\n"
    assert w.errors == [] and w.recorder.starts == []


def test_an_odd_value_is_shown_and_kept(window, tmp_path):
    w = window(b"anisotropy=3\n")
    box = w.findChild(QtWidgets.QComboBox, "anisotropy")
    assert box.currentData() == "3"
    w.save_button.click()
    assert (tmp_path / "olm.ini").read_bytes() == b"anisotropy=3\n"
    choose(w, "anisotropy", "16")
    w.save_button.click()
    assert (tmp_path / "olm.ini").read_bytes() == b"anisotropy=16\n"


def test_jugar_saves_then_starts_the_game_and_closes(window, tmp_path):
    w = window(None)
    choose(w, "frames_queued", "3")
    w.play_button.click()
    assert (tmp_path / "olm.ini").read_bytes() == b"frames_queued=3\r\n"
    assert w.recorder.starts == [([str(tmp_path / "Velmora.exe"), "--play"], tmp_path)]
    assert not w.isVisible()


def test_jugar_without_the_program_says_so_and_stays_open(window, tmp_path):
    w = window(None)
    (tmp_path / "Velmora.exe").unlink()
    w.play_button.click()
    assert w.recorder.starts == []
    assert [title for title, _ in w.errors] == ["No se puede iniciar el juego"]
    assert w.isVisible()


def test_an_unwritable_settings_file_is_reported_and_nothing_starts(window, tmp_path, monkeypatch):
    w = window(b"rcas=1\n")

    def refuse(*_args):
        raise OSError(13, "Permission denied")

    monkeypatch.setattr(olm_launcher.olm_settings.os, "replace", refuse)
    choose(w, "rcas", "0")
    w.play_button.click()
    assert [title for title, _ in w.errors] == ["No se pudieron guardar los ajustes"]
    assert w.recorder.starts == []
    assert (tmp_path / "olm.ini").read_bytes() == b"rcas=1\n"


def test_a_long_run_log_shows_its_end(window):
    w = window(None, b"early line\n" * 50000 + b"the last line\n")
    text = w.findChild(QtWidgets.QPlainTextEdit, "run_log").toPlainText()
    assert text.startswith(olm_launcher.LOG_CUT_NOTE.strip())
    assert text.endswith("the last line\n") or text.endswith("the last line")
    assert len(text) <= olm_launcher.LOG_TAIL_BYTES + len(olm_launcher.LOG_CUT_NOTE)


def test_without_a_run_log_says_there_is_none(window):
    w = window(None)
    assert w.findChild(QtWidgets.QPlainTextEdit, "run_log").toPlainText() == olm_launcher.NO_LOG_TEXT
