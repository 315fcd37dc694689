"""One settings window per player and installation, whatever the timing: the first start takes a
named lock at once, before Qt loads, and later starts hand over to it.

- The first start holds the lock for the window's life and, once the window is on screen,
  listens where Qt's QLocalServer listens (a named pipe on Windows, a socket in the temporary
  folder elsewhere).
- A later start finds the lock taken, waits a little for the first to listen, asks it to come to
  the front and ends. A first that never answers (hung, or ended from outside) does not leave the
  player with nothing: the later start opens a window of its own.
- Every name carries the player (the user and session on Windows, the user id elsewhere): two
  players of one folder each have their own window, and a name that is not the player's own is
  never taken for "the window is already open".
- On Windows the lock is the one Velmora's own settings window (VelmoraAjustes.exe) takes, named
  from the folder's identity, so that one settings window of either kind is open per folder
  however its path is spelled. Each window carries the lock's name as a property of its own
  window, and a later start of either kind finds the first window by it.
"""

from __future__ import annotations

import os
import time
import zlib
from pathlib import Path

from olm_folder_lock import SETTINGS_WINDOW_LOCK, in_session, lock_name_of

# How long a later start waits for a first one that listens and does not answer (hung). A first
# that has not listened yet is waited for as long as it holds its lock and lives: a cold start on
# a slow machine paints late, and listens only then. Up to the rulebook's limit, the one Velmora's
# own window waits too, so that a first stuck before it listens still leaves the player a window.
WAIT_FOR_FIRST_SECONDS = 3.0
WAIT_STEP_SECONDS = 0.05

# What claim_first_start found.
FIRST, LATER, UNKNOWN = "first", "later", "unknown"


def _checksum(data: bytes) -> str:
    # Two 32-bit checksums (zlib is loaded anyway), not hashlib, whose loading alone costs a
    # first start more than the window takes to build.
    return f"{zlib.crc32(data):08x}{zlib.adler32(data):08x}"


def _windows_session() -> int:
    import ctypes

    session = ctypes.c_ulong(0)
    kernel32 = ctypes.windll.kernel32
    if not kernel32.ProcessIdToSessionId(kernel32.GetCurrentProcessId(), ctypes.byref(session)):
        return 0
    return session.value


def player_tag() -> str:
    """Who is playing, in a form any name can hold."""
    if os.name == "nt":
        user = os.environ.get("USERNAME", "").lower().encode("utf-8")
        return f"{zlib.crc32(user):08x}s{_windows_session()}"
    return f"u{os.getuid()}"


def instance_name(folder: Path) -> str:
    """One name for each player and installation folder, however the folder's path is written:
    where the window listens. On Windows from the folder's identity, as the lock's name."""
    if os.name == "nt":
        return f"velmora-launcher-{player_tag()}-{window_lock_name(folder).rsplit('-', 1)[1]}"
    path = os.path.normcase(str(Path(folder).resolve())).encode("utf-8")
    return f"velmora-launcher-{player_tag()}-{_checksum(path)}"


def window_lock_name(folder: Path) -> str:
    """The lock both settings windows take on Windows, in the session's namespace, and the mark
    the open one carries on its window (without the namespace)."""
    return lock_name_of(SETTINGS_WINDOW_LOCK, folder)


def _user32():
    import ctypes
    from ctypes import wintypes

    user32 = ctypes.WinDLL("user32", use_last_error=True)
    user32.SetPropW.argtypes = (wintypes.HWND, wintypes.LPCWSTR, wintypes.HANDLE)
    user32.RemovePropW.argtypes = (wintypes.HWND, wintypes.LPCWSTR)
    user32.RemovePropW.restype = wintypes.HANDLE
    user32.GetPropW.argtypes = (wintypes.HWND, wintypes.LPCWSTR)
    user32.GetPropW.restype = wintypes.HANDLE
    user32.IsWindowVisible.argtypes = (wintypes.HWND,)
    user32.IsIconic.argtypes = (wintypes.HWND,)
    user32.ShowWindow.argtypes = (wintypes.HWND, ctypes.c_int)
    user32.SetForegroundWindow.argtypes = (wintypes.HWND,)
    user32.GetWindowThreadProcessId.argtypes = (wintypes.HWND, ctypes.POINTER(wintypes.DWORD))
    user32.AllowSetForegroundWindow.argtypes = (wintypes.DWORD,)
    return user32


def mark_window(window_handle: int, mark: str):
    """Marks the open window for later starts of either settings window; the callable it gives
    takes the mark off again. Nothing to do off Windows."""
    if os.name != "nt":
        return lambda: None
    user32 = _user32()
    user32.SetPropW(window_handle, mark, 1)
    return lambda: user32.RemovePropW(window_handle, mark)


def bring_marked_window_to_front(mark: str) -> bool:
    """Brings to the front a visible window that carries `mark` (Velmora's own settings window, or
    a Python one), handing it the foreground this start was given; False when there is none."""
    if os.name != "nt":
        return False
    import ctypes
    from ctypes import wintypes

    user32 = _user32()
    found = []

    @ctypes.WINFUNCTYPE(wintypes.BOOL, wintypes.HWND, wintypes.LPARAM)
    def look(window, _context):
        if user32.IsWindowVisible(window) and user32.GetPropW(window, mark):
            found.append(window)
            return False
        return True

    user32.EnumWindows(look, 0)
    if not found:
        return False
    process = wintypes.DWORD(0)
    user32.GetWindowThreadProcessId(found[0], ctypes.byref(process))
    user32.AllowSetForegroundWindow(process.value)
    if user32.IsIconic(found[0]):
        user32.ShowWindow(found[0], 9)  # SW_RESTORE
    user32.SetForegroundWindow(found[0])
    return True


class StartClaim:
    """What a start found when it asked to be the first; holds the lock, when it got it, for as
    long as this object lives."""

    def __init__(self, state: str, release=None):
        self.state = state
        self._release = release

    def release(self) -> None:
        if self._release is not None:
            self._release()
            self._release = None


def claim_first_start(name: str, lock: str | None = None) -> StartClaim:
    """FIRST when this start takes the installation's lock, LATER when another start of this
    player holds it, UNKNOWN when the lock cannot be had at all (a name taken by another user).
    On Windows the lock is the mutex `lock` (window_lock_name); elsewhere a file named after `name`."""
    if os.name == "nt":
        return _claim_mutex(lock or name)
    return _claim_lock_file(name)


def _claim_mutex(name: str) -> StartClaim:
    import ctypes
    from ctypes import wintypes

    kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
    kernel32.CreateMutexW.restype = wintypes.HANDLE
    kernel32.CreateMutexW.argtypes = (ctypes.c_void_p, wintypes.BOOL, wintypes.LPCWSTR)
    kernel32.WaitForSingleObject.argtypes = (wintypes.HANDLE, wintypes.DWORD)
    kernel32.WaitForSingleObject.restype = wintypes.DWORD
    kernel32.CloseHandle.argtypes = (wintypes.HANDLE,)
    # A session's own namespace: another session's players never meet this name.
    handle = kernel32.CreateMutexW(None, False, in_session(name))
    if not handle:
        return StartClaim(UNKNOWN)  # ERROR_ACCESS_DENIED: another user's object under this name
    # Whoever holds the mutex is first, as Velmora's own window decides: a mutex that merely
    # exists (created and not taken, or left by a window that ended) is free to take.
    waited = kernel32.WaitForSingleObject(handle, 0)
    if waited in (0, 0x80):  # WAIT_OBJECT_0, WAIT_ABANDONED: its holder ended without letting go
        return StartClaim(FIRST, lambda: kernel32.CloseHandle(handle))
    kernel32.CloseHandle(handle)
    return StartClaim(LATER if waited == 0x102 else UNKNOWN)  # WAIT_TIMEOUT: another start holds it


def _claim_lock_file(name: str) -> StartClaim:
    import fcntl

    path = _lock_path(name)
    try:
        # Never through a link someone else laid at this name.
        fd = os.open(path, os.O_RDWR | os.O_CREAT | getattr(os, "O_NOFOLLOW", 0), 0o600)
    except OSError:
        return StartClaim(UNKNOWN)
    try:
        if os.fstat(fd).st_uid != os.getuid():
            os.close(fd)
            return StartClaim(UNKNOWN)
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        os.close(fd)
        return StartClaim(LATER)
    except OSError:
        os.close(fd)
        return StartClaim(UNKNOWN)
    return StartClaim(FIRST, lambda: os.close(fd))


def _temporary_folder() -> str:
    # Loaded where it is used: on Windows the window's first paint never needs it.
    import tempfile

    return tempfile.gettempdir()


def _socket_path(name: str) -> str:
    return os.path.join(_temporary_folder(), name)


def server_name(name: str) -> str:
    """What the window listens on. Off Windows the socket's full path: Qt would otherwise pick
    its own temporary folder (TMPDIR only), which differs from Python's (TMPDIR, TEMP or TMP)."""
    return name if os.name == "nt" else _socket_path(name)


def _lock_path(name: str) -> str:
    return os.path.join(_temporary_folder(), name + ".lock")


def first_is_starting(name: str) -> bool:
    """Whether a live process holds this installation's lock: a first start that may still be on
    its way to listening. A first that ended, however, holds nothing."""
    if os.name == "nt":
        import ctypes
        from ctypes import wintypes

        kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
        kernel32.OpenMutexW.restype = wintypes.HANDLE
        kernel32.OpenMutexW.argtypes = (wintypes.DWORD, wintypes.BOOL, wintypes.LPCWSTR)
        # The object lives exactly as long as a handle to it does: the first's.
        handle = kernel32.OpenMutexW(0x00100000, False, in_session(name))  # SYNCHRONIZE
        if not handle:
            return False
        kernel32.CloseHandle(wintypes.HANDLE(handle))
        return True
    import fcntl

    try:
        fd = os.open(_lock_path(name), os.O_RDONLY | getattr(os, "O_NOFOLLOW", 0))
    except OSError:
        return False
    try:
        if os.fstat(fd).st_uid != os.getuid():
            return False
        fcntl.flock(fd, fcntl.LOCK_SH | fcntl.LOCK_NB)
        return False  # nobody holds it
    except BlockingIOError:
        return True
    except OSError:
        return False
    finally:
        os.close(fd)


# A later start says "show"; the window answers "ok" once it has read that whole request. A window
# that takes connections but never answers (hung) counts as none.
REQUEST, ANSWER = b"show\n", b"ok\n"
ANSWER_SECONDS = 1.0

# What asking a window gave: it came up, nobody listens under the name (yet), or something
# listens and did not answer.
ANSWERED, NOT_LISTENING, SILENT = "answered", "not listening", "silent"


def ask_running_window(name: str, answer_seconds: float = ANSWER_SECONDS) -> str:
    """Asks a window already open on this installation to come to the front.

    Spoken to where Qt's QLocalServer listens with the standard library: Qt's network module is
    loaded only once a window is on screen, so a first start paints as soon as it can."""
    try:
        if os.name == "nt":
            return _wake_through_pipe(name, answer_seconds)
        return _wake_through_socket(_socket_path(name), answer_seconds)
    except FileNotFoundError:
        return NOT_LISTENING
    except OSError:
        return SILENT


def wake_running_window(name: str, answer_seconds: float = ANSWER_SECONDS) -> bool:
    """True once a window already open on this installation said it would come to the front."""
    return ask_running_window(name, answer_seconds) == ANSWERED


def _wake_through_socket(path: str, answer_seconds: float) -> str:
    import stat

    try:
        found = os.lstat(path)
    except FileNotFoundError:
        return NOT_LISTENING  # nothing to ask, nor a socket module to load
    # Only a socket of this player's is its window: another user's at this name could say
    # anything, and a window of theirs is not the player's.
    if not stat.S_ISSOCK(found.st_mode) or found.st_uid != os.getuid():
        return SILENT
    import socket

    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.settimeout(answer_seconds)
        try:
            connection.connect(path)
        except ConnectionRefusedError:
            return NOT_LISTENING  # a socket left behind by a window that ended
        try:
            connection.sendall(REQUEST)
        except OSError:
            pass  # the window may have answered and closed already: its answer is still there to read
        answer = b""
        while len(answer) < len(ANSWER):
            part = connection.recv(len(ANSWER) - len(answer))
            if not part:
                break
            answer += part
        return ANSWERED if answer == ANSWER else SILENT


def _wake_through_pipe(name: str, answer_seconds: float) -> str:
    import ctypes
    import msvcrt
    from ctypes import wintypes

    peek = ctypes.windll.kernel32.PeekNamedPipe
    peek.argtypes = (wintypes.HANDLE, ctypes.c_void_p, wintypes.DWORD, ctypes.c_void_p,
                     ctypes.POINTER(wintypes.DWORD), ctypes.c_void_p)
    peek.restype = wintypes.BOOL
    # This start has the foreground right (the player just started it); without handing it on,
    # Windows would only flash the first window's taskbar button.
    ctypes.windll.user32.AllowSetForegroundWindow(-1)  # ASFW_ANY
    with open(rf"\\.\pipe\{name}", "r+b", buffering=0) as pipe:
        pipe.write(REQUEST)
        # A read would wait for ever on a window that hangs: look first, for a while.
        handle = msvcrt.get_osfhandle(pipe.fileno())
        waiting = wintypes.DWORD(0)
        deadline = time.monotonic() + answer_seconds
        while time.monotonic() < deadline:
            if not peek(handle, None, 0, None, ctypes.byref(waiting), None):
                return False
            if waiting.value >= len(ANSWER):
                return ANSWERED if pipe.read(len(ANSWER)) == ANSWER else SILENT
            time.sleep(WAIT_STEP_SECONDS)
    return SILENT


def hand_over_to_first(name: str, wait_seconds: float = WAIT_FOR_FIRST_SECONDS,
                       starting_seconds: float | None = None, lock: str | None = None) -> bool:
    """For a later start: True once the first window came to the front; False when it did not
    answer in time. A first that has not listened yet is not given up on while it lives, up to
    `starting_seconds` (the rulebook's wait by default). A first that never listens (Velmora's own
    window) is found by the mark on its window."""
    started = time.monotonic()
    if starting_seconds is None:
        from olm_rules import rulebook

        starting_seconds = rulebook().first_window_wait()[0]
    lock = lock or name
    while True:
        found = ask_running_window(name)
        if found == ANSWERED:
            return True
        if found == NOT_LISTENING and bring_marked_window_to_front(lock):
            return True
        waited = time.monotonic() - started
        still_starting = found == NOT_LISTENING and waited < starting_seconds and first_is_starting(lock)
        if waited >= wait_seconds and not still_starting:
            return False
        time.sleep(WAIT_STEP_SECONDS)


def _someone_listens(name: str) -> bool:
    if os.name == "nt":
        return True  # a pipe name in use is always someone's; nothing is left behind to clear
    import socket

    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            connection.settimeout(0.5)
            # Connecting says nothing: a window wakes only for a whole request.
            connection.connect(_socket_path(name))
        return True
    except OSError:
        return False


def listen_for_second_starts(network, parent, name: str, wake) -> object:
    """From now on a start on this installation calls `wake`. A socket left behind by a window
    that crashed (Unix keeps the file) is cleared, and only one nobody answers on."""
    server = network.QLocalServer(parent)
    listen_as = server_name(name)
    if os.name == "nt":
        # Only this player may connect. (Elsewhere the socket file's own permissions see to that,
        # and Qt would lay a socket made with options over a live one by renaming.)
        server.setSocketOptions(network.QLocalServer.UserAccessOption)
    if not server.listen(listen_as) and not _someone_listens(name):
        network.QLocalServer.removeServer(listen_as)
        server.listen(listen_as)

    def answer(connection):
        # The answer goes out only for a whole request: a start that is slow between connecting
        # and asking must still find the window there to answer it.
        if bytes(connection.peek(len(REQUEST))) != REQUEST:
            return
        connection.read(len(REQUEST))
        connection.write(ANSWER)
        connection.flush()
        # Once the answer is written: a closing socket first sends what it holds.
        connection.disconnectFromServer()
        wake()

    def connected():
        connection = server.nextPendingConnection()
        while connection is not None:
            connection.disconnected.connect(connection.deleteLater)
            connection.readyRead.connect(lambda connection=connection: answer(connection))
            if connection.bytesAvailable():
                answer(connection)
            connection = server.nextPendingConnection()

    server.newConnection.connect(connected)
    return server
