"""The patch program's helper under Wine, on a real folder: it checks that the installation is the
old version with its own files, then moves the files built for the new version in, so that every
file is the new list's byte for byte and the player's own are kept; a second run says it is new
already. The patch program itself drives it the same way."""

import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "data"))
from file_lists import file_list  # noqa: E402
from wine_session import windows_path  # noqa: E402

OLD = {"Velmora.exe": b"MZ velmora", "bin/olm_engine.exe": b"MZ motor 1.0", "datos/nivel1.dat": b"nivel 1",
       "datos/nivel3.dat": b"nivel 3, formato antiguo"}
NEW = {"Velmora.exe": b"MZ velmora", "bin/olm_engine.exe": b"MZ motor 1.1", "datos/nivel1.dat": b"nivel 1",
       "datos/nivel4/mapa.dat": b"nivel 4"}
READY, ALREADY_NEW, FILES_DIFFER, STAGED_WRONG = 0, 10, 12, 20


def lay_out(folder: Path, files: dict) -> bytes:
    for name, data in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)
    return file_list(folder, list(files))


def game_files(folder: Path) -> dict:
    return {path.relative_to(folder).as_posix(): path.read_bytes() for path in folder.rglob("*")
            if path.is_file() and path.name != "olm_files.sha256"}


def test_the_helper_checks_the_old_version_then_moves_the_new_one_in(make_install, wine, tmp_path):
    helper = wine.build_dir / "olm_patch.exe"
    install = make_install()
    folder = install.folder
    (folder / "Velmora.exe").unlink()
    old_list = lay_out(folder, OLD)
    (folder / "olm_files.sha256").write_bytes(old_list)
    (folder / "user").mkdir()
    (folder / "user" / "partida.sav").write_bytes(b"mi partida")
    built = tmp_path / "built"
    built.mkdir()
    new_list = lay_out(built, NEW)
    (tmp_path / "old.sha256").write_bytes(old_list)
    (tmp_path / "new.sha256").write_bytes(new_list)
    lists = f'"{install.win}" "{windows_path(tmp_path / "old.sha256")}" "{windows_path(tmp_path / "new.sha256")}"'

    def helped(step: str) -> int:
        return wine.run(helper, f"{step} {lists}", trace=False).exit_code

    # A file the patch changes, changed by the player: refused, nothing touched; then its twin.
    (folder / "bin" / "olm_engine.exe").write_bytes(b"MZ de otro")
    assert helped("check") == FILES_DIFFER
    assert (folder / "bin" / "olm_engine.exe").read_bytes() == b"MZ de otro"
    (folder / "bin" / "olm_engine.exe").write_bytes(OLD["bin/olm_engine.exe"])
    assert helped("check") == READY
    # What the patch program builds beside the installation, one file built wrong first.
    staged = folder / ".olm_patch" / "new"
    for name in ("bin/olm_engine.exe", "datos/nivel4/mapa.dat"):
        (staged / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(built / name, staged / name)
    (staged / "datos" / "nivel4" / "mapa.dat").write_bytes(b"a medias")
    assert helped("apply") == STAGED_WRONG
    assert game_files(folder) == {**OLD, "user/partida.sav": b"mi partida",
                                  ".olm_patch/new/bin/olm_engine.exe": NEW["bin/olm_engine.exe"],
                                  ".olm_patch/new/datos/nivel4/mapa.dat": b"a medias"}
    shutil.copy(built / "datos/nivel4/mapa.dat", staged / "datos" / "nivel4" / "mapa.dat")
    assert helped("apply") == READY
    assert game_files(folder) == {**NEW, "user/partida.sav": b"mi partida"}
    assert (folder / "olm_files.sha256").read_bytes() == new_list
    assert not (folder / ".olm_patch").exists() and not (folder / "datos" / "nivel3.dat").exists()
    assert helped("check") == ALREADY_NEW
