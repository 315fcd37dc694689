"""Velmora's graphical launcher: the five game settings, "Guardar", "Jugar", and the log of the
last run, which it shows again with what the exit code means when the game ends badly.

Velmora.exe starts it without arguments, through pythonw (olm_launcher.pyw), python (this file)
with no console window, or the Python launcher (pyw -3). It can also be run on its own:
python olm_launcher.py

Each concern has a module of its own beside this one: the Qt binding (olm_qt), the window's
widgets (olm_window), what it shows and decides (olm_window_model) and its words, which Velmora's
own window says too (olm_window_words), one window per installation (olm_single_instance) and the
names of its locks (olm_folder_lock), a game started elsewhere (olm_running_game), the run logs
(olm_run_log), starting the game (olm_game_start), the settings file (olm_settings), the rules and
words both settings windows share (olm_rules, over the rulebook library built from Velmora's core),
and what happens without Qt or without that library (olm_no_qt: Velmora's own window,
VelmoraAjustes.exe, where it is there) or after an error (olm_crash_report).
Without a Qt binding it still tells the player what to install and offers to play; any other
error it cannot handle ends in one box naming a file with the details, never in a silent exit.
"""

from __future__ import annotations

import os
import sys
from pathlib import Path

# subprocess, threading and traceback are loaded where they are used: only after the window is
# on screen, or on an error. A first start paints sooner without them.
from olm_crash_report import HERE, TITLE, install_crash_handler, report_crash, write_error_log
from olm_game_start import PROGRAM_NAME
from olm_qt import HAVE_QT, QtCore, QtGui, QtWidgets, qt_network, run_modal
from olm_single_instance import (LATER, claim_first_start, hand_over_to_first, instance_name, listen_for_second_starts,
                                 mark_window, window_lock_name)

# The listening starts after the first paint: Qt's network module takes longer to load than the
# window to draw, and a later start waits for it meanwhile.
SERVER_DELAY_MS = 300


def window_icon(folder: Path):
    """Velmora.exe's own icon on Windows, so that no picture ships beside it; elsewhere the icon's
    source where it lies beside the scripts (a checkout of the sources), or none."""
    program = folder / PROGRAM_NAME
    if os.name == "nt" and program.exists():
        return QtWidgets.QFileIconProvider().icon(QtCore.QFileInfo(str(program)))
    for svg in (folder / "velmora.svg", folder.parent / "src" / "resources" / "velmora.svg"):
        if svg.is_file():
            return QtGui.QIcon(str(svg))
    return None


def run_window(argv: list | None = None, folder: Path = HERE) -> int:
    # Before anything else: of two starts close together only one may become the window.
    name = instance_name(folder)
    # On Windows the lock Velmora's own settings window takes too: one window of either kind.
    lock = window_lock_name(folder) if os.name == "nt" else name
    claim = claim_first_start(name, lock)
    if claim.state == LATER and hand_over_to_first(name, lock=lock):
        return 0  # one window per installation: the one already open came to the front
    from olm_window import LauncherWindow

    app = QtWidgets.QApplication.instance() or QtWidgets.QApplication(argv if argv is not None else sys.argv)
    app.setApplicationName(TITLE)
    icon = window_icon(folder)
    if icon is not None:
        app.setWindowIcon(icon)
    window = LauncherWindow(folder)
    window.claim = claim
    window.show()
    unmark = mark_window(int(window.winId()), lock)
    QtCore.QTimer.singleShot(SERVER_DELAY_MS, lambda: setattr(
        window, "server", listen_for_second_starts(qt_network(), window, name, window.bring_to_front)))
    try:
        return run_modal(app)
    finally:
        unmark()


def rulebook_missing() -> str | None:
    """Why the window's rulebook cannot be used, or None when it can."""
    from olm_rules import RulebookMissing, rulebook

    try:
        rulebook()
    except RulebookMissing as missing:
        return str(missing)
    return None


def main(argv: list | None = None) -> int:
    if not HAVE_QT:
        from olm_no_qt import run_without_qt

        return run_without_qt()
    missing = rulebook_missing()
    if missing is not None:
        from olm_no_qt import missing_rulebook_text, run_without_qt
        from olm_rules import LIBRARY_NAME

        details = write_error_log(f"La ventana no puede usar sus reglas: {missing}\n")
        return run_without_qt(text=missing_rulebook_text(LIBRARY_NAME, details))
    install_crash_handler(application=QtWidgets.QApplication.instance)
    try:
        return run_window(argv)
    except Exception:  # noqa: BLE001 - reported, never a silent exit
        report_crash(*sys.exc_info())
        return 1


if __name__ == "__main__":
    sys.exit(main())
