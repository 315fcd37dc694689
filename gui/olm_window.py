"""The settings window's widgets: the five game settings, "Guardar", "Jugar", and the log of the
last run, which it shows again with what the exit code means when the game ends badly. What it
shows and decides is the model's (olm_window_model); this module lays it out and passes on what the
player does."""

from __future__ import annotations

import os
import time
from pathlib import Path

import olm_settings
import olm_window_words as words
from olm_crash_report import HERE, current_traceback, version_string, write_error_log
from olm_game_start import PROGRAM_NAME, start_detached
from olm_qt import QtCore, QtGui, QtWidgets, run_modal
from olm_rules import rulebook
from olm_running_game import running_game
from olm_window_model import (UnexpectedError, WindowModel, check_progress_text, game_name, setting_tip,
                              with_access_keys)

# The words the tests and the older callers know by these names.
NO_LOG_TEXT = words.NO_LOG_TEXT
NO_RUN_LOG_TEXT = words.NO_RUN_LOG_TEXT
SHOW_PREVIOUS_TEXT = words.SHOW_PREVIOUS_TEXT
SHOW_LAST_TEXT = words.SHOW_LAST_TEXT
PLAY_ANYWAY = words.PLAY_ANYWAY_TEXT
# How often the window looks for this folder's game started elsewhere (a shortcut, Velmora's own
# settings window), so that it never offers to play a game that runs.
RUNNING_GAME_CHECK_MS = 1000
# The keyboard focus, plain to see on the log too, where the style draws little of it.
LOG_VIEW_STYLE = "QPlainTextEdit:focus { border: 2px solid #1a73e8; }"


def tint(label, background: str, text: str) -> None:
    """A label on a coloured ground with room around its text. By its palette, not a style sheet:
    each style sheet costs the first paint a style of its own."""
    palette = label.palette()
    palette.setColor(QtGui.QPalette.Window, QtGui.QColor(background))
    palette.setColor(QtGui.QPalette.WindowText, QtGui.QColor(text))
    label.setPalette(palette)
    label.setAutoFillBackground(True)
    label.setMargin(6)


def open_with_system(path: Path) -> None:
    """The system's own program for a file, or its file manager for a folder."""
    QtGui.QDesktopServices.openUrl(QtCore.QUrl.fromLocalFile(str(path)))


class GameWatcher(QtCore.QObject):
    """Carries a game's outcome from the thread that waits for it to the window's thread:
    an exit code, or an UnexpectedError."""

    ended = QtCore.Signal(object)


class InstallWatcher(QtCore.QObject):
    """Carries how a prerequisite's installer ended from the thread that waits for it."""

    ended = QtCore.Signal(int, int)


class CheckWatcher(QtCore.QObject):
    """Carries the file check's progress and its end from its thread to the window's."""

    advanced = QtCore.Signal(object)
    ended = QtCore.Signal(object)


class LauncherWindow(QtWidgets.QWidget):
    def __init__(self, folder: Path = HERE, start_game=start_detached, open_path=open_with_system,
                 find_running_game=running_game, run_installer=None):
        super().__init__()
        self.run_installer = run_installer
        self.find_running_game = find_running_game
        self.model = WindowModel(folder)
        self.folder = self.model.folder
        self.start_game = start_game
        self.open_path = open_path
        self.game_running = False
        self.game_ended_once = False  # a game this window started has ended
        self.outcome_text: str | None = None
        self.choices: dict = {}
        self._filling = False
        self.watcher = GameWatcher()
        self.watcher.ended.connect(self.game_ended)
        # "Comprobar archivos": the check under way, and the words and time of the last one that
        # ended, for the report.
        self.check_run = None  # the olm_check_run.CheckRun under way, if any
        self.last_full_check: tuple | None = None
        self.showing_check = False
        self.check_watcher = CheckWatcher()
        self.check_watcher.advanced.connect(self.check_advanced)
        self.check_watcher.ended.connect(self.check_ended)
        # "Instalar ahora": a prerequisite's installer, waited for off the window's thread.
        self.installing = False
        self.install_watcher = InstallWatcher()
        self.install_watcher.ended.connect(self.prerequisite_ended)
        # The game's name, as the folder's Velmora.exe carries it: the title and the boxes' captions.
        self.title = game_name(self.folder)
        self.setWindowTitle(self.title)
        self._build()
        self.show_outcome(self.model.last_run_text())
        self.reload()
        # A game that already runs is said from the first paint on, and so is one started later.
        self.watch_running_game()
        self.running_timer = QtCore.QTimer(self)
        self.running_timer.setInterval(RUNNING_GAME_CHECK_MS)
        self.running_timer.timeout.connect(self.watch_running_game)
        self.running_timer.start()

    def _frame_log_focus(self) -> None:
        try:
            self.log_view.setStyleSheet(LOG_VIEW_STYLE)
        except RuntimeError:  # the window went before the event loop's first turn
            pass

    @property
    def loaded(self) -> dict:
        """Each list's value as the file had it when last read or saved."""
        return self.model.loaded

    @loaded.setter
    def loaded(self, values: dict) -> None:
        self.model.loaded = values

    # --- layout ---------------------------------------------------------------------

    def _build(self) -> None:
        """Laid out so that nothing a player clicks ever moves: what comes and goes (how the last
        game ended, a notice about the file, the status line) lies below the log, whose height
        takes the difference, and no button appears, disappears or changes its width."""
        layout = QtWidgets.QVBoxLayout(self)
        title = QtWidgets.QLabel(self.title)
        font = title.font()
        font.setPointSize(font.pointSize() + 8)
        font.setBold(True)
        title.setFont(font)
        layout.addWidget(title)

        group = QtWidgets.QGroupBox(words.SETTINGS_GROUP_TEXT)
        form = QtWidgets.QFormLayout(group)
        for setting in olm_settings.SETTINGS:
            box = QtWidgets.QComboBox()
            box.setObjectName(setting.key)
            box.setToolTip(setting_tip(setting))
            box.currentIndexChanged.connect(self.choice_changed)
            self.choices[setting.key] = box
            form.addRow(setting.label + ":", box)
        layout.addWidget(group)

        buttons = QtWidgets.QHBoxLayout()
        # "Crear informe", and where the game's players get help, when the game names a place.
        self.report_button = QtWidgets.QPushButton(words.CREATE_REPORT_TEXT)
        self.report_button.setObjectName("create_report_button")
        self.report_button.clicked.connect(self.create_report)
        support = version_string(self.folder / PROGRAM_NAME, "SupportUrl")
        self.support_url = support or ""
        self.send_report_to = rulebook().send_report_to(self.support_url)
        self.support = QtWidgets.QLabel(self.send_report_to)
        self.support.setObjectName("support")
        self.support.setTextInteractionFlags(QtCore.Qt.TextSelectableByMouse)
        self.support.setVisible(bool(support))
        buttons.addWidget(self.report_button)
        buttons.addWidget(self.support)
        self.save_button = QtWidgets.QPushButton(words.SAVE_TEXT)
        self.play_button = QtWidgets.QPushButton(words.PLAY_TEXT)
        self.play_button.setDefault(True)
        self.play_button.setToolTip(words.PLAY_TIP_TEXT)
        self.save_button.clicked.connect(lambda: self.save())
        self.play_button.clicked.connect(self.play)
        buttons.addStretch(1)
        buttons.addWidget(self.save_button)
        buttons.addWidget(self.play_button)
        layout.addLayout(buttons)

        log_row = QtWidgets.QHBoxLayout()
        self.log_title = QtWidgets.QLabel("")
        self.log_title.setObjectName("log_title")
        # However long its time makes it, the title never widens the window.
        self.log_title.setSizePolicy(QtWidgets.QSizePolicy.Ignored, QtWidgets.QSizePolicy.Preferred)
        self.previous_button = QtWidgets.QPushButton(SHOW_PREVIOUS_TEXT)
        self.previous_button.setObjectName("previous_log_button")
        self.previous_button.setCheckable(True)
        self.previous_button.toggled.connect(lambda _checked: self.previous_pressed())
        # Always there, off without a previous log, and as wide as the longer of its two texts.
        metrics = self.previous_button.fontMetrics()
        padding = self.previous_button.sizeHint().width() - metrics.horizontalAdvance(SHOW_PREVIOUS_TEXT)
        widest = max(metrics.horizontalAdvance(text) for text in (SHOW_PREVIOUS_TEXT, SHOW_LAST_TEXT))
        self.previous_button.setFixedWidth(widest + padding)
        self.open_log_button = QtWidgets.QPushButton(words.OPEN_LOG_TEXT)
        self.open_log_button.clicked.connect(lambda: self.open_path(self.shown_log_path()))
        self.open_folder_button = QtWidgets.QPushButton(words.OPEN_FOLDER_TEXT)
        self.open_folder_button.clicked.connect(lambda: self.open_path(self.folder))
        self.check_button = QtWidgets.QPushButton(words.CHECK_FILES_TEXT)
        self.check_button.setObjectName("check_files_button")
        self.check_button.clicked.connect(self.check_files)
        # The title on a line of its own: whatever its time, it has the whole width.
        layout.addWidget(self.log_title)
        log_row.addWidget(self.previous_button)
        log_row.addWidget(self.open_log_button)
        log_row.addWidget(self.open_folder_button)
        log_row.addWidget(self.check_button)
        log_row.addStretch(1)
        layout.addLayout(log_row)

        self.log_view = QtWidgets.QPlainTextEdit()
        self.log_view.setReadOnly(True)
        self.log_view.setObjectName("run_log")
        self.log_view.setFont(QtGui.QFontDatabase.systemFont(QtGui.QFontDatabase.FixedFont))
        self.log_view.setMinimumHeight(120)
        # Only the log gives up height when a notice or a game's end comes in below it.
        self.log_view.setSizePolicy(QtWidgets.QSizePolicy.Expanding, QtWidgets.QSizePolicy.Ignored)
        # Its focus frame is a style sheet, and each one costs the first paint a style of its own:
        # it comes with the event loop's first turn, long before a key can move the focus there.
        QtCore.QTimer.singleShot(0, self._frame_log_focus)
        layout.addWidget(self.log_view, 1)

        # How the last game ended, when it ended badly.
        self.outcome = QtWidgets.QLabel("")
        self.outcome.setObjectName("game_outcome")
        self.outcome.setWordWrap(True)
        self.outcome.setTextInteractionFlags(QtCore.Qt.TextSelectableByMouse)
        tint(self.outcome, "#f8d7da", "#58151c")
        layout.addWidget(self.outcome)

        # A settings file the game cannot read fully, and the way out of it.
        self.notice = QtWidgets.QLabel("")
        self.notice.setObjectName("file_notice")
        self.notice.setWordWrap(True)
        tint(self.notice, "#fff3cd", "#664d03")
        self.convert_button = QtWidgets.QPushButton(words.CONVERT_TEXT)
        self.convert_button.setObjectName("convert_button")
        self.convert_button.clicked.connect(self.convert_file)
        # Or, after a start that lacked what the game ships, the way to install it.
        self.install_button = QtWidgets.QPushButton(words.INSTALL_NOW_TEXT)
        self.install_button.setObjectName("install_now_button")
        self.install_button.clicked.connect(self.install_prerequisite)
        self.install_button.setVisible(False)
        notice_row = QtWidgets.QHBoxLayout()
        notice_row.addWidget(self.notice, 1)
        notice_row.addWidget(self.convert_button)
        notice_row.addWidget(self.install_button)
        layout.addLayout(notice_row)

        self.status = QtWidgets.QLabel("")
        self.status.setObjectName("status")
        self.status.setSizePolicy(QtWidgets.QSizePolicy.Ignored, QtWidgets.QSizePolicy.Preferred)
        # The file check's bar, at the status line's end, there only while a check runs.
        self.check_bar = QtWidgets.QProgressBar()
        self.check_bar.setObjectName("check_progress")
        self.check_bar.setRange(0, 1000)
        self.check_bar.setTextVisible(False)
        self.check_bar.setFixedWidth(140)
        self.check_bar.setVisible(False)
        status_row = QtWidgets.QHBoxLayout()
        status_row.addWidget(self.status, 1)
        status_row.addWidget(self.check_bar)
        layout.addLayout(status_row)
        # Room for every row at its own height, a notice and a game's end below the log included.
        self.resize(620, 640)

    def keyPressEvent(self, event) -> None:  # noqa: N802 - Qt's name
        """Enter plays from anywhere but the log, where Enter stays Enter; Esc closes, asking
        about unsaved changes as closing does. Keys a control used never get here."""
        key = event.key()
        if key in (QtCore.Qt.Key_Return, QtCore.Qt.Key_Enter) and self.focusWidget() is not self.log_view:
            if self.play_button.isEnabled():
                self.play_button.click()
            event.accept()
            return
        if key == QtCore.Qt.Key_Escape:
            event.accept()
            self.close()
            return
        super().keyPressEvent(event)

    # --- what the window shows ---------------------------------------------------------

    def reload(self, kept: dict | None = None) -> None:
        """Shows what the file says now and what the game makes of it, with the choices `kept`
        still chosen."""
        self._filling = True
        try:
            for setting_list in self.model.lists(kept):
                box = self.choices[setting_list.key]
                box.clear()
                for value, text in setting_list.items:
                    box.addItem(text, value)
                box.setCurrentIndex(box.findData(setting_list.current))
        finally:
            self._filling = False
        self.show_notice()
        self.show_run_log()

    def reload_keeping_choices(self) -> None:
        """Shows what the file says now, another program's changes too, and keeps every choice the
        player made and has not saved."""
        self.reload(self.changes())
        self.set_status(words.UNSAVED_TEXT if self.changes() else "")

    def set_status(self, text: str) -> None:
        """The latest thing that happened; it replaces whatever the line said before."""
        self.status.setText(text)

    def choice_changed(self, _index=None) -> None:
        if self._filling:
            return
        if self.changes():
            self.set_status(words.UNSAVED_TEXT)
        elif self.status.text() == words.UNSAVED_TEXT:
            self.set_status("")

    def show_notice(self) -> None:
        notice = self.model.notice()
        self.convert_button.setVisible(notice is not None)
        # The settings file's notice first; the prerequisite's offer where the file has none.
        offer = self.model.offer if notice is None and not self.game_running else None
        if offer is not None:
            notice = offer["installing"] if self.installing else offer["notice"]
        self.notice.setText(notice or "")
        self.notice.setVisible(notice is not None)
        self.install_button.setVisible(offer is not None)
        self.install_button.setEnabled(not self.installing)

    def install_prerequisite(self) -> None:
        """Its installer, with Windows' permission prompt, off the window's thread."""
        offer = self.model.offer
        if offer is None or self.installing:
            return
        self.installing = True
        self.show_notice()
        import threading

        threading.Thread(target=self._run_installer, args=(offer,), daemon=True).start()

    def _run_installer(self, offer: dict) -> None:
        try:
            if self.run_installer is None:
                from olm_prerequisite import run_with_permission

                self.run_installer = run_with_permission
            ended, code = self.run_installer(offer["installer"], offer["arguments"], offer["folder"])
        except BaseException:  # noqa: BLE001 - the window must hear of the end whatever happened
            write_error_log(current_traceback(), self.folder)
            ended, code = 2, 0
        self.install_watcher.ended.emit(ended, code)

    def prerequisite_ended(self, ended: int, code: int) -> None:
        self.installing = False
        self.show_outcome(self.model.prerequisite_ended(ended, code))
        self.show_notice()

    def showing_previous(self) -> bool:
        return self.previous_button.isChecked()

    def shown_log_path(self) -> Path:
        return self.model.log_path(self.showing_previous())

    def previous_pressed(self) -> None:
        """The button beside the log: from the check's words, back to the last run's log."""
        if self.showing_check and self.previous_button.isChecked():
            self.previous_button.blockSignals(True)
            self.previous_button.setChecked(False)
            self.previous_button.blockSignals(False)
        self.show_run_log()

    def show_run_log(self) -> None:
        self.showing_check = False
        if not self.model.has_previous_log() and self.showing_previous():
            self.previous_button.setChecked(False)  # shows the last run's log again through its signal
            return
        previous = self.showing_previous()
        view = self.model.log_view(previous)
        self.previous_button.setEnabled(view.has_previous)
        self.previous_button.setText(SHOW_LAST_TEXT if previous else SHOW_PREVIOUS_TEXT)
        self.log_title.setText(view.title)
        self.open_log_button.setEnabled(view.exists)
        self.log_view.setPlainText(view.text)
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
        return self.model.changes(self.chosen())

    def save(self, to_play: bool = False) -> bool:
        """Writes the changes. From "Jugar", a failed save asks whether to play with the file as
        it is; True then means "go on"."""
        try:
            self.model.save(self.chosen())
        except olm_settings.SettingsError as error:
            title = words.SAVE_FAILED_TEXT
            text = f"{error} {words.USE_CONVERT_TEXT}" if error.needs_conversion else str(error)
            if to_play:
                return self.ask(title, text, error.detail, PLAY_ANYWAY)
            self.ask(title, text, error.detail)
            return False
        self.set_status(words.SAVED_TEXT)
        return True

    def convert_file(self) -> bool:
        try:
            self.model.convert()
        except olm_settings.SettingsError as error:
            self.ask(words.CONVERT_FAILED_TEXT, str(error), error.detail)
            return False
        changes = self.changes()
        self.reload()
        # What the player had chosen stays chosen: the file's values were only read anew.
        for key, value in changes.items():
            box = self.choices[key]
            box.setCurrentIndex(box.findData(value))
        self.set_status(words.CONVERTED_TEXT if not changes else words.UNSAVED_TEXT)
        return True

    def settle_unreadable_file(self) -> bool:
        """Before playing with a file the game cannot read fully: convert it, play with what the
        game will take, or stay. True to go on."""
        if self.model.problem() is None:
            return True
        text, choices = self.model.play_question()
        answer = self.choose(words.UNREADABLE_FILE_TEXT, text, choices, 0)
        if answer == 0:
            return self.convert_file()
        return answer == 1

    def watch_running_game(self) -> bool:
        """This folder's game, found running whoever started it, is waited for as one "Jugar"
        started: the window says so, "Jugar" is off, and its end is told. True when one runs."""
        if self.game_running:
            return False
        try:
            game = self.find_running_game(self.folder)
        except OSError:
            return False
        if game is None:
            return False
        self.model.game_found_running()
        self._wait_in_background(game)
        return True

    def _wait_in_background(self, game) -> None:
        self.game_running = True
        self.play_button.setEnabled(False)
        self.show_outcome(None)
        self.show_notice()
        self.set_status(words.RUNNING_TEXT)
        import threading

        threading.Thread(target=self._wait_for_game, args=(game,), daemon=True).start()

    def play(self) -> None:
        # The timer may not have seen yet a game that has just been started elsewhere.
        if self.game_running or self.watch_running_game():
            return
        if not self.settle_unreadable_file():
            return
        if self.model.problem() != "utf-16" and not self.save(to_play=True):
            return
        program = self.folder / PROGRAM_NAME
        if not program.exists():
            self.ask(words.CANNOT_START_TEXT, rulebook().game_start_failure(0, str(self.folder)))
            return
        self.model.game_starting()
        try:
            # Started first, hidden after: Windows lets a process started by the window in front
            # come to the front itself, and a window that hid first may have lost that right.
            game = self.start_game([str(program), "--play"], self.folder)
        except OSError as error:
            self.ask(words.CANNOT_START_TEXT, rulebook().game_start_failure(1, str(program)), error.strerror or str(error))
            return
        except Exception:  # noqa: BLE001 - said in the window, details in the error log
            self.game_ended(UnexpectedError(write_error_log(current_traceback(), self.folder)))
            return
        self._wait_in_background(game)
        self.hide()

    def _wait_for_game(self, game) -> None:
        # Whatever happens here, the hidden window must come back: nothing escapes this thread.
        try:
            outcome = game.wait() & 0xFFFFFFFF
        except BaseException:  # noqa: BLE001
            outcome = UnexpectedError(write_error_log(current_traceback(), self.folder))
        self.watcher.ended.emit(outcome)

    def game_ended(self, outcome) -> None:
        self.game_running = False
        # A start of this window's that found the game running ends at once, and another start may
        # have come just as this game ended: while a game runs, that one is waited for.
        if self.watch_running_game():
            return
        self.game_ended_once = True
        self.play_button.setEnabled(True)
        if outcome == 0:
            # Hidden for this window's own game, so visible only if the player brought it up
            # meanwhile, or because the game was started elsewhere.
            if self.isVisible():
                self.reload_keeping_choices()
                if not self.changes():
                    self.set_status(words.ENDED_WELL_TEXT)
                return
            self.close()
            return
        self.previous_button.setChecked(False)
        self.reload_keeping_choices()
        self.show_outcome(self.model.outcome(outcome))
        self.show_notice()
        self.bring_to_front()

    def bring_to_front(self) -> None:
        self.show()
        self.setWindowState(self.windowState() & ~QtCore.Qt.WindowMinimized)
        self.raise_()
        self.activateWindow()

    def closeEvent(self, event) -> None:  # noqa: N802 - Qt's name
        if self.changes():
            answer = self.choose(words.UNSAVED_TEXT, words.UNSAVED_QUESTION_TEXT,
                                 [words.SAVE_TEXT, words.DONT_SAVE_TEXT, words.CANCEL_TEXT], 0)
            if answer == 2 or answer is None or (answer == 0 and not self.save()):
                event.ignore()
                return
        self.stop_check()
        event.accept()

    # --- "Comprobar archivos" ------------------------------------------------------------

    def check_files(self) -> None:
        """Every listed file hashed on a thread of its own; the button stops it meanwhile."""
        if self.check_run is not None:
            self.stop_check()
            self.show_check_result(words.CHECK_STOPPED_TEXT)
            return
        # Loaded at the first check, never before the first paint.
        from olm_check_run import CheckRun
        from olm_file_list import Progress, no_file_list_text, read_file_list

        listed = read_file_list(self.folder)
        if listed is None:
            self.show_check_result(no_file_list_text())
            return
        last = [0.0]

        def advanced(run: CheckRun, progress: Progress) -> None:
            now = time.monotonic()
            if now - last[0] >= 0.1 or progress.files_done == progress.files_total:
                last[0] = now
                self.check_watcher.advanced.emit((run, progress))

        def unexpected() -> str:
            return (f"No se pudo comprobar por un error inesperado. Los detalles están en:\n"
                    f"{write_error_log(current_traceback(), self.folder)}")

        self.check_run = CheckRun(self.folder, listed, advanced,
                                  lambda run, text: self.check_watcher.ended.emit((run, text)), unexpected)
        self.check_button.setText(words.STOP_CHECK_TEXT)
        self.check_bar.setValue(0)
        self.check_bar.setVisible(True)
        self.status.setText(check_progress_text(Progress(0, len(listed.files), 0, listed.total_bytes)))
        # The last check's words go: while this one runs, only its progress shows.
        self.show_check_result("")
        self.check_run.start()

    def check_advanced(self, message) -> None:
        run, progress = message
        if run is not self.check_run:
            return  # a run stopped and abandoned: it speaks for nothing shown
        self.check_bar.setValue(1000 if progress.bytes_total == 0 else
                                min(progress.bytes_done, progress.bytes_total) * 1000 // progress.bytes_total)
        self.status.setText(check_progress_text(progress))

    def check_ended(self, message) -> None:
        run, text = message
        if run is not self.check_run:
            return
        self.check_finished()
        if text is not None:
            self.last_full_check = (text, run.started)
        self.show_check_result(words.CHECK_STOPPED_TEXT if text is None else text)

    def check_finished(self) -> None:
        """The window back as it is without a check."""
        self.check_run = None
        self.check_bar.setVisible(False)
        self.check_button.setText(words.CHECK_FILES_TEXT)
        self.status.setText(words.UNSAVED_TEXT if self.changes() else "")

    def create_report(self) -> None:
        """One file on the desktop with what the game's support needs; its folder opens with it."""
        last = None
        if self.game_ended_once:
            last = self.outcome_text or words.ENDED_WELL_TEXT
        try:
            from olm_support_report import program_facts, write_report  # at the first report

            path = write_report(self.model, program_facts(self.folder, last, self.last_full_check))
        except OSError as error:
            self.show_in_log_place(words.REPORT_TITLE_TEXT,
                                   f"{words.REPORT_FAILED_TEXT}\n{words.SYSTEM_DETAIL_TEXT} {error.strerror or error}")
            return
        from olm_support_report import last_run_dump

        dump = last_run_dump(self.folder)
        self.show_in_log_place(words.REPORT_TITLE_TEXT,
                               rulebook().report_saved_text(str(path), self.support_url, str(dump) if dump else ""))
        self.show_in_folder(path)

    def show_in_folder(self, path: Path) -> None:
        """Explorer with the file selected, on Windows; elsewhere the folder, as the system opens it."""
        if os.name == "nt":
            import subprocess

            subprocess.Popen(["explorer.exe", f"/select,{path}"])
        else:
            self.open_path(path.parent)

    def show_check_result(self, text: str) -> None:
        """The check's words in the log's place, where the player can select and copy them."""
        self.show_in_log_place(words.CHECK_TITLE_TEXT, text)

    def show_in_log_place(self, title: str, text: str) -> None:
        self.showing_check = True
        self.log_title.setText(title + ":")
        self.previous_button.setText(SHOW_LAST_TEXT)
        self.previous_button.setEnabled(True)
        self.log_view.setPlainText(text)
        self.outcome.setVisible(False)

    def stop_check(self) -> None:
        """Stops a check under way at once, never waiting for its thread: a read that blocks is
        cancelled or left behind, and the window goes on (or closes) without it."""
        if self.check_run is not None:
            self.check_run.stop()
            self.check_finished()

    def ask(self, title: str, text: str, detail: str | None = None, question: str | None = None) -> bool:
        """One box: what happened in Spanish, the system's own text only as a detail line, and,
        with a question, Sí and No ("No" the default). True for Sí."""
        box = QtWidgets.QMessageBox(self)
        box.setWindowTitle(f"{self.title} - {title}")
        box.setIcon(QtWidgets.QMessageBox.Warning if question else QtWidgets.QMessageBox.Critical)
        box.setText(text if question is None else f"{text}\n\n{question}")
        if detail:
            box.setInformativeText(f"{words.SYSTEM_DETAIL_TEXT} {detail}")
        if question is None:
            box.setStandardButtons(QtWidgets.QMessageBox.Ok)
            box.button(QtWidgets.QMessageBox.Ok).setText(with_access_keys([words.ACCEPT_TEXT])[0])
            run_modal(box)
            return False
        box.setStandardButtons(QtWidgets.QMessageBox.Yes | QtWidgets.QMessageBox.No)
        yes, no = with_access_keys([words.YES_TEXT, words.NO_TEXT])
        box.button(QtWidgets.QMessageBox.Yes).setText(yes)
        box.button(QtWidgets.QMessageBox.No).setText(no)
        box.setDefaultButton(QtWidgets.QMessageBox.No)
        return run_modal(box) == QtWidgets.QMessageBox.Yes

    def choose(self, title: str, text: str, buttons: list, default: int) -> int | None:
        """A question with buttons of its own words; the index of the one pressed, None if closed."""
        box = QtWidgets.QMessageBox(self)
        box.setWindowTitle(f"{self.title} - {title}")
        box.setIcon(QtWidgets.QMessageBox.Question)
        box.setText(text)
        made = [box.addButton(label, QtWidgets.QMessageBox.ActionRole) for label in with_access_keys(buttons)]
        box.setDefaultButton(made[default])
        box.setEscapeButton(made[-1])
        run_modal(box)
        pressed = box.clickedButton()
        return made.index(pressed) if pressed in made else None
