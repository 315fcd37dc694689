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
        self._thread_id: int | None = None
        self._thread = threading.Thread(target=self._run, daemon=True)

    def start(self) -> None:
        self._thread.start()

    def stop(self) -> None:
        """At once: the thread stops at its next piece, and a read it waits in is cancelled."""
        self.stopped = True
        cancel_blocked_read(self._thread_id)

    def _run(self) -> None:
        self._thread_id = threading.get_native_id()
        try:
            problems = full_check(self.folder, self.listed, lambda p: self._advanced(self, p),
                                  lambda: self.stopped)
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
