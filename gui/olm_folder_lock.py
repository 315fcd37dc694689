"""The names of one installation's locks, as Velmora.exe and Velmora's own settings window make
them: a prefix and a hash of what the file system calls the folder (its volume's serial number
and its file index), so that every path that reaches the folder (another letter case, an 8.3
short name, a link or a junction) gives the same name. A folder that cannot be asked hashes its
path instead, its letters folded as Windows compares names."""

from __future__ import annotations

import os
from pathlib import Path

# The window's lock, which both settings windows take, and the game's, which Velmora.exe holds
# while the game runs.
SETTINGS_WINDOW_PREFIX = "Velmora-settings-"
ENGINE_PREFIX = "Velmora-engine-"
# Where the Velmora.exe that holds the game's lock says which process it is.
ANNOUNCEMENT_SUFFIX = "-process"

_FNV_OFFSET = 0xCBF29CE484222325
_FNV_PRIME = 0x100000001B3


def _utf16_units(text: str):
    data = text.encode("utf-16-le", "surrogatepass")
    return (int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2))


def _folded(unit: int) -> int:
    """A path's letter as Windows compares names, for the Latin letters a folder is written in."""
    if unit == ord("/"):
        return ord("\\")
    if 0xE0 <= unit <= 0xFE and unit != 0xF7:
        return unit - 0x20
    if ord("a") <= unit <= ord("z"):
        return unit - 0x20
    return unit


def folder_lock_name(prefix: str, folder: str, identity: str | None) -> str:
    """`prefix` and the folder's 64-bit FNV-1a hash in 16 hexadecimal digits: of "|" and its
    identity ("<volume>:<index>"), or else of its path with its letters folded."""
    value = _FNV_OFFSET
    units = _utf16_units("|" + identity) if identity is not None else (_folded(u) for u in _utf16_units(folder))
    for unit in units:
        value = ((value ^ unit) * _FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return f"{prefix}{value:016x}"


def folder_identity(path: Path | str) -> str | None:
    """What Windows calls the file or folder: "<volume serial>:<file index>"; None where it cannot
    be asked, and always off Windows, where no other program of the game's takes these locks."""
    if os.name != "nt":
        return None
    import ctypes
    from ctypes import wintypes

    class FileInformation(ctypes.Structure):
        _fields_ = [("attributes", wintypes.DWORD), ("created", wintypes.FILETIME),
                    ("accessed", wintypes.FILETIME), ("written", wintypes.FILETIME),
                    ("volume", wintypes.DWORD), ("size_high", wintypes.DWORD), ("size_low", wintypes.DWORD),
                    ("links", wintypes.DWORD), ("index_high", wintypes.DWORD), ("index_low", wintypes.DWORD)]

    kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
    kernel32.CreateFileW.restype = wintypes.HANDLE
    kernel32.CreateFileW.argtypes = (wintypes.LPCWSTR, wintypes.DWORD, wintypes.DWORD, ctypes.c_void_p,
                                     wintypes.DWORD, wintypes.DWORD, wintypes.HANDLE)
    kernel32.GetFileInformationByHandle.argtypes = (wintypes.HANDLE, ctypes.c_void_p)
    kernel32.CloseHandle.argtypes = (wintypes.HANDLE,)
    # Attribute access only, sharing everything; FILE_FLAG_BACKUP_SEMANTICS opens a folder.
    handle = kernel32.CreateFileW(str(path), 0x80, 0x7, None, 3, 0x02000000, None)
    if handle in (None, wintypes.HANDLE(-1).value):
        return None
    try:
        info = FileInformation()
        if not kernel32.GetFileInformationByHandle(handle, ctypes.byref(info)):
            return None
        return f"{info.volume}:{(info.index_high << 32) | info.index_low}"
    finally:
        kernel32.CloseHandle(handle)


def lock_name_of(prefix: str, folder: Path | str) -> str:
    """The lock's name for this folder, without the session's "Local\\" namespace. A drive alone,
    "Y:", is its root: never the current folder on that drive."""
    place = str(folder) + ("\\" if str(folder).endswith(":") else "")
    return folder_lock_name(prefix, place, folder_identity(place))
