"""One run of "Comprobar archivos" on a thread of its own, which the window never waits for: a stop
takes effect at once, a read that blocks (a device, a dead network share, a sleeping disk) is
cancelled where Windows can cancel it and abandoned where it cannot, and the process can always
end. Standard library only."""

from __future__ import annotations

import datetime
import os
import threading
from pathlib import Path
from typing import Callable

from olm_file_list import Cancelled, FileList, full_check, full_check_text
from olm_rules import rulebook

# What a disk's kind is, as the rulebook numbers it.
SEEKS_UNKNOWN, SEEKS_PENALTY, SEEKS_NONE = 0, 1, 2


def _windows_disk_seeks(folder: Path) -> int:
    import ctypes
    from ctypes import wintypes

    kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
    mount_point, volume = ctypes.create_unicode_buffer(32768), ctypes.create_unicode_buffer(64)
    if not kernel32.GetVolumePathNameW(str(folder), mount_point, len(mount_point)) or \
            not kernel32.GetVolumeNameForVolumeMountPointW(mount_point, volume, len(volume)):
        return SEEKS_UNKNOWN
    kernel32.CreateFileW.restype = wintypes.HANDLE
    kernel32.CreateFileW.argtypes = (wintypes.LPCWSTR, wintypes.DWORD, wintypes.DWORD, ctypes.c_void_p,
                                     wintypes.DWORD, wintypes.DWORD, wintypes.HANDLE)
    kernel32.DeviceIoControl.argtypes = (wintypes.HANDLE, wintypes.DWORD, ctypes.c_void_p, wintypes.DWORD,
                                         ctypes.c_void_p, wintypes.DWORD, ctypes.POINTER(wintypes.DWORD),
                                         ctypes.c_void_p)
    kernel32.CloseHandle.argtypes = (wintypes.HANDLE,)
    # "\\?\Volume{…}" without its last backslash opens the volume itself; no access is asked, so
    # no administrator is needed.
    handle = kernel32.CreateFileW(volume.value.rstrip("\\"), 0, 3, None, 3, 0, None)
    if handle in (None, wintypes.HANDLE(-1).value):
        return SEEKS_UNKNOWN
    try:
        # STORAGE_PROPERTY_QUERY for StorageDeviceSeekPenaltyProperty (7), a standard query; the
        # answer is DEVICE_SEEK_PENALTY_DESCRIPTOR (version, size, IncursSeekPenalty).
        query = (wintypes.DWORD * 3)(7, 0, 0)
        answer = (ctypes.c_ubyte * 12)()
        got = wintypes.DWORD()
        if not kernel32.DeviceIoControl(handle, 0x2D1400, query, ctypes.sizeof(query), answer,
                                        ctypes.sizeof(answer), ctypes.byref(got), None) or got.value < 9:
            return SEEKS_UNKNOWN
        return SEEKS_PENALTY if answer[8] else SEEKS_NONE
    finally:
        kernel32.CloseHandle(handle)


def _linux_disk_seeks(folder: Path) -> int:
    # The window's tests and benchmarks off Windows: the block device's own word, rotational or not.
    device = os.stat(folder).st_dev
    block = Path(f"/sys/dev/block/{os.major(device)}:{os.minor(device)}").resolve()
    queue = block / "queue" if (block / "queue").exists() else block.parent / "queue"
    rotational = (queue / "rotational").read_text().strip()
    return {"0": SEEKS_NONE, "1": SEEKS_PENALTY}.get(rotational, SEEKS_UNKNOWN)


def disk_seeks(folder: Path) -> int:
    """Whether the disk that holds `folder` has a seek penalty, as its driver says; not known
    where it says nothing (a network share, a RAM disk)."""
    try:
        return _windows_disk_seeks(folder) if os.name == "nt" else _linux_disk_seeks(folder)
    except (OSError, ValueError, AttributeError):
        return SEEKS_UNKNOWN


def check_workers(folder: Path) -> int:
    """How many files a check of `folder` reads at once on this machine."""
    return rulebook().check_workers(disk_seeks(folder), os.cpu_count() or 1)


def cancel_blocked_read(thread_id: int | None) -> None:
    """Cancels the synchronous read or open the thread is waiting in, on Windows; nothing elsewhere."""
    if os.name != "nt" or thread_id is None:
        return
    import ctypes
    from ctypes import wintypes

    kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
    kernel32.OpenThread.restype = wintypes.HANDLE
    kernel32.OpenThread.argtypes = (wintypes.DWORD, wintypes.BOOL, wintypes.DWORD)
    kernel32.CancelSynchronousIo.argtypes = (wintypes.HANDLE,)
    kernel32.CloseHandle.argtypes = (wintypes.HANDLE,)
    # CancelSynchronousIo asks for THREAD_TERMINATE, and nothing more is asked.
    handle = kernel32.OpenThread(0x0001, False, thread_id)
    if handle:
        kernel32.CancelSynchronousIo(handle)
        kernel32.CloseHandle(handle)


class CheckRun:
    """One check: the list it checks, when it started, whether it was stopped. `advanced(run,
    progress)` and `ended(run, words)` are called from its thread; the window tells one run's calls
    from another's by the run they carry, so that an abandoned run never speaks for a later one."""

    def __init__(self, folder: Path, listed: FileList, advanced: Callable, ended: Callable,
                 unexpected: Callable[[], str]):
        self.folder = folder
        self.listed = listed
        self.started = datetime.datetime.now()
        self.stopped = False
        self._advanced, self._ended, self._unexpected = advanced, ended, unexpected
        self._thread_ids: list = []  # the check's own thread and each of its workers
        self._thread = threading.Thread(target=self._run, daemon=True)

    def start(self) -> None:
        self._thread.start()

    def stop(self) -> None:
        """At once: each worker stops at its next piece, and a read it waits in is cancelled."""
        self.stopped = True
        for thread_id in list(self._thread_ids):
            cancel_blocked_read(thread_id)

    def _run(self) -> None:
        self._thread_ids.append(threading.get_native_id())
        try:
            # Asked here, not on the window's thread: asking a disk can wait on it.
            workers = check_workers(self.folder)
            problems = full_check(self.folder, self.listed, lambda p: self._advanced(self, p),
                                  lambda: self.stopped, workers, self._thread_ids)
            text = full_check_text(self.listed, problems)
        except Cancelled:
            text = None
        except OSError:
            # A read cancelled from the window ends this way where the stop came between two pieces.
            text = None if self.stopped else self._unexpected()
        except BaseException:  # noqa: BLE001 - the window must hear of the end, whatever happened
            text = self._unexpected()
        if not self.stopped:
            self._ended(self, text)
