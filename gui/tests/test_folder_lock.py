"""The names of an installation's locks, which Velmora.exe and Velmora's own settings window make
too: what the Python window asks Windows, and what it hands the rulebook."""

from pathlib import Path

import olm_folder_lock
import olm_rules

TABLE = Path(__file__).resolve().parents[2] / "tests" / "data" / "folder_lock_names.txt"


def test_each_lock_reaches_the_rulebook_with_the_folders_identity_or_its_path():
    # The names are the rulebook's (the core's unit tests read tests/data/folder_lock_names.txt);
    # here: which lock, and the identity or the path, reach it.
    rows = {(prefix, folder, identity): name for prefix, folder, identity, name in
            (line.split("\t") for line in TABLE.read_text(encoding="utf-8").splitlines()
             if line and not line.startswith("#"))}
    kinds = {"Velmora-settings-": olm_folder_lock.SETTINGS_WINDOW_LOCK, "Velmora-engine-": olm_folder_lock.ENGINE_LOCK}
    for (prefix, folder, identity), name in rows.items():
        known = None if identity == "-" else identity
        assert olm_rules.rulebook().lock_name(kinds[prefix], folder, known) == name, folder
    assert olm_rules.rulebook().lock_name(olm_folder_lock.ENGINE_ANNOUNCEMENT, "C:\\Juegos\\Velmora",
                                          "2864434397:281474976710656") == "Velmora-engine-d3318ddd17cf0836-process"


def test_off_windows_no_folder_has_an_identity_and_its_path_names_the_lock(tmp_path):
    assert olm_folder_lock.folder_identity(tmp_path) is None
    assert olm_folder_lock.lock_name_of(olm_folder_lock.ENGINE_LOCK, tmp_path) == olm_rules.rulebook().lock_name(
        olm_folder_lock.ENGINE_LOCK, str(tmp_path), None)


def test_a_drive_alone_is_its_root_never_the_current_folder_on_it(monkeypatch):
    asked = []
    monkeypatch.setattr(olm_folder_lock, "folder_identity", lambda path: asked.append(str(path)) or "7:1")
    engine = olm_folder_lock.ENGINE_LOCK
    assert olm_folder_lock.lock_name_of(engine, "Y:") == olm_folder_lock.lock_name_of(engine, "Y:\\")
    assert asked == ["Y:\\", "Y:\\"]
    # A folder below the root is asked as it is written.
    olm_folder_lock.lock_name_of(engine, "Y:\\Juego")
    assert asked[-1] == "Y:\\Juego"


class StandInFileCalls:
    """Stands in for kernel32 to a folder's identity: CreateFileW opens only with attribute access,
    sharing everything, for an existing file, with the flag that opens a folder; what it is asked
    is recorded."""

    def __init__(self, volume, high, low):
        self.volume, self.high, self.low = volume, high, low
        self.calls = []
        # Plain functions, which take the argument and result types the code sets on them.
        self.CreateFileW = lambda *args: self.create(*args)  # noqa: N815 - Windows' names
        self.GetFileInformationByHandle = lambda *args: self.information(*args)  # noqa: N815
        self.CloseHandle = lambda handle: self.calls.append(("close", handle)) or 1  # noqa: N815

    def create(self, path, access, share, security, disposition, flags, template):
        self.calls.append(("open", path, access, share, disposition, flags))
        return 0x30 if (access, share, disposition, flags) == (0x80, 0x7, 3, 0x02000000) else -1

    def information(self, handle, info):
        info._obj.volume, info._obj.index_high, info._obj.index_low = self.volume, self.high, self.low
        return 1


def test_on_windows_a_folders_identity_is_its_volume_and_its_whole_file_index(monkeypatch):
    import ctypes
    import types

    kernel32 = StandInFileCalls(2864434397, 0x10000, 0x2)
    monkeypatch.setattr(olm_folder_lock, "os", types.SimpleNamespace(name="nt"))
    monkeypatch.setattr(ctypes, "WinDLL", lambda name, use_last_error=False: kernel32, raising=False)
    assert olm_folder_lock.folder_identity("C:\\Juegos\\Velmora") == f"2864434397:{(0x10000 << 32) | 0x2}"
    assert kernel32.calls == [("open", "C:\\Juegos\\Velmora", 0x80, 0x7, 3, 0x02000000), ("close", 0x30)]
