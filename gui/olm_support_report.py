""""Crear informe": one UTF-8 text file on the player's desktop that holds what a studio's support
needs to start looking, with nothing sent anywhere. The same parts, in the same words, as Velmora's
own window (src/window/support_report.cpp). Standard library only."""

from __future__ import annotations

import datetime
import os
import re
import sys
from pathlib import Path
from typing import NamedTuple

import olm_settings
from olm_crash_report import ERROR_LOG_NAME, version_string
from olm_file_list import file_list_note, no_file_list_text, problems_text, quick_check, read_file_list
from olm_report_privacy import PlayerNames, names_of_player, without_player_names
from olm_run_log import read_log_tail

# The five variables the settings give the engine, in the order Velmora.exe sets them.
ENGINE_VARIABLES = (("KEST_RCAS", "rcas"), ("KEST_ANISOTROPY", "anisotropy"), ("KEST_FRAMES_AHEAD", "frames_queued"),
                    ("KEST_ASYNC_SHADERS", "async_shaders"), ("KEST_FPS_LIMIT", "fps_limit"))
SETTINGS_SHOWN = 64 * 1024


class ReportFacts(NamedTuple):
    game: str
    version: str
    identifier: str
    last_outcome: str | None  # how the last game this window started ended; None when it started none
    # The words of the last "Comprobar archivos" this window ran to its end and when it started;
    # None when it ran none, and the report gives the quick check by sizes instead.
    last_full_check: tuple | None = None

QUICK_CHECK_ONLY_TEXT = ("Comprobación rápida, que solo compara los tamaños («Comprobar archivos» no se ha usado en esta "
                         "ventana):")


def program_facts(folder: Path, last_outcome: str | None, last_full_check: tuple | None = None) -> ReportFacts:
    """What Velmora.exe's version information says of the game."""
    program = folder / "Velmora.exe"
    return ReportFacts(version_string(program, "ProductName") or "Velmora",
                       version_string(program, "GameVersion") or "(desconocida)",
                       version_string(program, "GameIdentifier") or "(desconocido)", last_outcome, last_full_check)


def report_file_name(game: str, now: datetime.datetime) -> str:
    """"Informe de La Sombra del Ñandú 2026-12-16 10-42.txt"."""
    name = re.sub(r'[\\/:*?"<>|]', "-", game)
    return f"Informe de {name} {now:%Y-%m-%d %H-%M}.txt"


def windows_version_text() -> str:
    """Windows' own version and build, not the one compatibility shims show a program."""
    if os.name != "nt":
        return "no es Windows"
    major, minor, build = sys.getwindowsversion().platform_version
    return f"Windows {major}.{minor}, compilación {build}"


def user_profile() -> Path:
    return Path(os.environ.get("USERPROFILE") or Path.home())


def desktop_folder() -> Path:
    """The player's desktop as the shell names it (it may live in OneDrive), else the profile's."""
    if os.name == "nt":
        import ctypes
        import uuid
        from ctypes import wintypes

        desktop = uuid.UUID("{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}")
        guid = ctypes.create_string_buffer(desktop.bytes_le)
        path = ctypes.c_wchar_p()
        shell32 = ctypes.WinDLL("shell32")
        shell32.SHGetKnownFolderPath.argtypes = (ctypes.c_void_p, wintypes.DWORD, wintypes.HANDLE,
                                                 ctypes.POINTER(ctypes.c_wchar_p))
        if shell32.SHGetKnownFolderPath(guid, 0, None, ctypes.byref(path)) == 0 and path.value:
            found = Path(path.value)
            ctypes.windll.ole32.CoTaskMemFree(path)
            return found
    return user_profile() / "Desktop"


def _file_text(path: Path, limit: int, absent: str) -> str:
    """The file's last `limit` bytes as text; where that is not all of it, after the note that only
    its end is shown, as Velmora's own window writes it."""
    text, exists = read_log_tail(path, limit)
    return text.rstrip("\n") if exists else absent


def report_text(model, facts: ReportFacts, now: datetime.datetime, windows: str, names: PlayerNames) -> str:
    folder = model.folder
    parts = [f"Informe de {facts.game} para su soporte\nHecho el {now:%d/%m/%Y} a las {now:%H:%M:%S}",
             f"== El juego ==\nJuego: {facts.game}\nVersión: {facts.version}\nIdentificador: {facts.identifier}\n"
             f"Velmora.exe: {facts.version}\nWindows: {windows}\nCarpeta del juego: {folder}"]
    settings = folder / "olm.ini"
    parts.append("== olm.ini, tal como está ==\n" +
                 _file_text(settings, SETTINGS_SHOWN, "No hay olm.ini: el juego usa sus valores por defecto."))
    try:
        data = settings.read_bytes()
    except OSError:
        data = b""
    values = []
    for variable, key in ENGINE_VARIABLES:
        setting = olm_settings.SETTINGS_BY_KEY[key]
        values.append(f"{variable}={olm_settings.game_value(key, olm_settings.read_value(data, key, setting.default))}")
    parts.append("== Lo que el juego recibe de olm.ini ==\n" + "\n".join(values))
    parts.append("== Cómo terminó la última partida ==\n" +
                 (facts.last_outcome or "Esta ventana no ha iniciado el juego desde que se abrió."))
    for previous in (False, True):
        view = model.log_view(previous)
        if previous and not model.has_previous_log():
            parts.append("== Registro de la partida anterior ==\nNo hay registro de la partida anterior.")
        else:
            parts.append(f"== {view.title.rstrip(':')} ==\n{view.text}")
    error_log = folder / ERROR_LOG_NAME
    if error_log.exists():
        parts.append(f"== El último error de la ventana ({ERROR_LOG_NAME}) ==\n" +
                     _file_text(error_log, 256 * 1024, "No se pudo leer."))
    listed = read_file_list(folder)
    if facts.last_full_check is not None:
        words, when = facts.last_full_check
        checked = f"Comprobación completa («Comprobar archivos») del {when:%d/%m/%Y} a las {when:%H:%M:%S}:\n{words}"
    elif listed is None:
        checked = no_file_list_text()
    else:
        problems = quick_check(folder, listed.files)
        checked = QUICK_CHECK_ONLY_TEXT + "\n" + (problems_text(problems) if problems else
                                                  f"Los {len(listed.files)} archivos de la lista están en su sitio y con "
                                                  f"su tamaño.")
        if file_list_note(listed):
            checked += "\n" + file_list_note(listed)
    parts.append("== Los archivos del juego ==\n" + checked)
    # A report may go to anybody, and the player's account is no business of theirs.
    return without_player_names("\n\n".join(parts) + "\n", names)


def write_report(model, facts: ReportFacts, desktop: Path | None = None, now: datetime.datetime | None = None,
                 windows: str | None = None, profile: Path | None = None) -> Path:
    """Writes the report on the desktop, never over an earlier one; its path. Raises OSError."""
    now = now or datetime.datetime.now()
    desktop = desktop or desktop_folder()
    text = report_text(model, facts, now, windows or windows_version_text(),
                       names_of_player(str(profile or user_profile())))
    data = b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8")
    base = report_file_name(facts.game, now)
    for copy in range(1, 100):
        path = desktop / (base if copy == 1 else f"{base[:-4]} ({copy}).txt")
        try:
            with open(path, "xb") as out:
                out.write(data)
            return path
        except FileExistsError:
            continue
    raise FileExistsError(desktop / base)
