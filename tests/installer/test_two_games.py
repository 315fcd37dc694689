"""Two studios ship two games with Velmora, each by docs/studios.md's "Ship your game": each is its own
program on the player's Windows, with its own folder, shortcuts, uninstall entry, setup title,
package names, version information and icon. Installed one after the other they both stay whole;
uninstalling one leaves the other byte for byte; the next version of one upgrades only that one."""

import os
import subprocess
import sys
from pathlib import Path

from setup_builds import SAMPLE_GAME
from test_setup import (ROOT, forget_installations, read_shortcut, run_setup, shortcut, snapshot, uninstall,
                        uninstall_entry, user_folder)
from test_release import studio_game
from wizard import NEXT, Started, Wizard

sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tests" / "data"))
from icons import ico  # noqa: E402
from test_artefact import resource, version_values  # noqa: E402

SOMBRA = {"name": "La Sombra del Ñandú", "id": "", "publisher": "Estudio Ñandú", "version": "1.0.0",
          "files": "La-Sombra-del-Ñandú"}
KART = {"name": "Velmora Kart", "id": "com.otroestudio.kart", "publisher": "Otro Estudio", "version": "2.0.0",
        "files": "Velmora-Kart"}


def entry_key(game: dict) -> str:
    return game["id"] or f"{game['publisher']} - {game['name']}"


def release(game: dict, version: str, icon: Path | None, tmp: Path) -> Path:
    """The game's release, made as docs/studios.md says; its package folder."""
    folder = studio_game(tmp / f"{game['files']}-game")
    build = tmp / f"{game['files']}-{version}"
    env = dict(os.environ, VELMORA_GAME_DIR=str(folder), VELMORA_VERSION=version, VELMORA_PUBLISHER=game["publisher"],
               VELMORA_GAME_NAME=game["name"], VELMORA_GAME_ID=game["id"],
               VELMORA_GAME_ICON=str(icon) if icon else "")
    subprocess.run(["cmake", "--preset", "release", "-B", str(build)], cwd=ROOT, env=env, check=True,
                   capture_output=True, timeout=300)
    subprocess.run(["cmake", "--build", str(build), "--target", "package"], check=True, capture_output=True,
                   timeout=600)
    return build


def programs_folder(session) -> Path:
    return user_folder(session) / "AppData" / "Local" / "Programs"


def as_the_setup_writes(session, folder: Path) -> str:
    """A folder under the prefix's C: drive as Windows names it."""
    return "C:\\" + str(folder.relative_to(session.prefix / "drive_c")).replace("/", "\\")


def test_two_games_install_side_by_side_and_each_is_its_own_program(installer_wine, setups, tmp_path):
    assert SAMPLE_GAME.is_dir()  # made by the setups fixture
    icon = tmp_path / "sombra.ico"
    icon.write_bytes(ico([16, 32, 48, 256]))
    sombra, kart = release(SOMBRA, "1.0.0", icon, tmp_path), release(KART, "2.0.0", None, tmp_path)

    # The packages and the programs carry each game's own name and icon.
    for game, build in ((SOMBRA, sombra), (KART, kart)):
        names = sorted(p.name for p in (build / "package").iterdir() if p.is_file())
        base = f"{game['files']}-{game['version']}-win64"
        assert names == [f"{base}-setup.exe", f"{base}.json", f"{base}.zip"]
        values = version_values(build / "Velmora.exe")
        assert (values["ProductName"], values["FileDescription"], values["CompanyName"]) == (
            game["name"], game["name"], game["publisher"])
        assert values["OriginalFilename"] == "Velmora.exe", "the program keeps its own file name"
    own_icon, default_icon = resource(3, 1, sombra / "Velmora.exe"), resource(3, 1, kart / "Velmora.exe")
    assert own_icon != default_icon and own_icon[:8] == b"\x89PNG\r\n\x1a\n", "the studio's own icon"

    for game in (SOMBRA, KART):
        forget_installations(installer_wine, entry_key(game))
    # The first silently, the second through its pages.
    assert run_setup(installer_wine, sombra / "package" / "La-Sombra-del-Ñandú-1.0.0-win64-setup.exe") == 0
    wizard = Wizard(installer_wine, title=f"de {KART['name']}")
    run = Started(installer_wine, kart / "package" / "Velmora-Kart-2.0.0-win64-setup.exe")
    welcome = wizard.wait_for(f"Te damos la bienvenida a {KART['name']}")
    assert f"Esto instalará {KART['name']} 2.0.0 en tu equipo" in welcome.text
    assert "Se actualizará" not in welcome.text, "another game's installation is not this one's"
    wizard.click(NEXT)
    folder_page = wizard.wait_for("Carpeta del juego")
    assert f"AppData\\Local\\Programs\\{KART['name']}" in folder_page.text, "a folder of its own"
    wizard.click(NEXT)
    done = wizard.wait_for(f"{KART['name']} está listo")
    assert f"{KART['name']} 2.0.0 se ha instalado en tu equipo." in done.text
    wizard.click(NEXT)
    assert run.exit_code() == 0

    folders = {game["name"]: programs_folder(installer_wine) / game["name"] for game in (SOMBRA, KART)}
    for game in (SOMBRA, KART):
        folder = folders[game["name"]]
        assert (folder / "Velmora.exe").is_file() and (folder / "bin" / "olm_engine.exe").is_file()
        entry = uninstall_entry(installer_wine, entry_key(game))
        assert (entry["DisplayName"], entry["DisplayVersion"], entry["Publisher"]) == (
            game["name"], game["version"], game["publisher"])
        assert entry["InstallLocation"] == as_the_setup_writes(installer_wine, folder)
        for suffix, arguments in (("", ""), (" - Jugar", "--play")):
            link = read_shortcut(shortcut(installer_wine, game["name"] + suffix))
            assert (link["target"], link["arguments"]) == (
                as_the_setup_writes(installer_wine, folder) + "\\Velmora.exe", arguments)

    # Each plays its own game, with its own settings and saves.
    (folders[SOMBRA["name"]] / "olm.ini").write_bytes(b"fps_limit=30\r\n")
    (folders[SOMBRA["name"]] / "user").mkdir(exist_ok=True)
    (folders[SOMBRA["name"]] / "user" / "partida.sav").write_bytes(b"la partida de la sombra")
    assert installer_wine.run(folders[KART["name"]] / "Velmora.exe", "--play", trace=False).exit_code == 0
    kart_before = snapshot(folders[KART["name"]])

    # Uninstalling one leaves the other byte for byte.
    uninstall(installer_wine, folders[SOMBRA["name"]])
    assert uninstall_entry(installer_wine, entry_key(SOMBRA)) == {}
    assert not shortcut(installer_wine, SOMBRA["name"]).exists()
    assert (folders[SOMBRA["name"]] / "user" / "partida.sav").read_bytes() == b"la partida de la sombra"
    assert snapshot(folders[KART["name"]]) == kart_before
    assert uninstall_entry(installer_wine, entry_key(KART))["DisplayVersion"] == "2.0.0"
    assert shortcut(installer_wine, KART["name"] + " - Jugar").exists()

    # The next version of one game upgrades that game, in its own folder.
    kart_next = release(KART, "2.0.1", None, tmp_path)
    assert run_setup(installer_wine, kart_next / "package" / "Velmora-Kart-2.0.1-win64-setup.exe") == 0
    assert uninstall_entry(installer_wine, entry_key(KART))["DisplayVersion"] == "2.0.1"
    assert uninstall_entry(installer_wine, entry_key(KART))["InstallLocation"] == as_the_setup_writes(
        installer_wine, folders[KART["name"]])
    assert (folders[KART["name"]] / "Velmora.exe").read_bytes() == (kart_next / "Velmora.exe").read_bytes()
    assert not (programs_folder(installer_wine) / "Velmora Kart 2").exists()
    uninstall(installer_wine, folders[KART["name"]])
    assert uninstall_entry(installer_wine, entry_key(KART)) == {}
