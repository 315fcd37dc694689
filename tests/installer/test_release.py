"""A studio's own release, made as docs/studios.md's "Ship your game" says: a game folder that is not the
sample (an engine, a DLL, data under a non-ASCII name, nested folders), the release preset with a
version and a publisher, then installed and played under Wine."""

import os
import shutil
import struct
import subprocess
import sys
import zipfile
from pathlib import Path

from setup_builds import SAMPLE_GAME
from test_setup import ROOT, forget_installations, run_setup, uninstall_entry
from wine_session import windows_path

sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from test_artefact import resource, version_values  # noqa: E402
from test_settings_window import control_ids  # noqa: E402
from wizard import Wizard  # noqa: E402

IDS = control_ids()

VERSION = "2.3.4.7"
PUBLISHER = "Estudio Ñandú"
GAME_NAME = "Velmora"
GAME_ID = "com.estudionandu.velmora"
SUPPORT_URL = "https://estudionandu.example/soporte?juego=velmora&version=2"


def studio_game(folder: Path) -> Path:
    """A game of a studio's own, with the sample engine standing in for its engine."""
    shutil.rmtree(folder, ignore_errors=True)
    (folder / "bin").mkdir(parents=True)
    shutil.copy(SAMPLE_GAME / "bin" / "olm_engine.exe", folder / "bin" / "olm_engine.exe")
    (folder / "bin" / "motor_sonido.dll").write_bytes(b"MZ a DLL of the studio's")
    (folder / "out" / "olm_test").mkdir(parents=True)
    (folder / "out" / "olm_test" / "boot-linked.bin").write_bytes(b"the studio's boot image")
    (folder / "WKZD58301" / "niveles" / "mazmorra ñ").mkdir(parents=True)
    (folder / "WKZD58301" / "niveles" / "mazmorra ñ" / "sala ü.dat").write_bytes(b"level data")
    return folder


def test_a_studio_release_carries_its_version_and_publisher_and_plays(installer_wine, setups, tmp_path):
    game = studio_game(ROOT / "build" / "studio-game")
    build = ROOT / "build" / "studio-release"
    env = dict(os.environ, VELMORA_GAME_DIR=str(game), VELMORA_VERSION=VERSION, VELMORA_PUBLISHER=PUBLISHER,
               VELMORA_GAME_NAME=GAME_NAME, VELMORA_GAME_ID=GAME_ID, VELMORA_SUPPORT_URL=SUPPORT_URL)
    env.pop("VELMORA_GAME_ICON", None)
    subprocess.run(["cmake", "--preset", "release", "-B", str(build)], cwd=ROOT, env=env, check=True,
                   capture_output=True, timeout=300)
    package = build / "package"
    # An earlier release's packages in the same build folder: packaging clears them first.
    package.mkdir(parents=True, exist_ok=True)
    (package / "Velmora-2.3.3-win64-setup.exe").write_bytes(b"MZ an earlier release")
    (package / "Velmora-2.3.3-win64.zip").write_bytes(b"PK an earlier release")
    subprocess.run(["cmake", "--build", str(build), "--target", "package"], check=True, capture_output=True,
                   timeout=600)
    assert sorted(p.name for p in package.iterdir() if p.is_file()) == [
        f"Velmora-{VERSION}-win64-setup.exe", f"Velmora-{VERSION}-win64.json", f"Velmora-{VERSION}-win64.zip"]
    program = version_values(build / "Velmora.exe")
    assert (program["FileVersion"], program["ProductVersion"], program["CompanyName"]) == (VERSION, VERSION, PUBLISHER)
    # What the Python window's report and support line read of the game.
    sys.path.insert(0, str(ROOT / "gui"))
    from olm_crash_report import version_string

    assert [version_string(build / "Velmora.exe", key) for key in ("GameIdentifier", "GameVersion", "SupportUrl")] == [
        GAME_ID, VERSION, SUPPORT_URL]
    fixed = resource(16, 1, build / "Velmora.exe")
    signature = fixed.find(struct.pack("<I", 0xFEEF04BD))
    file_ms, file_ls = struct.unpack_from("<II", fixed, signature + 8)
    assert (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF) == (2, 3, 4, 7)
    with zipfile.ZipFile(package / f"Velmora-{VERSION}-win64.zip") as archive:
        names = archive.namelist()
    assert f"{GAME_NAME}/WKZD58301/niveles/mazmorra ñ/sala ü.dat" in names
    assert f"{GAME_NAME}/bin/motor_sonido.dll" in names

    forget_installations(installer_wine, GAME_ID)
    folder = installer_wine.work / "studio" / "Velmora"
    assert run_setup(installer_wine, package / f"Velmora-{VERSION}-win64-setup.exe", folder) == 0
    entry = uninstall_entry(installer_wine, GAME_ID)
    assert (entry["DisplayVersion"], entry["Publisher"]) == (VERSION, PUBLISHER)
    assert entry["HelpLink"] == SUPPORT_URL, "the support link the list of installed programs shows"
    assert (folder / "WKZD58301" / "niveles" / "mazmorra ñ" / "sala ü.dat").read_bytes() == b"level data"
    result = installer_wine.run(folder / "Velmora.exe", "--play", trace=False)
    assert result.exit_code == 0
    log = (folder / "game_last_run.log").read_text(encoding="utf-8", errors="replace")
    assert f"{windows_path(folder)}\\WKZD58301" in log
    for dpi in (96, 144):
        support_line_at_scale(installer_wine, folder, dpi)
    forget_installations(installer_wine, GAME_ID)


def support_line_at_scale(session, folder: Path, dpi: int) -> None:
    """The settings window without Python, at `dpi`, names where to send the report whole: the
    address wraps below the line's first words rather than being cut, clear of the buttons beside it."""
    key = r"HKCU\Control Panel\Desktop"
    session._wine(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"])
    window = subprocess.Popen(["wine", str(folder / "VelmoraAjustes.exe")], env=session.env, cwd=folder,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wizard = Wizard(session, title=GAME_NAME)
    try:
        page = wizard.wait_for("Límite de fotogramas por segundo")
        line = IDS["IDC_SUPPORT"]
        assert page.control(line) == "Envía este archivo a estudionandu.example/soporte?juego=velmora&version=2"
        assert line not in page.cut, (dpi, page.places[line])
        left, top, right, bottom = page.places[line]
        for beside in (IDS["IDC_CREATE_REPORT"], IDS["IDC_SAVE"], IDS["IDC_LOG_TITLE"]):
            other = page.places[beside]
            assert right <= other[0] or left >= other[2] or bottom <= other[1] or top >= other[3], (dpi, beside)
        wizard.close()
        wizard.wait_until_closed()
    finally:
        window.kill()
        window.wait(timeout=30)
        session._wine(["wine", "reg", "delete", key, "/v", "LogPixels", "/f"], check=False)
