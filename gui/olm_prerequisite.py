"""Runs a prerequisite's installer with Windows' permission prompt and waits for it, for the
settings window's "Instalar ahora": the Windows call is Python's own (ctypes), and what it means is
the rulebook's (olm_prerequisite_ended)."""

from __future__ import annotations

import ctypes
import os

# How it ended, as the rulebook takes it.
ENDED, DECLINED, UNSTARTED = 0, 1, 2
# SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI; SW_SHOWNORMAL; ERROR_CANCELLED.
_MASK, _SHOW, _CANCELLED = 0x40 | 0x100 | 0x400, 1, 1223
_INFINITE = 0xFFFFFFFF


class _ShellExecuteInfo(ctypes.Structure):
    _fields_ = [("cbSize", ctypes.c_uint32), ("fMask", ctypes.c_ulong), ("hwnd", ctypes.c_void_p),
                ("lpVerb", ctypes.c_wchar_p), ("lpFile", ctypes.c_wchar_p), ("lpParameters", ctypes.c_wchar_p),
                ("lpDirectory", ctypes.c_wchar_p), ("nShow", ctypes.c_int), ("hInstApp", ctypes.c_void_p),
                ("lpIDList", ctypes.c_void_p), ("lpClass", ctypes.c_wchar_p), ("hkeyClass", ctypes.c_void_p),
                ("dwHotKey", ctypes.c_uint32), ("hIcon", ctypes.c_void_p), ("hProcess", ctypes.c_void_p)]


def run_with_permission(program: str, arguments: str, folder: str) -> tuple:
    """Runs `program` with `arguments` in `folder` as Windows' "runas" does, and waits: (ENDED,
    its exit code), (DECLINED, 0) where the player said no, (UNSTARTED, 0) where it did not start."""
    if os.name != "nt":
        return UNSTARTED, 0
    from ctypes import wintypes

    shell32 = ctypes.WinDLL("shell32", use_last_error=True)
    kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
    shell32.ShellExecuteExW.argtypes = [ctypes.POINTER(_ShellExecuteInfo)]
    shell32.ShellExecuteExW.restype = wintypes.BOOL
    kernel32.WaitForSingleObject.argtypes = [ctypes.c_void_p, wintypes.DWORD]
    kernel32.GetExitCodeProcess.argtypes = [ctypes.c_void_p, ctypes.POINTER(wintypes.DWORD)]
    kernel32.GetExitCodeProcess.restype = wintypes.BOOL
    kernel32.CloseHandle.argtypes = [ctypes.c_void_p]
    run = _ShellExecuteInfo(cbSize=ctypes.sizeof(_ShellExecuteInfo), fMask=_MASK, lpVerb="runas", lpFile=program,
                            lpParameters=arguments or None, lpDirectory=folder, nShow=_SHOW)
    if not shell32.ShellExecuteExW(ctypes.byref(run)):
        return (DECLINED if ctypes.get_last_error() == _CANCELLED else UNSTARTED), 0
    if not run.hProcess:
        # Another program took the start over: there is nothing to wait for, and nothing failed.
        return ENDED, 0
    try:
        kernel32.WaitForSingleObject(run.hProcess, _INFINITE)
        code = wintypes.DWORD(0)
        if not kernel32.GetExitCodeProcess(run.hProcess, ctypes.byref(code)):
            return UNSTARTED, 0
        return ENDED, code.value
    finally:
        kernel32.CloseHandle(run.hProcess)
