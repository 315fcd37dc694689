"""Without a Qt binding, or without the rulebook the window's rules and words come from, there is no
window of Python's: the launcher hands over to Velmora's own settings window where it is there, and
otherwise says what is missing (for Qt, what to install for the Python that started it) and offers
to play with the saved settings."""

from __future__ import annotations

import os
import sys
from pathlib import Path

from olm_crash_report import HERE, IDYES, MB_ICONERROR, MB_ICONWARNING, MB_OK, MB_YESNO, TITLE, native_box
from olm_game_start import PROGRAM_NAME, SETTINGS_WINDOW_NAME, start_detached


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
    text = (f"La ventana de {TITLE} necesita PySide6, y el Python que la ha abierto no lo tiene:\n{folder}\n\n"
            f"Para instalarlo, abre una consola (cmd) y escribe:\n{command}")
    return text + "\n\n¿Quieres jugar ahora con los ajustes guardados?" if on_windows else text


def missing_rulebook_text(library: str, details: Path, on_windows: bool = os.name == "nt") -> str:
    """What a player reads where the window's rulebook (`library`) could not be used; why is in
    the file `details`."""
    text = (f"La ventana de {TITLE} no puede abrirse: le falta un archivo del juego o no sirve para este Python "
            f"({library}). Para recuperarlo, vuelve a ejecutar el instalador del juego o descomprime otra vez su ZIP "
            f"en esta carpeta.\n\nLos detalles están en:\n{details}")
    return text + "\n\n¿Quieres jugar ahora con los ajustes guardados?" if on_windows else text


def run_without_qt(folder: Path = HERE, box=native_box, start=start_detached, text: str | None = None) -> int:
    """No window of ours to show: Velmora's own settings window, or, where it is missing or
    cannot start, what to install and an offer to play with the saved settings."""
    window = folder / SETTINGS_WINDOW_NAME
    if window.is_file():
        try:
            start([str(window)], folder)
            return 0
        except OSError:
            pass  # the box below still lets the player play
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
