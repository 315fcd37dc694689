"""Velmora's graphical launcher: the five game settings, "Guardar", "Jugar" and
the log of the last run.

Velmora.exe starts it without arguments, through pythonw (olm_launcher.pyw) or
through python (this file) with no console window. It can also be run on its
own: python olm_launcher.py
"""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

# The only place that picks the Qt binding: PySide6 on players' machines, PySide2
# where only that is packaged (Debian 12).
try:
    from PySide6 import QtCore, QtGui, QtWidgets
except ImportError:  # pragma: no cover - depends on the machine
    from PySide2 import QtCore, QtGui, QtWidgets

import olm_settings

HERE = Path(__file__).resolve().parent
RUN_LOG_NAME = "game_last_run.log"
PROGRAM_NAME = "Velmora.exe"
NO_LOG_TEXT = "Todavía no hay registro de ninguna partida."
# An engine can write a long log; its end is what a player looks for.
LOG_TAIL_BYTES = 256 * 1024
LOG_CUT_NOTE = "[…] (se muestra solo el final del registro)\n"
OFF_ON = {"0": "Desactivado", "1": "Activado"}


def start_detached(arguments: list, folder: Path) -> None:
    """Starts the game on its own, so it lives on after the launcher closes."""
    if os.name == "nt":
        flags = subprocess.DETACHED_PROCESS | subprocess.CREATE_NEW_PROCESS_GROUP
        subprocess.Popen(arguments, cwd=folder, creationflags=flags, close_fds=True,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    else:
        subprocess.Popen(arguments, cwd=folder, start_new_session=True, close_fds=True,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def item_text(key: str, value: str) -> str:
    if key in ("rcas", "async_shaders") and value in OFF_ON:
        return OFF_ON[value]
    if key == "anisotropy" and value in olm_settings.SETTINGS_BY_KEY[key].offered:
        return f"{value}x"
    return value


class LauncherWindow(QtWidgets.QWidget):
    def __init__(self, folder: Path = HERE, start_process=start_detached):
        super().__init__()
        self.folder = Path(folder)
        self.settings = olm_settings.SettingsFile(self.folder / "olm.ini")
        self.start_process = start_process
        self.loaded: dict = {}
        self.choices: dict = {}
        self.setWindowTitle("Velmora")
        self._build()
        self.reload()

    # --- layout ---------------------------------------------------------------------

    def _build(self) -> None:
        layout = QtWidgets.QVBoxLayout(self)
        title = QtWidgets.QLabel("Velmora")
        font = title.font()
        font.setPointSize(font.pointSize() + 8)
        font.setBold(True)
        title.setFont(font)
        layout.addWidget(title)

        group = QtWidgets.QGroupBox("Ajustes del juego")
        form = QtWidgets.QFormLayout(group)
        for setting in olm_settings.SETTINGS:
            box = QtWidgets.QComboBox()
            box.setObjectName(setting.key)
            box.setToolTip(f"{setting.key} (por defecto: {item_text(setting.key, setting.default)})")
            self.choices[setting.key] = box
            form.addRow(setting.label + ":", box)
        layout.addWidget(group)

        buttons = QtWidgets.QHBoxLayout()
        self.save_button = QtWidgets.QPushButton("Guardar")
        self.play_button = QtWidgets.QPushButton("Jugar")
        self.play_button.setDefault(True)
        self.save_button.clicked.connect(self.save)
        self.play_button.clicked.connect(self.play)
        buttons.addStretch(1)
        buttons.addWidget(self.save_button)
        buttons.addWidget(self.play_button)
        layout.addLayout(buttons)

        layout.addWidget(QtWidgets.QLabel("Registro de la última partida:"))
        self.log_view = QtWidgets.QPlainTextEdit()
        self.log_view.setReadOnly(True)
        self.log_view.setObjectName("run_log")
        self.log_view.setFont(QtGui.QFontDatabase.systemFont(QtGui.QFontDatabase.FixedFont))
        self.log_view.setMinimumHeight(140)
        layout.addWidget(self.log_view, 1)

        self.status = QtWidgets.QLabel("")
        layout.addWidget(self.status)
        self.resize(560, 520)

    # --- behaviour ------------------------------------------------------------------

    def reload(self) -> None:
        """Shows what the file says now; a value outside the offered ones is shown as it is."""
        self.loaded = {key: value for key, (value, _) in self.settings.values().items()}
        for setting in olm_settings.SETTINGS:
            box = self.choices[setting.key]
            box.clear()
            current = self.loaded[setting.key]
            values = list(setting.offered)
            if current not in values:
                values.append(current)
            for value in values:
                box.addItem(item_text(setting.key, value) if value in setting.offered else f"{value!r} (del archivo)",
                            value)
            box.setCurrentIndex(values.index(current))
        self.show_run_log()

    def show_run_log(self) -> None:
        try:
            with open(self.folder / RUN_LOG_NAME, "rb") as log:
                size = log.seek(0, os.SEEK_END)
                log.seek(max(0, size - LOG_TAIL_BYTES))
                data = log.read()
        except OSError:
            size, data = 0, b""
        text = data.decode("utf-8", errors="replace")
        if len(data) < size:
            text = LOG_CUT_NOTE + text
        self.log_view.setPlainText(text if text else NO_LOG_TEXT)

    def chosen(self) -> dict:
        return {key: box.currentData() for key, box in self.choices.items()}

    def changes(self) -> dict:
        """Only what the player changed: an odd value nobody touched stays in the file."""
        return {key: value for key, value in self.chosen().items() if value != self.loaded.get(key)}

    def save(self) -> bool:
        try:
            self.settings.set_many(self.changes())
        except olm_settings.SettingsError as error:
            self.show_error("No se pudieron guardar los ajustes", str(error))
            return False
        self.loaded = self.chosen()
        self.status.setText("Ajustes guardados.")
        return True

    def play(self) -> None:
        if not self.save():
            return
        program = self.folder / PROGRAM_NAME
        if not program.exists():
            self.show_error("No se puede iniciar el juego", f"No se encontró {PROGRAM_NAME} en {self.folder}.")
            return
        try:
            self.start_process([str(program), "--play"], self.folder)
        except OSError as error:
            self.show_error("No se puede iniciar el juego", f"No se pudo iniciar {program}: {error}")
            return
        self.close()

    def show_error(self, title: str, text: str) -> None:
        QtWidgets.QMessageBox.critical(self, f"Velmora - {title}", text)


def main(argv: list | None = None) -> int:
    app = QtWidgets.QApplication.instance() or QtWidgets.QApplication(argv if argv is not None else sys.argv)
    app.setApplicationName("Velmora")
    program = HERE / PROGRAM_NAME
    if program.exists():
        # The program's own icon, as the system shows it.
        app.setWindowIcon(QtWidgets.QFileIconProvider().icon(QtCore.QFileInfo(str(program))))
    window = LauncherWindow()
    window.show()
    return app.exec() if hasattr(app, "exec") else app.exec_()


if __name__ == "__main__":
    sys.exit(main())
