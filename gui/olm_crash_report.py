"""An error the launcher did not expect never ends in silence: one box naming a file with the
details, and exit code 1. Standard library only, so it works before and without Qt."""

from __future__ import annotations

import os
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ERROR_LOG_NAME = "olm_launcher_error.log"
DEFAULT_TITLE = "Velmora"
def version_string(program: Path, key: str) -> str | None:
    """A string of a program's version information, read from its bytes (the same on every system,
    and no Windows API to load before the window shows), or None where it has none. A string entry
    is its length, its value's length in characters and its type (three 16-bit numbers), its key,
    and its value from the next 32-bit boundary."""
    try:
        data = program.read_bytes()
    except OSError:
        return None
    wanted = (key + "\0").encode("utf-16-le")
    at = data.find(wanted)
    while at != -1 and (at < 6 or at % 2):
        at = data.find(wanted, at + 1)
    if at == -1:
        return None
    characters = int.from_bytes(data[at - 4:at - 2], "little")
    start = (at + len(wanted) + 3) // 4 * 4
    value = data[start:start + 2 * characters].decode("utf-16-le", errors="replace").rstrip("\0")
    return value or None


def product_name(program: Path) -> str | None:
    """The game's name as a program's version information carries it."""
    return version_string(program, "ProductName")


# The game's name, as Velmora.exe beside the scripts carries it (a studio's release carries its
# own): the windows' titles and the first word of their boxes' captions.
TITLE = product_name(HERE / "Velmora.exe") or DEFAULT_TITLE

# MessageBoxW flags and answers.
MB_OK, MB_YESNO = 0x0, 0x4
MB_ICONERROR, MB_ICONWARNING = 0x10, 0x30
IDYES = 6


def native_box(text: str, title: str, flags: int) -> int | None:
    """A system message box on Windows (standard library only); elsewhere the text goes to
    standard error and nobody is asked. The button pressed, or None without a box."""
    if os.name == "nt":
        import ctypes

        return ctypes.windll.user32.MessageBoxW(None, text, title, flags)
    print(text, file=sys.stderr)
    return None


def write_error_log(details: str, folder: Path = HERE) -> Path:
    """The traceback, beside the scripts or, where that folder cannot be written, in the
    temporary folder; replaced on each error."""
    import tempfile  # only on an error: the window's first paint never needs it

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
    box(f"La ventana de {TITLE} se ha cerrado por un error.\n\nLos detalles están en:\n{path}", TITLE,
        MB_OK | MB_ICONERROR)


def install_crash_handler(folder: Path = HERE, box=native_box, application=None) -> None:
    """An error nobody caught, in the window's code too (Qt hands those to sys.excepthook and
    carries on), ends the launcher with one box and exit code 1. `application` gives the running
    Qt application, if any, to end."""

    def handle(exc_type, exc, tb):
        if issubclass(exc_type, KeyboardInterrupt):
            sys.__excepthook__(exc_type, exc, tb)
            return
        report_crash(exc_type, exc, tb, folder, box)
        app = application() if application is not None else None
        if app is not None:
            app.exit(1)
        else:
            os._exit(1)

    sys.excepthook = handle
