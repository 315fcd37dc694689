""""Crear informe": one UTF-8 text file on the player's desktop that holds what a studio's support
needs to start looking, with nothing sent anywhere. This module gathers what the window and the
folder hold and writes the file; the report's parts, words and privacy are the rulebook's, the same
as Velmora's own window's (src/window/support_report.cpp)."""

from __future__ import annotations

import datetime
import os
import re
import sys
from pathlib import Path
from typing import NamedTuple

from olm_crash_report import ERROR_LOG_NAME, version_string
from olm_file_list import (game_folders_listing, leftover_files, parse_file_list, problem_lines, quick_check,
                           read_file_list_bytes)
from olm_report_privacy import PlayerNames, names_of_player, player_name_lines
from olm_rules import rulebook

class ReportFacts(NamedTuple):
    game: str
    version: str
    identifier: str
    last_outcome: str | None  # how the last game this window started ended; None when it started none
    # The words of the last "Comprobar archivos" this window ran to its end and when it started;
    # None when it ran none, and the report gives the quick check by sizes instead.
    last_full_check: tuple | None = None
    build: str = ""  # which Velmora the game ships: the commit it was built from
    report_files: str = ""  # the files the release names for every report ("user/logs/*.log;…")



def program_facts(folder: Path, last_outcome: str | None, last_full_check: tuple | None = None) -> ReportFacts:
    """What Velmora.exe's version information says of the game."""
    program = folder / "Velmora.exe"
    return ReportFacts(version_string(program, "ProductName") or "Velmora",
                       version_string(program, "GameVersion") or "(desconocida)",
                       version_string(program, "GameIdentifier") or "(desconocido)", last_outcome, last_full_check,
                       version_string(program, "VelmoraBuild") or "", version_string(program, "ReportFiles") or "")


def _time_part(moment: datetime.datetime) -> str:
    return f"{moment:%Y %m %d %H %M %S}"


def report_file_name(game: str, now: datetime.datetime) -> str:
    """"Informe de La Sombra del Ñandú 2026-12-16 10-42.txt"."""
    return rulebook().report_file_name(game, _time_part(now))


def windows_version_text() -> str:
    """Windows' own version and build, not the one compatibility shims show a program."""
    if os.name != "nt":
        return "no es Windows"
    major, minor, build = sys.getwindowsversion().platform_version
    return rulebook().windows_version_text(major, minor, build)


def wine_version() -> str | None:
    """Wine's version where the window runs under Wine (or Proton); None on Windows."""
    if os.name != "nt":
        return None
    import ctypes

    try:
        version = ctypes.WinDLL("ntdll").wine_get_version
    except (OSError, AttributeError):
        return None
    version.restype = ctypes.c_char_p
    return (version() or b"").decode("ascii", "replace") or None


def _driver_version(device_key: str) -> str:
    """A card's driver version, from the driver key its device names; "" where it cannot be read."""
    prefix = "\\registry\\machine\\"
    if not device_key.lower().startswith(prefix):
        return ""
    import winreg

    try:
        with winreg.OpenKey(winreg.HKEY_LOCAL_MACHINE, device_key[len(prefix):]) as key:
            value, kind = winreg.QueryValueEx(key, "DriverVersion")
    except OSError:
        return ""
    return value if kind == winreg.REG_SZ and isinstance(value, str) else ""


def machine_parts(folder: Path) -> dict:
    """The report's parts of the player's machine: memory, free space, the main screen and the
    graphics cards, each where the system says it."""
    import shutil

    parts = {}
    try:
        parts["disk_free"] = str(shutil.disk_usage(folder).free)
    except OSError:
        pass
    from olm_qt import QtGui

    try:
        screen = QtGui.QGuiApplication.primaryScreen() if QtGui.QGuiApplication.instance() else None
    except (AttributeError, TypeError, RuntimeError):  # no Qt: nothing of the screen
        screen = None
    if screen is not None:
        ratio = screen.devicePixelRatio()
        size = screen.size()
        parts["screen"] = f"{round(size.width() * ratio)} {round(size.height() * ratio)} {round(ratio * 100)}"
    if os.name != "nt":
        return parts
    import ctypes
    from ctypes import wintypes

    class MemoryStatus(ctypes.Structure):
        _fields_ = [("dwLength", wintypes.DWORD), ("dwMemoryLoad", wintypes.DWORD), ("ullTotalPhys", ctypes.c_uint64),
                    ("ullAvailPhys", ctypes.c_uint64), ("ullTotalPageFile", ctypes.c_uint64),
                    ("ullAvailPageFile", ctypes.c_uint64), ("ullTotalVirtual", ctypes.c_uint64),
                    ("ullAvailVirtual", ctypes.c_uint64), ("ullAvailExtendedVirtual", ctypes.c_uint64)]

    memory = MemoryStatus(dwLength=ctypes.sizeof(MemoryStatus))
    if ctypes.windll.kernel32.GlobalMemoryStatusEx(ctypes.byref(memory)):
        parts["memory_total"], parts["memory_free"] = str(memory.ullTotalPhys), str(memory.ullAvailPhys)

    class DisplayDevice(ctypes.Structure):
        _fields_ = [("cb", wintypes.DWORD), ("DeviceName", wintypes.WCHAR * 32), ("DeviceString", wintypes.WCHAR * 128),
                    ("StateFlags", wintypes.DWORD), ("DeviceID", wintypes.WCHAR * 128),
                    ("DeviceKey", wintypes.WCHAR * 128)]

    adapters = []
    for index in range(16):
        device = DisplayDevice(cb=ctypes.sizeof(DisplayDevice))
        if not ctypes.windll.user32.EnumDisplayDevicesW(None, index, ctypes.byref(device), 0):
            break
        # A mirroring driver (0x8) is no card; each card once, though it drives several screens.
        name = device.DeviceString
        version = _driver_version(device.DeviceKey)
        if version:
            name = f"{name}, controlador {version}"
        if device.DeviceString and not device.StateFlags & 0x8 and name not in adapters:
            adapters.append(name)
    if adapters:
        parts["adapters"] = "\n".join(adapters)
    return parts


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


def _bytes_of(path: Path) -> bytes | None:
    try:
        return path.read_bytes()
    except OSError:
        return None


def _tail_of(path: Path, shown: int) -> tuple | None:
    """The whole size of a file and its last `shown` bytes; None where it cannot be read."""
    try:
        with open(path, "rb") as file:
            size = os.fstat(file.fileno()).st_size
            file.seek(max(0, size - shown))
            return size, file.read(shown)
    except OSError:
        return None


def studio_files(folder: Path, report_files: str) -> list:
    """The report's part for the files the release names: each chosen file's path, size and end."""
    if not report_files:
        return []
    rules = rulebook()
    listing = game_folders_listing(folder, rules.report_file_folders(report_files))
    parts = []
    for path in rules.report_files_chosen(report_files, listing):
        tail = _tail_of(folder / path.replace("\\", "/"), rules.report_file_shown())
        encoded = path.encode("utf-8", errors="replace")
        parts.append(encoded if tail is None else encoded + b"\0" + str(tail[0]).encode() + b"\0" + tail[1])
    return parts


def report_text(model, facts: ReportFacts, now: datetime.datetime, windows: str, names: PlayerNames) -> str:
    """The report in the rulebook's words and order, from what this window and the folder hold."""
    folder = model.folder
    parts = {"game": facts.game, "version": facts.version, "identifier": facts.identifier, "windows": windows,
             "folder": str(folder), "now": _time_part(now), "names": player_name_lines(names)}
    if facts.build:
        parts["build"] = facts.build
    offset = now.astimezone().utcoffset()
    if offset is not None:
        parts["utc_offset"] = str(int(offset.total_seconds() // 60))
    parts.update(machine_parts(folder))
    # The setup's record of what it installed says the game came from the setup.
    parts["from_setup"] = "1" if (folder / rulebook().setup_record_name()).exists() else "0"
    wine = wine_version()
    if wine:
        parts["wine"] = wine
    if facts.last_outcome is not None:
        parts["outcome"] = facts.last_outcome
    if facts.last_full_check is not None:
        parts["full_check"], when = facts.last_full_check
        parts["full_check_time"] = _time_part(when)
    settings = _bytes_of(folder / "olm.ini")
    if settings is not None:
        parts["settings"] = settings
    last = model.log_view(False)
    parts["last_log_title"], parts["last_log_text"] = last.title, last.text
    if last.has_previous:
        previous = model.log_view(True)
        parts["previous_log_title"], parts["previous_log_text"] = previous.title, previous.text
    error_log = folder / ERROR_LOG_NAME
    if error_log.exists():
        error_text = _bytes_of(error_log)
        if error_text is None:
            parts["error_log_unreadable"] = "1"
        else:
            parts["error_log"] = error_text
    listed = read_file_list_bytes(folder)
    if listed is not None:
        parts["file_list"] = listed
        if facts.last_full_check is None:
            # What an older version left counts too: the engine may take it for its own.
            files = parse_file_list(listed).files
            parts["quick_problems"] = problem_lines(quick_check(folder, files) + leftover_files(folder, files))
    # How the last runs ended, whoever started them (Velmora.exe's record).
    record_name, _, _ = rulebook().run_record_names()
    record = _bytes_of(folder / record_name)
    if record is not None:
        parts["runs"] = record
    # What the player's Windows lacks of what the engine needs: support's first question for a game
    # that does not start.
    from olm_window_model import what_windows_lacks

    lacks, engine_found = what_windows_lacks(folder)
    if engine_found:
        parts["windows_lacks"] = lacks
    # The engine's own logs and the like, as the release names them.
    if facts.report_files:
        parts["report_files"] = facts.report_files
        parts["studio_file"] = studio_files(folder, facts.report_files)
    # A report may go to anybody, and the player's account is no business of theirs: the rulebook
    # takes the names out.
    return rulebook().report_text(parts)


def last_run_dump(folder: Path) -> Path | None:
    """The dump of the last run's crash, where the record names one and it is still there."""
    record_name, _, _ = rulebook().run_record_names()
    record = _bytes_of(folder / record_name)
    relative = rulebook().last_run_dump(record) if record is not None else ""
    dump = folder.joinpath(*relative.split("\\")) if relative else None
    return dump if dump is not None and dump.is_file() else None


def write_report(model, facts: ReportFacts, desktop: Path | None = None, now: datetime.datetime | None = None,
                 windows: str | None = None, profile: Path | None = None) -> Path:
    """Writes the report on the desktop, never over an earlier one; its path. Raises OSError."""
    now = now or datetime.datetime.now()
    desktop = desktop or desktop_folder()
    text = report_text(model, facts, now, windows or windows_version_text(),
                       names_of_player(str(profile or user_profile())))
    data = rulebook().report_bytes(text)
    base = report_file_name(facts.game, now)
    for name in rulebook().report_copy_names(base):
        path = desktop / name
        try:
            with open(path, "xb") as out:
                out.write(data)
            return path
        except FileExistsError:
            continue
    raise FileExistsError(desktop / base)
