"""The names of one installation's locks, as Velmora.exe and Velmora's own settings window make
them: a hash of what the file system calls the folder (its volume's serial number and its file
index), so that every path that reaches the folder (another letter case, an 8.3 short name, a link
or a junction) gives the same name. This module asks Windows for the folder's identity; the names
are the rulebook's."""

from __future__ import annotations

import os
from pathlib import Path

from olm_rules import rulebook

# The locks, by the rulebook's numbers: the window's, which both settings windows take; the game's,
# which Velmora.exe holds while the game runs; and where that Velmora.exe says which process it is.
SETTINGS_WINDOW_LOCK, ENGINE_LOCK, ENGINE_ANNOUNCEMENT = 0, 1, 2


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


def lock_name_of(lock: int, folder: Path | str) -> str:
    """The lock's name for this folder, without the session's "Local\\" namespace. A drive alone,
    "Y:", is its root: never the current folder on that drive."""
    place = rulebook().lock_place(str(folder))
    return rulebook().lock_name(lock, place, folder_identity(place))


def in_session(name: str) -> str:
    """A lock's name as its object is made: in the session's namespace, for the player alone."""
    return rulebook().session_namespace() + name
