"""This folder's game while it runs, whoever started it (a shortcut, Velmora's own settings window,
another start of this window's): Velmora.exe says which process it is, under a name made from its
lock's, for as long as it holds that lock. Only on Windows; elsewhere no game runs but this
window's own."""

from __future__ import annotations

import functools
import os
from pathlib import Path

from olm_folder_lock import ENGINE_ANNOUNCEMENT, folder_identity, in_session, lock_name_of
from olm_game_start import PROGRAM_NAME

SYNCHRONIZE = 0x00100000
PROCESS_QUERY_LIMITED_INFORMATION = 0x1000
FILE_MAP_READ = 0x0004
WAIT_TIMEOUT = 0x102
INFINITE = 0xFFFFFFFF


def _kernel32():
    import ctypes
    from ctypes import wintypes

    kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
    kernel32.OpenFileMappingW.restype = wintypes.HANDLE
    kernel32.OpenFileMappingW.argtypes = (wintypes.DWORD, wintypes.BOOL, wintypes.LPCWSTR)
    kernel32.MapViewOfFile.restype = ctypes.c_void_p
    kernel32.MapViewOfFile.argtypes = (wintypes.HANDLE, wintypes.DWORD, wintypes.DWORD, wintypes.DWORD,
                                       ctypes.c_size_t)
    kernel32.UnmapViewOfFile.argtypes = (ctypes.c_void_p,)
    kernel32.OpenProcess.restype = wintypes.HANDLE
    kernel32.OpenProcess.argtypes = (wintypes.DWORD, wintypes.BOOL, wintypes.DWORD)
    kernel32.WaitForSingleObject.restype = wintypes.DWORD
    kernel32.WaitForSingleObject.argtypes = (wintypes.HANDLE, wintypes.DWORD)
    kernel32.GetExitCodeProcess.argtypes = (wintypes.HANDLE, ctypes.POINTER(wintypes.DWORD))
    kernel32.QueryFullProcessImageNameW.argtypes = (wintypes.HANDLE, wintypes.DWORD, wintypes.LPWSTR,
                                                    ctypes.POINTER(wintypes.DWORD))
    kernel32.CloseHandle.argtypes = (wintypes.HANDLE,)
    return kernel32


class RunningGame:
    """The Velmora.exe that runs the game, open for waiting on it: wait() gives its exit code, as
    a game this window started gives it."""

    def __init__(self, kernel32, handle):
        self._kernel32, self._handle = kernel32, handle

    def wait(self) -> int:
        import ctypes
        from ctypes import wintypes

        try:
            self._kernel32.WaitForSingleObject(self._handle, INFINITE)
            code = wintypes.DWORD(0)
            if not self._kernel32.GetExitCodeProcess(self._handle, ctypes.byref(code)):
                raise OSError(ctypes.get_last_error(), "GetExitCodeProcess")
            return code.value
        finally:
            self._kernel32.CloseHandle(self._handle)


def announced_process_id(kernel32, name: str) -> int:
    """The process id announced under `name`; 0 when none is."""
    import ctypes

    mapping = kernel32.OpenFileMappingW(FILE_MAP_READ, False, name)
    if not mapping:
        return 0
    try:
        view = kernel32.MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4)
        if not view:
            return 0
        try:
            return ctypes.c_uint32.from_address(view).value
        finally:
            kernel32.UnmapViewOfFile(view)
    finally:
        kernel32.CloseHandle(mapping)


def _image_of(kernel32, process) -> str | None:
    import ctypes
    from ctypes import wintypes

    size = wintypes.DWORD(32768)
    image = ctypes.create_unicode_buffer(size.value)
    if not kernel32.QueryFullProcessImageNameW(process, 0, image, ctypes.byref(size)):
        return None
    return image.value


@functools.lru_cache(maxsize=None)
def announcement_name(folder: Path) -> str:
    """Where this folder's Velmora.exe announces itself. The folder's identity does not change
    while the window is open: asked once, not every time the window looks."""
    return in_session(lock_name_of(ENGINE_ANNOUNCEMENT, folder))


def running_game(folder: Path) -> RunningGame | None:
    """This folder's game while it runs, whoever started it; None when it does not run."""
    if os.name != "nt":
        return None
    kernel32 = _kernel32()
    name = announcement_name(Path(folder))
    process_id = announced_process_id(kernel32, name)
    if process_id == 0:
        return None
    handle = kernel32.OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, False, process_id)
    if not handle:
        return None
    # The id may have outlived its process and gone to another one: only this folder's
    # Velmora.exe, still running, counts.
    image = _image_of(kernel32, handle)
    program = folder_identity(Path(folder) / PROGRAM_NAME)
    if (kernel32.WaitForSingleObject(handle, 0) != WAIT_TIMEOUT or image is None or program is None
            or folder_identity(image) != program):
        kernel32.CloseHandle(handle)
        return None
    return RunningGame(kernel32, handle)
