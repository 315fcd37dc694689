"""Finding this folder's game started elsewhere: the process Velmora.exe announced, only while it
runs and only as the folder's own Velmora.exe. Windows' kernel32 is stood in for."""

import types
from pathlib import Path

import pytest

import olm_folder_lock
import olm_running_game

FOLDER = Path("C:/Juegos/Velmora")


class StandInKernel32:
    """Answers for one announced process: `announced` its id (0: none), `image` its program's
    file, `running` whether it has not ended. Every handle closed is recorded. It refuses, as a
    system that grants only what it must would, any call that asks for other access than the
    window needs: reading the announcement, and waiting for the process and asking its image and
    exit code."""

    def __init__(self, announced, image, running):
        self.announced, self.image, self.running = announced, image, running
        self.opened, self.closed = [], []

    def OpenFileMappingW(self, access, inherit, name):  # noqa: N802 - Windows' names
        self.opened.append(name)
        if access != olm_running_game.FILE_MAP_READ or inherit:
            return 0
        return 0x10 if self.announced else 0

    def MapViewOfFile(self, mapping, access, high, low, size):  # noqa: N802
        import ctypes

        if mapping != 0x10 or access != olm_running_game.FILE_MAP_READ or (high, low) != (0, 0) or size not in (0, 4):
            return None
        self.view = ctypes.c_uint32(self.announced)
        return ctypes.addressof(self.view)

    def UnmapViewOfFile(self, view):  # noqa: N802
        return 1

    def OpenProcess(self, access, inherit, process):  # noqa: N802
        assert process == self.announced
        wanted = olm_running_game.SYNCHRONIZE | olm_running_game.PROCESS_QUERY_LIMITED_INFORMATION
        return 0x20 if access == wanted and not inherit else 0

    def WaitForSingleObject(self, handle, milliseconds):  # noqa: N802
        return olm_running_game.WAIT_TIMEOUT if self.running and milliseconds == 0 else 0

    def QueryFullProcessImageNameW(self, process, flags, image, size):  # noqa: N802
        # The Win32 form of the path (flags 0), and only where the buffer holds it whole.
        if process != 0x20 or flags != 0 or len(self.image) >= size._obj.value:
            return 0
        image.value = self.image
        size._obj.value = len(self.image)
        return 1

    def GetExitCodeProcess(self, process, code):  # noqa: N802
        code._obj.value = 3
        return 1

    def CloseHandle(self, handle):  # noqa: N802
        self.closed.append(handle)
        return 1


# Two spellings of the folder's Velmora.exe, one file, and one past MAX_PATH; another
# installation's is another file.
LONG_IMAGE = "\\\\?\\C:\\" + "\\".join(["carpeta larga"] * 25) + "\\Velmora.exe"
IDENTITIES = {str(FOLDER / "Velmora.exe"): "7:1", r"C:\JUEGOS~1\Velmora\VELMORA.EXE": "7:1",
              LONG_IMAGE: "7:1", r"D:\Otro\Velmora.exe": "7:2"}


@pytest.mark.parametrize("announced, image, running, found", [
    (4242, r"C:\JUEGOS~1\Velmora\VELMORA.EXE", True, True),
    (0, None, False, False),
    (4242, r"D:\Otro\Velmora.exe", True, False),
    (4242, r"C:\JUEGOS~1\Velmora\VELMORA.EXE", False, False),
    (4242, LONG_IMAGE, True, True),
], ids=["the folder's Velmora.exe runs, however its path is spelled", "the twin: nothing announced",
        "the id went to another installation's program", "the process has just ended",
        "a path longer than MAX_PATH"])
def test_only_the_folders_own_running_velmora_is_the_game(monkeypatch, announced, image, running, found):
    kernel32 = StandInKernel32(announced, image, running)
    monkeypatch.setattr(olm_running_game, "os", types.SimpleNamespace(name="nt"))
    monkeypatch.setattr(olm_running_game, "_kernel32", lambda: kernel32)
    monkeypatch.setattr(olm_running_game, "lock_name_of", lambda lock, folder: {
        olm_folder_lock.ENGINE_ANNOUNCEMENT: "Velmora-engine-0123456789abcdef-process"}[lock])
    olm_running_game.announcement_name.cache_clear()
    monkeypatch.setattr(olm_running_game, "folder_identity", lambda path: IDENTITIES.get(str(path)))
    game = olm_running_game.running_game(FOLDER)
    assert kernel32.opened == ["Local\\Velmora-engine-0123456789abcdef-process"]
    assert (game is not None) == found
    if game is None:
        assert kernel32.closed == ([0x10, 0x20] if announced else []), "nothing is left open"
        return
    assert game.wait() == 3
    assert kernel32.closed == [0x10, 0x20]
