"""The names of an installation's locks, which Velmora.exe and Velmora's own settings window make
too: the table their own tests read."""

from pathlib import Path

import olm_folder_lock

TABLE = Path(__file__).resolve().parents[2] / "tests" / "data" / "folder_lock_names.txt"


def test_every_lock_name_is_made_as_the_shared_table_says():
    rows = [line.split("\t") for line in TABLE.read_text(encoding="utf-8").splitlines()
            if line and not line.startswith("#")]
    assert len(rows) >= 4
    for prefix, folder, identity, name in rows:
        assert olm_folder_lock.folder_lock_name(prefix, folder, None if identity == "-" else identity) == name, folder
    assert {prefix for prefix, *_ in rows} == {olm_folder_lock.SETTINGS_WINDOW_PREFIX, olm_folder_lock.ENGINE_PREFIX}


def test_off_windows_no_folder_has_an_identity_and_its_path_names_the_lock(tmp_path):
    assert olm_folder_lock.folder_identity(tmp_path) is None
    assert olm_folder_lock.lock_name_of("Velmora-engine-", tmp_path) == olm_folder_lock.folder_lock_name(
        "Velmora-engine-", str(tmp_path), None)


def test_a_drive_alone_is_its_root_never_the_current_folder_on_it(monkeypatch):
    asked = []
    monkeypatch.setattr(olm_folder_lock, "folder_identity", lambda path: asked.append(str(path)) or "7:1")
    assert olm_folder_lock.lock_name_of("Velmora-engine-", "Y:") == olm_folder_lock.lock_name_of("Velmora-engine-", "Y:\\")
    assert asked == ["Y:\\", "Y:\\"]
    # A folder below the root is asked as it is written.
    olm_folder_lock.lock_name_of("Velmora-engine-", "Y:\\Juego")
    assert asked[-1] == "Y:\\Juego"
