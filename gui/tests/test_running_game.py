"""Finding this folder's game started elsewhere: the process Velmora.exe announced, only while it
runs and only as the folder's own Velmora.exe. Windows' kernel32 is stood in for."""

import types
from pathlib import Path

import pytest

import olm_running_game

FOLDER = Path("C:/Juegos/Velmora")


class StandInKernel32:
    """Answers for one announced process: `announced` its id (0: none), `image` its program's
    file, `running` whether it has not ended. Every handle closed is recorded."""

    def __init__(self, announced, image, running):
        self.announced, self.image, self.running = announced, image, running
        self.opened, self.closed = [], []

    def OpenFileMappingW(self, access, inherit, name):  # noqa: N802 - Windows' names
        self.opened.append(name)
        return 0x10 if self.announced else 0

    def MapViewOfFile(self, *args):  # noqa: N802
        import ctypes

        self.view = ctypes.c_uint32(self.announced)
        return ctypes.addressof(self.view)

    def UnmapViewOfFile(self, view):  # noqa: N802
        return 1

    def OpenProcess(self, access, inherit, process):  # noqa: N802
        assert process == self.announced
        return 0x20

    def WaitForSingleObject(self, handle, milliseconds):  # noqa: N802
        return olm_running_game.WAIT_TIMEOUT if self.running and milliseconds == 0 else 0

    def QueryFullProcessImageNameW(self, process, flags, image, size):  # noqa: N802
        image.value = self.image
        return 1

    def GetExitCodeProcess(self, process, code):  # noqa: N802
        code._obj.value = 3
        return 1

    def CloseHandle(self, handle):  # noqa: N802
        self.closed.append(handle)
        return 1


# Two spellings of the folder's Velmora.exe, one file; another installation's is another file.
IDENTITIES = {str(FOLDER / "Velmora.exe"): "7:1", r"C:\JUEGOS~1\Velmora\VELMORA.EXE": "7:1",
              r"D:\Otro\Velmora.exe": "7:2"}


@pytest.mark.parametrize("announced, image, running, found", [
    (4242, r"C:\JUEGOS~1\Velmora\VELMORA.EXE", True, True),
    (0, None, False, False),
    (4242, r"D:\Otro\Velmora.exe", True, False),
    (4242, r"C:\JUEGOS~1\Velmora\VELMORA.EXE", False, False),
], ids=["the folder's Velmora.exe runs, however its path is spelled", "the twin: nothing announced",
        "the id went to another installation's program", "the process has just ended"])
def test_only_the_folders_own_running_velmora_is_the_game(monkeypatch, announced, image, running, found):
    kernel32 = StandInKernel32(announced, image, running)
    monkeypatch.setattr(olm_running_game, "os", types.SimpleNamespace(name="nt"))
    monkeypatch.setattr(olm_running_game, "_kernel32", lambda: kernel32)
    monkeypatch.setattr(olm_running_game, "lock_name_of", lambda prefix, folder: prefix + "0123456789abcdef")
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
