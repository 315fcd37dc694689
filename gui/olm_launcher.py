"""Velmora's graphical launcher: the five game settings, "Guardar", "Jugar", and
the log of the last run, which it shows again with what the exit code means when
the game ends badly.

Velmora.exe starts it without arguments, through pythonw (olm_launcher.pyw),
python (this file) with no console window, or the Python launcher (pyw -3). It
can also be run on its own: python olm_launcher.py

Without a Qt binding it still tells the player what to install and offers to
play; any other error it cannot handle ends in one box naming a file with the
details, never in a silent exit.
"""

from __future__ import annotations

import os
import sys
import tempfile
import time
import zlib
from pathlib import Path

# subprocess, threading and traceback are loaded where they are used: only after the window is
# on screen, or on an error. A first start paints sooner without them.

class _NoQt:
    """Stands in for the Qt modules where no binding is installed, so that this module still
    loads (its classes then derive from object) and main() can tell the player what to do."""

    def __getattr__(self, name):
        return _NoQt()

    def __call__(self, *args, **kwargs):
        return _NoQt()

    def __mro_entries__(self, bases):
        return (object,)


# The only place that picks the Qt binding: PySide6 on players' machines, PySide2
# where only that is packaged (Debian 12).
try:
    from PySide6 import QtCore, QtGui, QtWidgets
except ImportError:  # pragma: no cover - depends on the machine
    try:
        from PySide2 import QtCore, QtGui, QtWidgets
    except ImportError:
        QtCore = QtGui = QtWidgets = _NoQt()
HAVE_QT = not isinstance(QtWidgets, _NoQt)

import olm_settings  # noqa: E402 - after the binding, which must not fail before it

HERE = Path(__file__).resolve().parent
RUN_LOG_NAME = "game_last_run.log"
PREVIOUS_LOG_NAME = "game_previous_run.log"
ERROR_LOG_NAME = "olm_launcher_error.log"
PROGRAM_NAME = "Velmora.exe"
TITLE = "Velmora"
NO_LOG_TEXT = "Todavía no hay registro de ninguna partida."
EMPTY_LOG_TEXT = "El juego no escribió nada en el registro."
NO_PREVIOUS_LOG_TEXT = "No hay registro de la partida anterior."
NEVER_STARTED_TEXT = "El juego no llegó a iniciarse. Velmora.exe te ha dicho por qué en su aviso."
RUNNING_TEXT = "El juego está en marcha."
ENDED_WELL_TEXT = "La partida terminó bien."
UNSAVED_TEXT = "Cambios sin guardar"
SAVED_TEXT = "Ajustes guardados."
SHOW_PREVIOUS_TEXT = "Ver la partida anterior"
SHOW_LAST_TEXT = "Ver la última partida"
# An engine can write a long log; its end is what a player looks for.
LOG_TAIL_BYTES = 256 * 1024
LOG_CUT_NOTE = "[…] (se muestra solo el final del registro)\n"
# "Nitidez" is feminine, "sombreadores" masculine.
OFF_ON = {"rcas": {"0": "Desactivada", "1": "Activada"}, "async_shaders": {"0": "Desactivado", "1": "Activado"}}
PLAY_ANYWAY = "¿Jugar con los ajustes que tiene el archivo?"
VISUAL_CPP = "los componentes de Visual C++ (Microsoft Visual C++ Redistributable)"

# What the most common exit codes of a game that ended badly mean to a player. Velmora.exe's box
# for a crash after a start from a shortcut says the same of the codes from 0xC0000000 on: a test
# holds this table and src/engine/crash_report.cpp together.
EXIT_CODE_MEANINGS = {
    1: "el juego o Velmora.exe informaron de un error; el aviso de Velmora.exe ya te ha dicho cuál",
    0xC0000005: "el juego intentó usar memoria que no era suya (violación de acceso) y se cerró",
    0xC0000135: f"falta un archivo DLL: reinstala el juego o instala {VISUAL_CPP}",
    0xC000007B: f"un archivo DLL no es de la versión correcta (32 o 64 bits): reinstala el juego o {VISUAL_CPP}",
    0xC0000142: f"un archivo DLL del juego no pudo iniciarse: reinstala el juego o {VISUAL_CPP}",
    0xC000001D: "el juego usó una instrucción que el procesador de este equipo no tiene",
    0xC0000409: "el juego detectó un fallo en sí mismo y se detuvo por seguridad",
    0xC00000FD: "el juego agotó su pila (desbordamiento de pila) y se cerró",
    0xC0000017: "no había memoria suficiente: cierra otros programas y vuelve a intentarlo",
    0xC000013A: "el juego se cerró desde fuera (Ctrl+C o al cerrar su consola)",
    0xC0000374: "la memoria del juego se dañó (montón dañado) y se cerró",
}

# MessageBoxW flags and answers.
MB_OK, MB_YESNO = 0x0, 0x4
MB_ICONERROR, MB_ICONWARNING = 0x10, 0x30
IDYES = 6


def exit_code_line(code: int) -> str:
    """One line a player can read, and quote to support."""
    code &= 0xFFFFFFFF
    line = f"El juego terminó con el código 0x{code:08X} ({code})"
    meaning = EXIT_CODE_MEANINGS.get(code)
    return f"{line}: {meaning}." if meaning else f"{line}."


# --- starting the game ----------------------------------------------------------------


def start_detached(arguments: list, folder: Path):
    """Starts the game on its own, so it lives on after the launcher closes; its Popen."""
    import subprocess

    if os.name == "nt":
        flags = subprocess.DETACHED_PROCESS | subprocess.CREATE_NEW_PROCESS_GROUP
        return subprocess.Popen(arguments, cwd=folder, creationflags=flags, close_fds=True,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return subprocess.Popen(arguments, cwd=folder, start_new_session=True, close_fds=True,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def log_signature(path: Path):
    """What tells one run log from another: its time, size and file id; None when there is none."""
    try:
        info = path.stat()
    except OSError:
        return None
    return (info.st_mtime_ns, info.st_size, info.st_ino)


def decode_log(data: bytes) -> str:
    """UTF-8 where it is; otherwise the system's ANSI code page on Windows (what an engine writes
    through the C runtime), cp1252 elsewhere."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("mbcs" if os.name == "nt" else "cp1252", errors="replace")


# --- boxes without Qt ---------------------------------------------------------------------


def native_box(text: str, title: str, flags: int) -> int | None:
    """A system message box on Windows (standard library only); elsewhere the text goes to
    standard error and nobody is asked. The button pressed, or None without a box."""
    if os.name == "nt":
        import ctypes

        return ctypes.windll.user32.MessageBoxW(None, text, title, flags)
    print(text, file=sys.stderr)
    return None


def has_python_launcher() -> bool:
    import shutil

    return os.name == "nt" and shutil.which("py") is not None


def missing_qt_text(python: Path, on_windows: bool = os.name == "nt", python_launcher: bool | None = None) -> str:
    """What a player whose Python (`python`, the program running this) lacks the window's Qt
    binding reads. The command stands on a line of its own, short enough not to wrap where the
    Python launcher can run it; otherwise it names the console python.exe of the same folder, even
    when pythonw.exe runs the launcher: pip wants a console. Off Windows nobody is asked anything."""
    folder = python.parent
    if python_launcher is None:
        python_launcher = on_windows and has_python_launcher()
    if python_launcher:
        command = "py -m pip install PySide6"
    else:
        console_python = folder / ("python.exe" if on_windows else python.name)
        command = f'"{console_python}" -m pip install PySide6'
    text = (f"La ventana de Velmora necesita PySide6, y el Python que la ha abierto no lo tiene:\n{folder}\n\n"
            f"Para instalarlo, abre una consola (cmd) y escribe:\n{command}")
    return text + "\n\n¿Quieres jugar ahora con los ajustes guardados?" if on_windows else text


def run_without_qt(folder: Path = HERE, box=native_box, start=start_detached, text: str | None = None) -> int:
    """No window to show: say what to install, and offer to play with the saved settings."""
    answer = box(text or missing_qt_text(Path(sys.executable)), TITLE, MB_YESNO | MB_ICONWARNING)
    if answer != IDYES:
        return 1
    try:
        start([str(folder / PROGRAM_NAME), "--play"], folder)
    except OSError as error:
        box(f"No se pudo iniciar {folder / PROGRAM_NAME}.\n\nDetalle del sistema: {error.strerror or error}",
            TITLE, MB_OK | MB_ICONERROR)
        return 1
    return 0


def write_error_log(details: str, folder: Path = HERE) -> Path:
    """The traceback, beside the scripts or, where that folder cannot be written, in the
    temporary folder; replaced on each error."""
    for where in (folder, Path(tempfile.gettempdir())):
        path = where / ERROR_LOG_NAME
        try:
            path.write_text(details, encoding="utf-8")
            return path
        except OSError:
            continue
    return folder / ERROR_LOG_NAME


def current_traceback() -> str:
    """The exception being handled, as Python prints it."""
    import traceback

    return traceback.format_exc()


def report_crash(exc_type, exc, tb, folder: Path = HERE, box=native_box) -> None:
    import traceback

    details = "".join(traceback.format_exception(exc_type, exc, tb))
    path = write_error_log(details, folder)
    box(f"La ventana de Velmora se ha cerrado por un error.\n\nLos detalles están en:\n{path}", TITLE,
        MB_OK | MB_ICONERROR)


# --- the window -------------------------------------------------------------------------


def item_text(key: str, value: str, source: str = "archivo") -> str:
    """How a value shows in its list: the offered ones in words, an odd one as the game takes it."""
    setting = olm_settings.SETTINGS_BY_KEY[key]
    if value in setting.offered:
        if value in OFF_ON.get(key, {}):
            return OFF_ON[key][value]
        return f"{value}x" if key == "anisotropy" else value
    note = olm_settings.value_note(key, value, source)
    shown = olm_settings.shown_value(value)
    return f"{shown} ({note})" if key == "fps_limit" else f"{note}: {shown}"


def run_modal(runner) -> int:
    """exec() where the binding has it (PySide6), exec_() otherwise (PySide2)."""
    return runner.exec() if hasattr(runner, "exec") else runner.exec_()


def open_with_system(path: Path) -> None:
    """The system's own program for a file, or its file manager for a folder."""
    QtGui.QDesktopServices.openUrl(QtCore.QUrl.fromLocalFile(str(path)))


class UnexpectedError:
    """An error the wait for the game did not expect, already written to the error log."""

    def __init__(self, log: Path):
        self.log = log


class GameWatcher(QtCore.QObject):
    """Carries a game's outcome from the thread that waits for it to the window's thread:
    an exit code, or an UnexpectedError."""

    ended = QtCore.Signal(object)


def log_time(path: Path) -> str | None:
    """When a log was last written, as a player reads dates here."""
    try:
        return time.strftime("%d/%m/%Y %H:%M", time.localtime(path.stat().st_mtime))
    except OSError:
        return None


class LauncherWindow(QtWidgets.QWidget):
    def __init__(self, folder: Path = HERE, start_game=start_detached, open_path=open_with_system):
        super().__init__()
        self.folder = Path(folder)
        self.settings = olm_settings.SettingsFile(self.folder / "olm.ini")
        self.start_game = start_game
        self.open_path = open_path
        self.game_running = False
        self.log_before_game = None
        self.outcome_text: str | None = None
        self.loaded: dict = {}
        self.choices: dict = {}
        self._filling = False
        self.watcher = GameWatcher()
        self.watcher.ended.connect(self.game_ended)
        self.setWindowTitle(TITLE)
        self._build()
        self.show_outcome(None)
        self.reload()

    # --- layout ---------------------------------------------------------------------

    def _build(self) -> None:
        layout = QtWidgets.QVBoxLayout(self)
        title = QtWidgets.QLabel(TITLE)
        font = title.font()
        font.setPointSize(font.pointSize() + 8)
        font.setBold(True)
        title.setFont(font)
        layout.addWidget(title)

        # A settings file the game cannot read fully, and the way out of it.
        self.notice = QtWidgets.QLabel("")
        self.notice.setObjectName("file_notice")
        self.notice.setWordWrap(True)
        self.notice.setStyleSheet("QLabel { background: #fff3cd; color: #664d03; padding: 6px; }")
        self.convert_button = QtWidgets.QPushButton("Convertir el archivo")
        self.convert_button.setObjectName("convert_button")
        self.convert_button.clicked.connect(self.convert_file)
        notice_row = QtWidgets.QHBoxLayout()
        notice_row.addWidget(self.notice, 1)
        notice_row.addWidget(self.convert_button)
        layout.addLayout(notice_row)

        group = QtWidgets.QGroupBox("Ajustes del juego")
        form = QtWidgets.QFormLayout(group)
        for setting in olm_settings.SETTINGS:
            box = QtWidgets.QComboBox()
            box.setObjectName(setting.key)
            box.setToolTip(f"{setting.explanation}\nPor defecto: {item_text(setting.key, setting.default)}. "
                           f"En olm.ini: {setting.key}")
            box.currentIndexChanged.connect(self.choice_changed)
            self.choices[setting.key] = box
            form.addRow(setting.label + ":", box)
        layout.addWidget(group)

        buttons = QtWidgets.QHBoxLayout()
        self.save_button = QtWidgets.QPushButton("Guardar")
        self.play_button = QtWidgets.QPushButton("Jugar")
        self.play_button.setDefault(True)
        self.save_button.clicked.connect(lambda: self.save())
        self.play_button.clicked.connect(self.play)
        buttons.addStretch(1)
        buttons.addWidget(self.save_button)
        buttons.addWidget(self.play_button)
        layout.addLayout(buttons)

        # How the last game ended, when it ended badly.
        self.outcome = QtWidgets.QLabel("")
        self.outcome.setObjectName("game_outcome")
        self.outcome.setWordWrap(True)
        self.outcome.setTextInteractionFlags(QtCore.Qt.TextSelectableByMouse)
        self.outcome.setStyleSheet("QLabel { background: #f8d7da; color: #58151c; padding: 6px; }")
        layout.addWidget(self.outcome)

        log_row = QtWidgets.QHBoxLayout()
        self.log_title = QtWidgets.QLabel("")
        self.log_title.setObjectName("log_title")
        self.previous_button = QtWidgets.QPushButton(SHOW_PREVIOUS_TEXT)
        self.previous_button.setObjectName("previous_log_button")
        self.previous_button.setCheckable(True)
        self.previous_button.toggled.connect(lambda _checked: self.show_run_log())
        self.open_log_button = QtWidgets.QPushButton("Abrir registro")
        self.open_log_button.clicked.connect(lambda: self.open_path(self.shown_log_path()))
        self.open_folder_button = QtWidgets.QPushButton("Abrir carpeta")
        self.open_folder_button.clicked.connect(lambda: self.open_path(self.folder))
        log_row.addWidget(self.log_title, 1)
        log_row.addWidget(self.previous_button)
        log_row.addWidget(self.open_log_button)
        log_row.addWidget(self.open_folder_button)
        layout.addLayout(log_row)

        self.log_view = QtWidgets.QPlainTextEdit()
        self.log_view.setReadOnly(True)
        self.log_view.setObjectName("run_log")
        self.log_view.setFont(QtGui.QFontDatabase.systemFont(QtGui.QFontDatabase.FixedFont))
        self.log_view.setMinimumHeight(140)
        layout.addWidget(self.log_view, 1)

        self.status = QtWidgets.QLabel("")
        self.status.setObjectName("status")
        layout.addWidget(self.status)
        self.resize(620, 560)

    # --- what the window shows ---------------------------------------------------------

    def reload(self) -> None:
        """Shows what the file says now and what the game makes of it."""
        values = self.settings.values()
        self.loaded = {key: value for key, (value, _) in values.items()}
        self._filling = True
        try:
            for setting in olm_settings.SETTINGS:
                box = self.choices[setting.key]
                box.clear()
                current, source = values[setting.key]
                offered = list(setting.offered)
                for value in offered:
                    box.addItem(item_text(setting.key, value), value)
                if current not in offered:
                    box.addItem(item_text(setting.key, current, source), current)
                box.setCurrentIndex(box.findData(current))
        finally:
            self._filling = False
        self.show_notice()
        self.show_run_log()

    def set_status(self, text: str) -> None:
        """The latest thing that happened; it replaces whatever the line said before."""
        self.status.setText(text)

    def choice_changed(self, _index=None) -> None:
        if self._filling:
            return
        if self.changes():
            self.set_status(UNSAVED_TEXT)
        elif self.status.text() == UNSAVED_TEXT:
            self.set_status("")

    def show_notice(self) -> None:
        problem = self.settings.problem()
        self.notice.setText(olm_settings.NOTICES[problem] if problem else "")
        self.notice.setVisible(problem is not None)
        self.convert_button.setVisible(problem is not None)

    def showing_previous(self) -> bool:
        return self.previous_button.isChecked()

    def shown_log_path(self) -> Path:
        return self.folder / (PREVIOUS_LOG_NAME if self.showing_previous() else RUN_LOG_NAME)

    def show_run_log(self) -> None:
        has_previous = (self.folder / PREVIOUS_LOG_NAME).is_file()
        if not has_previous and self.showing_previous():
            self.previous_button.setChecked(False)  # shows the last run's log again through its signal
            return
        self.previous_button.setVisible(has_previous)
        previous = self.showing_previous()
        self.previous_button.setText(SHOW_LAST_TEXT if previous else SHOW_PREVIOUS_TEXT)
        path = self.shown_log_path()
        name = "Registro de la partida anterior" if previous else "Registro de la última partida"
        when = log_time(path)
        self.log_title.setText(f"{name} ({when}):" if when else f"{name}:")
        self.open_log_button.setEnabled(path.is_file())
        try:
            with open(path, "rb") as log:
                size = log.seek(0, os.SEEK_END)
                log.seek(max(0, size - LOG_TAIL_BYTES))
                data = log.read()
            exists = True
        except OSError:
            size, data, exists = 0, b"", False
        cut = len(data) < size
        if cut:
            # A cut may land inside a UTF-8 character: its leftover bytes are dropped.
            data = data.lstrip(bytes(range(0x80, 0xC0)))
        text = decode_log(data)
        if cut:
            text = LOG_CUT_NOTE + text
        if not text:
            text = NO_PREVIOUS_LOG_TEXT if previous else (EMPTY_LOG_TEXT if exists else NO_LOG_TEXT)
        text = text.replace("\r\n", "\n")
        # The log's last line break would show as one more, empty line at the bottom.
        self.log_view.setPlainText(text[:-1] if text.endswith("\n") else text)
        self.outcome.setVisible(self.outcome_text is not None and not previous)
        self.scroll_log_to_end()

    def scroll_log_to_end(self) -> None:
        """The error a player looks for is at the end: the log's last lines fill the view. From
        the top down to the last line, not to the scroll bar's end, which a view laid out while
        hidden sets one line too far, showing nothing but the last line or the empty one after it."""
        self.log_view.moveCursor(QtGui.QTextCursor.End)
        self.log_view.moveCursor(QtGui.QTextCursor.StartOfLine)
        self.log_view.verticalScrollBar().setValue(0)
        self.log_view.ensureCursorVisible()

    def showEvent(self, event) -> None:  # noqa: N802 - Qt's name
        super().showEvent(event)
        # While hidden the view had no height to lay its lines out in: once more, now it has.
        QtCore.QTimer.singleShot(0, self.scroll_log_to_end)

    def show_outcome(self, text: str | None) -> None:
        self.outcome_text = text
        self.outcome.setText(text or "")
        self.outcome.setVisible(text is not None and not self.showing_previous())

    # --- what the player does -------------------------------------------------------------

    def chosen(self) -> dict:
        return {key: box.currentData() for key, box in self.choices.items()}

    def changes(self) -> dict:
        """Only what the player changed: an odd value nobody touched stays in the file."""
        return {key: value for key, value in self.chosen().items() if value != self.loaded.get(key)}

    def save(self, to_play: bool = False) -> bool:
        """Writes the changes. From "Jugar", a failed save asks whether to play with the file as
        it is; True then means "go on"."""
        try:
            self.settings.set_many(self.changes())
        except olm_settings.SettingsError as error:
            title = "No se pudieron guardar los ajustes"
            text = f"{error} Usa el botón «Convertir el archivo»." if error.needs_conversion else str(error)
            if to_play:
                return self.ask(title, text, error.detail, PLAY_ANYWAY)
            self.ask(title, text, error.detail)
            return False
        self.loaded = self.chosen()
        self.set_status(SAVED_TEXT)
        return True

    def convert_file(self) -> bool:
        try:
            self.settings.convert()
        except olm_settings.SettingsError as error:
            self.ask("No se pudo convertir el archivo", str(error), error.detail)
            return False
        changes = self.changes()
        self.reload()
        # What the player had chosen stays chosen: the file's values were only read anew.
        for key, value in changes.items():
            box = self.choices[key]
            box.setCurrentIndex(box.findData(value))
        self.set_status("Archivo convertido: el juego ya lo lee entero." if not changes else UNSAVED_TEXT)
        return True

    def settle_unreadable_file(self) -> bool:
        """Before playing with a file the game cannot read fully: convert it, play with what the
        game will take, or stay. True to go on."""
        problem = self.settings.problem()
        if problem is None:
            return True
        if problem == "utf-16":
            text = ("El archivo olm.ini está guardado como UTF-16 (Unicode): el juego no puede leerlo y jugará "
                    "con los valores por defecto, no con los del archivo.")
        else:
            first = olm_settings.key_hidden_by_bom(self.settings.read_bytes())
            named = f"«{first}»" if first else "de la primera línea"
            text = (f"El archivo olm.ini empieza con una marca BOM de UTF-8: el juego no leerá el ajuste {named} "
                    "y usará su valor por defecto.")
        answer = self.choose("El juego no puede leer bien los ajustes", text,
                             ["Convertir y jugar", "Jugar con los valores por defecto", "Cancelar"], 0)
        if answer == 0:
            return self.convert_file()
        return answer == 1

    def play(self) -> None:
        if self.game_running:
            return
        if not self.settle_unreadable_file():
            return
        if self.settings.problem() != "utf-16" and not self.save(to_play=True):
            return
        program = self.folder / PROGRAM_NAME
        if not program.exists():
            self.ask("No se puede iniciar el juego", f"No se encontró {PROGRAM_NAME} en {self.folder}.")
            return
        self.log_before_game = log_signature(self.folder / RUN_LOG_NAME)
        try:
            # Started first, hidden after: Windows lets a process started by the window in front
            # come to the front itself, and a window that hid first may have lost that right.
            game = self.start_game([str(program), "--play"], self.folder)
        except OSError as error:
            self.ask("No se puede iniciar el juego", f"No se pudo iniciar {program}.", error.strerror or str(error))
            return
        except Exception:  # noqa: BLE001 - said in the window, details in the error log
            self.game_ended(UnexpectedError(write_error_log(current_traceback(), self.folder)))
            return
        self.game_running = True
        self.play_button.setEnabled(False)
        self.show_outcome(None)
        self.set_status(RUNNING_TEXT)
        self.hide()
        import threading

        threading.Thread(target=self._wait_for_game, args=(game,), daemon=True).start()

    def _wait_for_game(self, game) -> None:
        # Whatever happens here, the hidden window must come back: nothing escapes this thread.
        try:
            outcome = game.wait() & 0xFFFFFFFF
        except BaseException:  # noqa: BLE001
            outcome = UnexpectedError(write_error_log(current_traceback(), self.folder))
        self.watcher.ended.emit(outcome)

    def game_ended(self, outcome) -> None:
        self.game_running = False
        self.play_button.setEnabled(True)
        if outcome == 0:
            # Hidden for the game, so visible only if the player brought it up meanwhile.
            if self.isVisible():
                self.set_status(ENDED_WELL_TEXT)
                self.reload()
                return
            self.close()
            return
        self.set_status("")
        self.previous_button.setChecked(False)
        self.reload()
        if isinstance(outcome, UnexpectedError):
            self.show_outcome(f"No se pudo esperar al juego por un error inesperado. Los detalles están en:\n"
                              f"{outcome.log}")
        elif log_signature(self.folder / RUN_LOG_NAME) == self.log_before_game:
            # Velmora.exe leaves the logs as they were when the engine cannot start.
            self.show_outcome(NEVER_STARTED_TEXT)
        else:
            self.show_outcome(exit_code_line(outcome))
        self.bring_to_front()

    def bring_to_front(self) -> None:
        self.show()
        self.setWindowState(self.windowState() & ~QtCore.Qt.WindowMinimized)
        self.raise_()
        self.activateWindow()

    def closeEvent(self, event) -> None:  # noqa: N802 - Qt's name
        if self.changes():
            answer = self.choose("Cambios sin guardar", "¿Guardar los cambios antes de salir?",
                                 ["Guardar", "No guardar", "Cancelar"], 0)
            if answer == 2 or answer is None or (answer == 0 and not self.save()):
                event.ignore()
                return
        event.accept()

    def ask(self, title: str, text: str, detail: str | None = None, question: str | None = None) -> bool:
        """One box: what happened in Spanish, the system's own text only as a detail line, and,
        with a question, Sí and No ("No" the default). True for Sí."""
        box = QtWidgets.QMessageBox(self)
        box.setWindowTitle(f"{TITLE} - {title}")
        box.setIcon(QtWidgets.QMessageBox.Warning if question else QtWidgets.QMessageBox.Critical)
        box.setText(text if question is None else f"{text}\n\n{question}")
        if detail:
            box.setInformativeText(f"Detalle del sistema: {detail}")
        if question is None:
            box.setStandardButtons(QtWidgets.QMessageBox.Ok)
            box.button(QtWidgets.QMessageBox.Ok).setText("Aceptar")
            run_modal(box)
            return False
        box.setStandardButtons(QtWidgets.QMessageBox.Yes | QtWidgets.QMessageBox.No)
        box.button(QtWidgets.QMessageBox.Yes).setText("Sí")
        box.button(QtWidgets.QMessageBox.No).setText("No")
        box.setDefaultButton(QtWidgets.QMessageBox.No)
        return run_modal(box) == QtWidgets.QMessageBox.Yes

    def choose(self, title: str, text: str, buttons: list, default: int) -> int | None:
        """A question with buttons of its own words; the index of the one pressed, None if closed."""
        box = QtWidgets.QMessageBox(self)
        box.setWindowTitle(f"{TITLE} - {title}")
        box.setIcon(QtWidgets.QMessageBox.Question)
        box.setText(text)
        made = [box.addButton(words, QtWidgets.QMessageBox.ActionRole) for words in buttons]
        box.setDefaultButton(made[default])
        box.setEscapeButton(made[-1])
        run_modal(box)
        pressed = box.clickedButton()
        return made.index(pressed) if pressed in made else None


def instance_name(folder: Path) -> str:
    """One name for each installation folder, however its path is written."""
    path = os.path.normcase(str(Path(folder).resolve())).encode("utf-8")
    # Two 32-bit checksums (zlib is loaded anyway), not hashlib, whose loading alone costs a
    # first start more than the window takes to build.
    return f"velmora-launcher-{zlib.crc32(path):08x}{zlib.adler32(path):08x}"


SERVER_DELAY_MS = 300


def wake_running_window(name: str) -> bool:
    """Asks a window already open on this installation to come to the front; True if one did.

    Spoken to where Qt's QLocalServer listens (a named pipe on Windows, a socket in the
    temporary folder elsewhere) with the standard library: Qt's network module is loaded only
    once this window is on screen, so a first start paints as soon as it can."""
    message = b"show\n"
    try:
        if os.name == "nt":
            with open(rf"\\.\pipe\{name}", "r+b", buffering=0) as pipe:
                pipe.write(message)
            return True
        path = os.path.join(tempfile.gettempdir(), name)
        if not os.path.exists(path):
            return False  # the usual first start: nothing to ask, nor a socket module to load
        import socket

        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            connection.settimeout(1.0)
            connection.connect(path)
            connection.sendall(message)
        return True
    except OSError:
        return False


def listen_for_second_starts(window: LauncherWindow, name: str):
    """From now on a second start on this installation brings this window to the front."""
    network = _qt_network()
    server = network.QLocalServer(window)
    if not server.listen(name):
        # Left behind by a window that crashed (Unix keeps the socket file): nobody answered it.
        network.QLocalServer.removeServer(name)
        server.listen(name)

    def woken():
        connection = server.nextPendingConnection()
        while connection is not None:
            connection.disconnected.connect(connection.deleteLater)
            connection = server.nextPendingConnection()
        window.bring_to_front()

    server.newConnection.connect(woken)
    return server


def _qt_network():
    """Qt's network module of the binding chosen above, loaded only when it is needed."""
    import importlib

    return importlib.import_module(QtCore.__name__.rpartition(".")[0] + ".QtNetwork")


def install_crash_handler(folder: Path = HERE, box=native_box) -> None:
    """An error nobody caught, in the window's code too (Qt hands those to sys.excepthook and
    carries on), ends the launcher with one box and exit code 1."""

    def handle(exc_type, exc, tb):
        if issubclass(exc_type, KeyboardInterrupt):
            sys.__excepthook__(exc_type, exc, tb)
            return
        report_crash(exc_type, exc, tb, folder, box)
        app = QtWidgets.QApplication.instance() if HAVE_QT else None
        if app is not None:
            app.exit(1)
        else:
            os._exit(1)

    sys.excepthook = handle


def run_window(argv: list | None = None, folder: Path = HERE) -> int:
    app = QtWidgets.QApplication.instance() or QtWidgets.QApplication(argv if argv is not None else sys.argv)
    app.setApplicationName(TITLE)
    name = instance_name(folder)
    if wake_running_window(name):
        return 0  # one window per installation: the one already open came to the front
    program = folder / PROGRAM_NAME
    if program.exists():
        # The program's own icon, as the system shows it.
        app.setWindowIcon(QtWidgets.QFileIconProvider().icon(QtCore.QFileInfo(str(program))))
    window = LauncherWindow(folder)
    window.show()
    # After the first paint: Qt's network module takes longer to load than the window to draw.
    QtCore.QTimer.singleShot(SERVER_DELAY_MS, lambda: setattr(window, "server", listen_for_second_starts(window, name)))
    return run_modal(app)


def main(argv: list | None = None) -> int:
    if not HAVE_QT:
        return run_without_qt()
    install_crash_handler()
    try:
        return run_window(argv)
    except Exception:  # noqa: BLE001 - reported, never a silent exit
        report_crash(*sys.exc_info())
        return 1


if __name__ == "__main__":
    sys.exit(main())
