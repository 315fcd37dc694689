"""The launcher where it cannot show its window: a Python without PySide6 or PySide2, and an
error nobody caught. The player always gets one box (or, off Windows, the text on standard
error), never a traceback and never a silent exit."""

import importlib
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
LAUNCHER = ROOT / "gui" / "olm_launcher.py"
MB_YESNO, MB_ICONWARNING, MB_ICONERROR = 0x4, 0x30, 0x10
IDYES, IDNO = 6, 7


def load_launcher_without_qt(monkeypatch):
    """Fresh copies of the launcher's modules that find neither Qt binding: the binding's choice
    (olm_qt) and what the launcher does without one (olm_no_qt)."""
    # Loaded as they are first, so that the copies with Qt come back after the test.
    for name in ("olm_qt", "olm_no_qt"):
        importlib.import_module(name)
    monkeypatch.setitem(sys.modules, "PySide6", None)
    monkeypatch.setitem(sys.modules, "PySide2", None)
    for name in [name for name in sys.modules if name.startswith("olm_")]:
        monkeypatch.delitem(sys.modules, name)
    return importlib.import_module("olm_qt"), importlib.import_module("olm_no_qt")


class Recorder:
    def __init__(self, answer=None):
        self.answer = answer
        self.calls = []

    def __call__(self, *args):
        self.calls.append(args)
        return self.answer


@pytest.mark.parametrize("answer, code", [(IDYES, 0), (IDNO, 1), (None, 1)], ids=["Sí", "No", "no box"])
def test_without_a_qt_binding_the_player_learns_what_to_install_and_may_play(monkeypatch, tmp_path, answer, code):
    qt, launcher = load_launcher_without_qt(monkeypatch)
    assert qt.HAVE_QT is False
    box, start = Recorder(answer), Recorder()
    python = Path("/Users/ana/AppData/Local/Programs/Python/Python312/pythonw.exe")
    text = launcher.missing_qt_text(python, on_windows=True, python_launcher=False)
    assert launcher.run_without_qt(tmp_path, box=box, start=start, text=text) == code
    [(text, title, flags)] = box.calls
    assert (title, flags) == ("Velmora", MB_YESNO | MB_ICONWARNING)
    assert "La ventana de Velmora necesita PySide6" in text
    assert str(python.parent) in text
    # The console Python of the same folder, even when pythonw runs the launcher, on a line of its own.
    assert f'\n"{python.parent / "python.exe"}" -m pip install PySide6\n' in text
    assert text.endswith("¿Quieres jugar ahora con los ajustes guardados?")
    assert start.calls == ([([str(tmp_path / "Velmora.exe"), "--play"], tmp_path)] if answer == IDYES else [])


class FailingStart(Recorder):
    def __call__(self, *args):
        super().__call__(*args)
        raise OSError(193, "not a valid program")


@pytest.mark.parametrize("there, starts, box", [(True, True, False), (True, False, True), (False, None, True)],
                         ids=["the window starts", "the window cannot start", "no window"])
def test_without_a_qt_binding_velmoras_own_window_opens_where_it_is_there(monkeypatch, tmp_path, there, starts, box):
    _, launcher = load_launcher_without_qt(monkeypatch)
    window = tmp_path / "VelmoraAjustes.exe"
    if there:
        window.write_bytes(b"MZ")
    boxes, start = Recorder(IDNO), Recorder() if starts is not False else FailingStart()
    code = launcher.run_without_qt(tmp_path, box=boxes, start=start, text="sin Qt")
    assert code == (1 if box else 0)
    assert len(boxes.calls) == (1 if box else 0)
    assert start.calls == ([([str(window)], tmp_path)] if there else [])


def test_with_the_python_launcher_the_command_is_short_and_on_a_line_of_its_own(monkeypatch):
    _, launcher = load_launcher_without_qt(monkeypatch)
    python = Path("C:/Users/ana/AppData/Local/Programs/Python/Python312/pythonw.exe")
    text = launcher.missing_qt_text(python, on_windows=True, python_launcher=True)
    assert "\npy -m pip install PySide6\n" in text
    assert "python.exe" not in text


def test_off_windows_the_text_asks_nothing(monkeypatch):
    _, launcher = load_launcher_without_qt(monkeypatch)
    text = launcher.missing_qt_text(Path("/usr/bin/python3"), on_windows=False)
    assert text.endswith('"/usr/bin/python3" -m pip install PySide6')
    assert "?" not in text


def test_the_entry_script_keeps_the_compiled_scripts_for_the_next_start(tmp_path):
    # Compiling both modules again on every start would cost the window about a tenth of its time
    # to the first paint; the uninstaller removes __pycache__ with the program.
    for script in (ROOT / "gui").glob("olm_*.py*"):
        (tmp_path / script.name).write_bytes(script.read_bytes())
    blocked = ("import runpy, sys; sys.modules['PySide6'] = None; sys.modules['PySide2'] = None; "
               f"sys.path.insert(0, {str(tmp_path)!r}); runpy.run_path({str(tmp_path / 'olm_launcher.pyw')!r}, "
               "run_name='__main__')")
    # Without PYTHONDONTWRITEBYTECODE, as on a player's machine.
    result = subprocess.run([sys.executable, "-c", blocked], capture_output=True, text=True, timeout=60,
                            cwd=tmp_path, env={"PATH": "/usr/bin:/bin"})
    assert result.returncode == 1, result.stderr
    assert "La ventana de Velmora necesita PySide6" in result.stderr
    # Every module a start without Qt loads, and no more.
    assert sorted(p.name.split(".")[0] for p in (tmp_path / "__pycache__").iterdir()) == [
        "olm_crash_report", "olm_folder_lock", "olm_game_start", "olm_launcher", "olm_no_qt", "olm_qt", "olm_rules",
        "olm_single_instance"]


def test_without_a_qt_binding_off_windows_the_text_goes_to_standard_error(tmp_path):
    # The whole script, as python would run it: nothing is asked, exit 1, no traceback.
    blocked = ("import runpy, sys; sys.modules['PySide6'] = None; sys.modules['PySide2'] = None; "
               f"sys.argv = [{str(LAUNCHER)!r}]; runpy.run_path({str(LAUNCHER)!r}, run_name='__main__')")
    result = subprocess.run([sys.executable, "-c", blocked], capture_output=True, text=True, timeout=60,
                            cwd=tmp_path, env={"PATH": "/usr/bin:/bin", "PYTHONPATH": str(LAUNCHER.parent)})
    assert result.returncode == 1
    assert "La ventana de Velmora necesita PySide6" in result.stderr
    assert "pip install PySide6" in result.stderr
    assert "Traceback" not in result.stderr
    assert result.stdout == ""


def test_with_a_qt_binding_the_same_script_loads_its_window():
    olm_qt = pytest.importorskip("olm_qt")
    if not olm_qt.HAVE_QT:
        pytest.skip("no Qt binding on this machine")
    import olm_window

    assert olm_window.LauncherWindow.__mro__[1] is olm_qt.QtWidgets.QWidget


def test_an_error_inside_the_window_leaves_its_traceback_in_a_file_and_says_where(tmp_path, monkeypatch):
    olm_qt = pytest.importorskip("olm_qt")
    if not olm_qt.HAVE_QT:
        pytest.skip("no Qt binding on this machine")
    import olm_crash_report
    import olm_window

    QApplication = olm_qt.QtWidgets.QApplication
    app = QApplication.instance() or QApplication([])
    exits = []
    monkeypatch.setattr(app, "exit", lambda code=0: exits.append(code), raising=False)
    box = Recorder()
    monkeypatch.setattr(sys, "excepthook", sys.excepthook)  # put back afterwards
    olm_crash_report.install_crash_handler(tmp_path, box=box, application=QApplication.instance)
    window = olm_window.LauncherWindow(tmp_path, start_game=lambda *_: None)

    def broken():
        raise RuntimeError("algo se rompió")

    monkeypatch.setattr(window, "reload", broken)
    window.convert_button.clicked.disconnect()
    window.convert_button.clicked.connect(lambda: window.reload())
    window.convert_button.click()
    app.processEvents()
    log = tmp_path / "olm_launcher_error.log"
    assert "RuntimeError: algo se rompió" in log.read_text(encoding="utf-8")
    [(text, title, flags)] = box.calls
    assert (title, flags) == ("Velmora", MB_ICONERROR)
    assert text == f"La ventana de Velmora se ha cerrado por un error.\n\nLos detalles están en:\n{log}"
    assert exits == [1]
    window.close()


def test_the_error_file_goes_to_the_temporary_folder_when_the_scripts_folder_cannot_be_written(tmp_path,
                                                                                                monkeypatch):
    import tempfile

    import olm_crash_report

    (tmp_path / "scripts").write_text("a file where the folder should be")
    monkeypatch.setattr(tempfile, "gettempdir", lambda: str(tmp_path))
    first = olm_crash_report.write_error_log("first\n", tmp_path / "scripts")
    second = olm_crash_report.write_error_log("second\n", tmp_path / "scripts")
    assert first == second == tmp_path / "olm_launcher_error.log"
    assert second.read_text(encoding="utf-8") == "second\n", "replaced on each error"
    # Where the scripts' folder can be written, the file goes there.
    (tmp_path / "ok").mkdir()
    assert olm_crash_report.write_error_log("x", tmp_path / "ok") == tmp_path / "ok" / "olm_launcher_error.log"


@pytest.mark.parametrize("library", ["missing", "not a library"])
def test_without_its_rulebook_the_window_hands_over_and_says_why_in_its_error_log(tmp_path, library):
    # The whole script from a copy of the scripts' folder, as python would run it, with a Qt binding.
    olm_qt = pytest.importorskip("olm_qt")
    if not olm_qt.HAVE_QT:
        pytest.skip("no Qt binding on this machine")
    for script in LAUNCHER.parent.glob("olm_*.py"):
        (tmp_path / script.name).write_bytes(script.read_bytes())
    named = tmp_path / "libolm_rules.so"
    if library == "not a library":
        named.write_bytes(b"\x7fELF no")
    result = subprocess.run([sys.executable, str(tmp_path / "olm_launcher.py")], capture_output=True, text=True,
                            timeout=60, cwd=tmp_path, env={"PATH": "/usr/bin:/bin", "QT_QPA_PLATFORM": "offscreen",
                                                           "VELMORA_RULES_LIBRARY": str(named)})
    assert result.returncode == 1
    assert "La ventana de Velmora no puede abrirse: le falta un archivo del juego" in result.stderr
    assert "Traceback" not in result.stderr
    log = (tmp_path / "olm_launcher_error.log").read_text(encoding="utf-8")
    assert str(named) in log
    assert ("no está" if library == "missing" else "no se pudo cargar") in log


def test_with_its_rulebook_the_window_has_nothing_missing():
    # The twin of the test above: the library the tests built loads, at this interface's version.
    import olm_launcher
    import olm_rules

    assert olm_launcher.rulebook_missing() is None
    assert olm_rules.rulebook().words("NoFileListText").startswith("No se puede comprobar")
    assert olm_rules.rulebook().words("nothing of that name") == ""


def test_on_windows_only_the_library_beside_the_scripts_is_loaded(monkeypatch, tmp_path):
    # No setting of the environment chooses what code a player's window loads.
    import types

    import olm_rules

    monkeypatch.setenv("VELMORA_RULES_LIBRARY", str(tmp_path / "otra.dll"))
    monkeypatch.setattr(olm_rules, "os", types.SimpleNamespace(name="nt", environ=olm_rules.os.environ))
    assert olm_rules.library_path(tmp_path) == tmp_path / olm_rules.LIBRARY_NAME
    # The twin: off Windows the variable names the library the tests built.
    monkeypatch.setattr(olm_rules, "os", types.SimpleNamespace(name="posix", environ=olm_rules.os.environ))
    assert olm_rules.library_path(tmp_path) == tmp_path / "otra.dll"


def test_without_a_qt_binding_the_text_names_the_studios_game(monkeypatch):
    import olm_no_qt

    python = Path("C:/Python312/pythonw.exe")
    for title in ("Velmora", "La Sombra del Ñandú"):
        monkeypatch.setattr(olm_no_qt, "TITLE", title)
        text = olm_no_qt.missing_qt_text(python, on_windows=True, python_launcher=True)
        assert text.startswith(f"La ventana de {title} necesita PySide6")
        assert ("Velmora" in text) == (title == "Velmora")
