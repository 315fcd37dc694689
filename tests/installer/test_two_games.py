"""Two studios ship two games with Velmora, each by docs/studios.md's "Ship your game": each is its own
program on the player's Windows, with its own folder, shortcuts, uninstall entry, setup title,
package names, version information and icon. Installed one after the other they both stay whole;
uninstalling one leaves the other byte for byte; the next version of one upgrades only that one.
Two games of one name (a demo and its full game) never share a folder; a game renamed between
versions leaves nothing of its old name; a name with "&" reads as written on every page."""

import os
import re
import shutil
import struct
import subprocess
import sys
import zipfile
from pathlib import Path

from setup_builds import SAMPLE_GAME
from test_setup import (ROOT, UNINSTALLS, forget_installations, read_shortcut, run_setup, shortcut, snapshot,
                        uninstall, uninstall_entry, user_folder)
from test_release import studio_game
from wine_session import windows_path
from wizard import CANCEL, NEXT, YES, Started, Wizard

sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tests" / "data"))
from boxes import NO_ENGINE_BOX  # noqa: E402
from icons import ico  # noqa: E402
from test_artefact import resource, version_values  # noqa: E402

SOMBRA = {"name": "La Sombra del Ñandú", "id": "com.estudionandu.sombra", "publisher": "Estudio Ñandú",
          "version": "1.0.0", "files": "La-Sombra-del-Ñandú"}
# The same studio's demo: the same name, an identifier of its own.
SOMBRA_DEMO = {**SOMBRA, "id": "com.estudionandu.sombra.demo"}
# The identifier's last part, which the name does not hold, names the packages too.
# A title no folder can hold as it is: the folder, the shortcuts and the packages take its file form.
TOM = {"name": "Tom & Ana: El Regreso", "id": "com.tomyana.juego", "publisher": "Tom y Ana",
       "files": "Tom-y-Ana-El-Regreso-juego", "folder": "Tom & Ana - El Regreso", "shortcut": "Tom & Ana - El Regreso"}
# Renamed as a studio may, with the folder kept as docs/studios.md says.
TOM_RENAMED = {**TOM, "name": 'Tom & Ana: El Regreso "Turbo" $5', "files": "Tom-y-Ana-El-Regreso-Turbo-5-juego",
               "folder_name": TOM["folder"], "shortcut": "Tom & Ana - El Regreso 'Turbo' $5"}
KART = {"name": "Velmora Kart", "id": "com.otroestudio.kart", "publisher": "Otro Estudio", "version": "2.0.0",
        "files": "Velmora-Kart"}


def entry_key(game: dict) -> str:
    return game["id"]


def release(game: dict, version: str, icon: Path | None, tmp: Path) -> Path:
    """The game's release, made as docs/studios.md says; its build folder (the packages in package/).
    Kept in build/ between runs, so a later run rebuilds only what changed."""
    tmp = ROOT / "build" / "two-games"
    folder = studio_game(tmp / f"{game['files']}-game")
    build = tmp / f"{game['id']}-{game['files']}-{version}"
    env = dict(os.environ, VELMORA_GAME_DIR=str(folder), VELMORA_VERSION=version, VELMORA_PUBLISHER=game["publisher"],
               VELMORA_GAME_NAME=game["name"], VELMORA_GAME_ID=game["id"],
               VELMORA_GAME_FOLDER_NAME=game.get("folder_name", ""),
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


def icon_pixels_on_the_welcome_page(session, game: dict, build: Path, rgb: tuple = (200, 40, 40)) -> int:
    """How many pixels of the test icon's colour (`rgb`) the setup's welcome page shows; the setup
    is then left with nothing changed."""
    wizard = Wizard(session, title=f"de {game['name']}")
    run = Started(session, setup_of(build))
    wizard.wait_for(f"Te damos la bienvenida a {game['name']}")
    wizard.capture(session.work / "welcome.png")
    picture = (session.work / "window.bmp").read_bytes()
    offset = struct.unpack_from("<I", picture, 10)[0]
    pixels = picture[offset:]
    red = sum(1 for i in range(0, len(pixels) - 2, 3)
              if abs(pixels[i + 2] - rgb[0]) < 12 and abs(pixels[i + 1] - rgb[1]) < 12 and abs(pixels[i] - rgb[2]) < 12)
    wizard.click(CANCEL)
    wizard.wait_for("¿Seguro que quieres salir")
    wizard.click(YES)
    run.exit_code()
    return red


def test_two_games_install_side_by_side_and_each_is_its_own_program(installer_wine, setups, tmp_path):
    assert SAMPLE_GAME.is_dir()  # made by the setups fixture
    icon = tmp_path / "sombra.ico"
    # The small images in another colour: the pictures are drawn from the largest one, never a small
    # one blown up.
    icon.write_bytes(ico([16, 32, 48, 256], colours={16: (40, 160, 40, 255), 32: (40, 160, 40, 255),
                                                     48: (40, 160, 40, 255)}))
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
        forget_installations(installer_wine, entry_key(game), game["name"])
        shutil.rmtree(programs_folder(installer_wine) / game["name"], ignore_errors=True)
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
    done = wizard.wait_for(f"Ya puedes jugar a {KART['name']}")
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

    # The setup's pictures are drawn from the studio's icon; the twin, a game without one, has Velmora's.
    assert icon_pixels_on_the_welcome_page(installer_wine, SOMBRA, sombra) > 2000
    assert icon_pixels_on_the_welcome_page(installer_wine, SOMBRA, sombra, (40, 160, 40)) == 0, "a small image blown up"
    assert icon_pixels_on_the_welcome_page(installer_wine, KART, kart) == 0

    # The game's name is the first word of every box its program shows: here, no engine to start.
    bare = tmp_path / "sin-motor"
    bare.mkdir()
    shutil.copy(folders[SOMBRA["name"]] / "Velmora.exe", bare / "Velmora.exe")
    result = installer_wine.run(bare / "Velmora.exe", "--play", box_title=SOMBRA["name"])
    assert result.exit_code == 1
    assert result.message_boxes == [(NO_ENGINE_BOX[0], f"{SOMBRA['name']} - Motor", NO_ENGINE_BOX[2])]
    sys.path.insert(0, str(ROOT / "gui"))
    import olm_crash_report

    assert olm_crash_report.product_name(bare / "Velmora.exe") == SOMBRA["name"], "the Python window's title"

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


def setup_of(build: Path) -> Path:
    [setup] = (build / "package").glob("*-setup.exe")
    return setup


def start_menu(session, name: str = "") -> list:
    """The names of the Start menu's shortcuts (those starting with `name`)."""
    return sorted(link.name for link in shortcut(session, "x").parent.glob("*.lnk") if link.name.startswith(name))


def silent_setup(session, setup: Path, folder: Path | None = None) -> int:
    """As run_setup, with the folder named as Windows names it (C:\\users\\…)."""
    arguments = "/S" + (f" /D={as_the_setup_writes(session, folder)}" if folder else "")
    return session.run(setup, arguments, trace=False).exit_code


def forget_game(session, game: dict, *folders: Path) -> None:
    forget_installations(session, game["id"], game.get("shortcut", game["name"]))
    for folder in folders:
        shutil.rmtree(folder, ignore_errors=True)


def test_a_demo_and_its_full_game_of_one_name_never_share_a_folder(installer_wine, setups):
    full, demo = setup_of(release(SOMBRA, "2.0.0", None, None)), setup_of(release(SOMBRA_DEMO, "1.0.0", None, None))
    # Packages of two names: neither can be uploaded for the other.
    assert (full.name, demo.name) == ("La-Sombra-del-Ñandú-2.0.0-win64-setup.exe",
                                      "La-Sombra-del-Ñandú-demo-1.0.0-win64-setup.exe")
    folder = programs_folder(installer_wine) / SOMBRA["name"]
    own = folder.with_name(f"{SOMBRA['name']} (2)")
    for game in (SOMBRA, SOMBRA_DEMO):
        forget_game(installer_wine, game, folder, own)
    assert silent_setup(installer_wine, full) == 0
    (folder / "user").mkdir()
    (folder / "user" / "partida.sav").write_bytes(b"la partida del juego completo")
    (folder / "olm.ini").write_bytes(b"fps_limit=30\r\n")
    full_game, links = snapshot(folder), start_menu(installer_wine, SOMBRA['name'])
    assert links == [f"{SOMBRA['name']} - Jugar.lnk", f"{SOMBRA['name']}.lnk"]

    # Silently, the demo (an older version under another identifier) changes nothing and says so,
    # into the default folder, into that folder named, and into it through another drive letter
    # (Wine's Z:, the Unix root); the twin, a free folder, installs (below).
    for arguments in ("/S", f"/S /D={as_the_setup_writes(installer_wine, folder)}", f"/S /D={windows_path(folder)}"):
        assert installer_wine.run(demo, arguments, trace=False).exit_code == 3, arguments
        assert snapshot(folder) == full_game
        assert uninstall_entry(installer_wine, SOMBRA_DEMO["id"]) == {}
        assert start_menu(installer_wine, SOMBRA['name']) == links
    assert uninstall_entry(installer_wine, SOMBRA["id"])["DisplayVersion"] == "2.0.0"

    # Through its pages it says whose the folder is and proposes one of its own beside it.
    wizard = Wizard(installer_wine, title=f"de {SOMBRA['name']}")
    run = Started(installer_wine, demo)
    wizard.wait_for(f"Te damos la bienvenida a {SOMBRA['name']}")
    wizard.click(NEXT)
    page = wizard.wait_for("Carpeta del juego", "es la de otro juego instalado")
    assert (f"La carpeta {as_the_setup_writes(installer_wine, folder)} es la de otro juego instalado, "
            f"{SOMBRA['name']}, que no se tocará. {SOMBRA['name']} se instalará en una carpeta nueva, la de "
            "abajo.") in page.drawn_text
    assert page.control(1019) == as_the_setup_writes(installer_wine, own)
    # The player writes the game's folder back: a box says why not, and the page stays, with a free folder.
    wizard.type(1019, as_the_setup_writes(installer_wine, folder))
    wizard.click(NEXT)
    box = wizard.wait_for("no puede instalarse en ella")
    assert f"La carpeta {as_the_setup_writes(installer_wine, folder)} es la de otro juego instalado, " in box.text
    wizard.click(1)  # Aceptar
    page = wizard.wait_for("Carpeta del juego", "es la de otro juego instalado")
    assert page.control(1019) == as_the_setup_writes(installer_wine, own)
    wizard.click(NEXT)
    wizard.wait_for(f"Ya puedes jugar a {SOMBRA['name']}")
    wizard.click(NEXT)
    assert run.exit_code() == 0
    assert snapshot(folder) == full_game, "the full game's files and the player's save, byte for byte"

    # Each entry's folder holds its uninstaller; each game has shortcuts of its own.
    for game, where in ((SOMBRA, folder), (SOMBRA_DEMO, own)):
        entry = uninstall_entry(installer_wine, game["id"])
        assert entry["InstallLocation"] == as_the_setup_writes(installer_wine, where)
        assert (where / "Desinstalar.exe").is_file() and (where / "Velmora.exe").is_file()
    assert start_menu(installer_wine, SOMBRA['name']) == sorted(links + [f"{SOMBRA['name']} (2) - Jugar.lnk",
                                                         f"{SOMBRA['name']} (2).lnk"])
    assert read_shortcut(shortcut(installer_wine, f"{SOMBRA['name']} (2)"))["target"] == \
        as_the_setup_writes(installer_wine, own) + "\\Velmora.exe"

    # Uninstalling either leaves the other whole.
    uninstall(installer_wine, own)
    assert snapshot(folder) == full_game and start_menu(installer_wine, SOMBRA['name']) == links
    assert uninstall_entry(installer_wine, SOMBRA["id"])["InstallLocation"] == as_the_setup_writes(installer_wine,
                                                                                                  folder)
    assert silent_setup(installer_wine, demo, own) == 0
    demo_game = snapshot(own)
    uninstall(installer_wine, folder)
    assert snapshot(own) == demo_game
    # As if the identifier had changed between versions: the newer one, silently over the older's
    # folder, is refused too.
    assert silent_setup(installer_wine, full, own) == 3
    assert snapshot(own) == demo_game
    assert uninstall_entry(installer_wine, SOMBRA["id"]) == {}
    assert uninstall_entry(installer_wine, SOMBRA_DEMO["id"])["InstallLocation"] == as_the_setup_writes(
        installer_wine, own)
    assert (folder / "user" / "partida.sav").read_bytes() == b"la partida del juego completo"
    uninstall(installer_wine, own)
    assert uninstall_entry(installer_wine, SOMBRA["id"]) == {} == uninstall_entry(installer_wine, SOMBRA_DEMO["id"])


def test_a_folder_left_by_a_setup_that_installed_over_another_game_is_mended(installer_wine, setups):
    """As a setup before this check left it: a second game's entry naming the first game's folder.
    Once its uninstaller is gone, no entry is left that points at nothing."""
    full = setup_of(release(SOMBRA, "2.0.0", None, None))
    folder = programs_folder(installer_wine) / SOMBRA["name"]
    for game in (SOMBRA, SOMBRA_DEMO):
        forget_game(installer_wine, game, folder)
    assert silent_setup(installer_wine, full) == 0
    entry = uninstall_entry(installer_wine, SOMBRA["id"])
    # Two such entries, one right after the other among the keys: each goes, not only the first.
    stale_ids = (SOMBRA_DEMO["id"], SOMBRA_DEMO["id"] + "2")
    for stale_id in stale_ids:
        for name in ("DisplayName", "InstallLocation", "UninstallString"):
            subprocess.run(["wine", "reg", "add", UNINSTALLS + "\\" + stale_id, "/v", name, "/t", "REG_SZ", "/d",
                            entry[name], "/f"], env=installer_wine.env, stdin=subprocess.DEVNULL, capture_output=True,
                           check=True, timeout=60)
        assert uninstall_entry(installer_wine, stale_id)["InstallLocation"] == entry["InstallLocation"]
    uninstall(installer_wine, folder)
    assert uninstall_entry(installer_wine, SOMBRA["id"]) == {}
    for stale_id in stale_ids:
        assert uninstall_entry(installer_wine, stale_id) == {}, f"an entry without its uninstaller: {stale_id}"


def test_a_name_with_an_ampersand_reads_as_written_and_a_renamed_game_leaves_nothing_of_its_old_name(
        installer_wine, setups):
    first, renamed = release(TOM, "1.0.0", None, None), release(TOM_RENAMED, "1.1.0", None, None)
    assert setup_of(first).name == f"{TOM['files']}-1.0.0-win64-setup.exe", "a file name of letters, digits and dashes"
    assert setup_of(renamed).name == f"{TOM_RENAMED['files']}-1.1.0-win64-setup.exe"
    folder = programs_folder(installer_wine) / TOM["folder"]
    for game in (TOM, TOM_RENAMED):
        forget_game(installer_wine, game, folder)
    others = start_menu(installer_wine, 'Tom')

    wizard = Wizard(installer_wine, title=f"de {TOM['name']}")
    run = Started(installer_wine, setup_of(first))
    pages = [wizard.wait_for(f"Te damos la bienvenida a {TOM['name']}")]
    wizard.click(NEXT)
    pages.append(wizard.wait_for("Carpeta del juego"))
    wizard.click(NEXT)
    pages.append(wizard.wait_for(f"Ya puedes jugar a {TOM['name']}"))
    assert f"Abrir {TOM['name']} ahora" in pages[-1].drawn_text, "the check box reads as written too"
    for page in pages:
        assert page.title == f"Instalación de {TOM['name']}"
        assert TOM["name"] in page.drawn_text and "Tom Ana" not in page.drawn_text, page.drawn_text
    wizard.click(NEXT)
    assert run.exit_code() == 0
    assert start_menu(installer_wine, 'Tom') == sorted(others + [f"{TOM['shortcut']} - Jugar.lnk", f"{TOM['shortcut']}.lnk"])
    # The uninstaller describes itself, not as the setup it came from (and still runs: below).
    described = version_values(folder / "Desinstalar.exe")
    assert (described["FileDescription"], described["OriginalFilename"], described["ProductName"]) == (
        f"Desinstalador de {TOM['name']}", "Desinstalar.exe", TOM["name"])

    # The settings window without Python carries the name as its title.
    settings = subprocess.Popen(["wine", str(folder / "VelmoraAjustes.exe")], env=installer_wine.env, cwd=folder,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shown = Wizard(installer_wine, title=TOM["name"]).wait_for("Límite de fotogramas por segundo")
        assert shown.title == TOM["name"]
    finally:
        settings.kill()
        settings.wait(timeout=30)

    # The game's own Python made bytecode below folders the setup installed.
    for made in ("__pycache__/olm_settings.cpython-311.pyc", "bin/__pycache__/tool.cpython-311.pyc",
                 "WKZD58301/niveles/mazmorra ñ/__pycache__/sala.cpython-311.pyc"):
        (folder / made).parent.mkdir(parents=True, exist_ok=True)
        (folder / made).write_bytes(b"\0bytecode")

    # The next version under the same identifier and a new name: its welcome names the installed
    # game by the name it had, and afterwards only its shortcuts stay.
    wizard = Wizard(installer_wine, title=f"de {TOM_RENAMED['name']}")
    run = Started(installer_wine, setup_of(renamed))
    welcome = wizard.wait_for("Se actualizará")
    assert f"Se actualizará {TOM['name']} 1.0.0 a {TOM_RENAMED['name']} 1.1.0 en " in welcome.text, welcome.text
    wizard.click(NEXT)
    wizard.wait_for(f"Ya puedes jugar a {TOM_RENAMED['name']}")
    wizard.click(NEXT)
    assert run.exit_code() == 0
    assert uninstall_entry(installer_wine, TOM["id"])["DisplayName"] == TOM_RENAMED["name"]
    assert start_menu(installer_wine, 'Tom') == sorted(others + [f"{TOM_RENAMED['shortcut']} - Jugar.lnk",
                                                                 f"{TOM_RENAMED['shortcut']}.lnk"])

    wizard = Wizard(installer_wine, title=f"de {TOM_RENAMED['name']}")
    Started(installer_wine, folder / "Desinstalar.exe").exit_code()
    confirm = wizard.wait_for("Tus ajustes, registros y partidas guardadas se conservan.")
    assert confirm.title == f"Desinstalación de {TOM_RENAMED['name']}", "no blank after the name"
    assert 1006 not in confirm.cut, "the long name's text is drawn whole"
    wizard.click(NEXT)
    last = wizard.wait_for(f"{TOM_RENAMED['name']} se ha desinstalado")
    assert last.title == f"Desinstalación de {TOM_RENAMED['name']}"
    assert f"{TOM_RENAMED['name']} se ha quitado de este equipo" in last.drawn_text
    # Every folder the last page names exists, as drawn.
    for named in re.findall(r"C:\\[^\r\n]*", last.drawn_text):
        assert (installer_wine.prefix / "drive_c" / named[3:].replace("\\", "/")).exists(), named
    wizard.click(NEXT)
    wizard.wait_until_closed()
    assert start_menu(installer_wine, 'Tom') == others
    assert not folder.exists(), "nothing of the player's, nothing of Python's: the folder goes"


def test_the_next_versions_zip_unpacks_over_the_last_and_the_players_files_stay(tmp_path):
    """As a player who plays from the ZIP unpacks the next version, renamed, where the last one is."""
    older, newer = release(TOM, "1.0.0", None, None), release(TOM_RENAMED, "1.1.0", None, None)
    played = {"olm.ini": b"fps_limit=30\r\n", "game_last_run.log": b"olm_engine: la partida\r\n",
              "user/partida.sav": b"la partida guardada"}
    for build in (older, newer):
        [archive] = (build / "package").glob("*-win64.zip")
        with zipfile.ZipFile(archive) as package:
            assert {name.split("/", 1)[0] for name in package.namelist()} == {TOM["folder"]}
            package.extractall(tmp_path)
        folder = tmp_path / TOM["folder"]
        if build == older:
            for name, content in played.items():
                (folder / name).parent.mkdir(parents=True, exist_ok=True)
                (folder / name).write_bytes(content)
    for name, content in played.items():
        assert (folder / name).read_bytes() == content, name
    assert (folder / "Velmora.exe").read_bytes() == (newer / "Velmora.exe").read_bytes()
    assert [p.name for p in tmp_path.iterdir()] == [TOM["folder"]], "one folder, whatever the version and the name"
    # The renamed version carries its new name, as written, where a player reads it.
    assert version_values(folder / "Velmora.exe")["ProductName"] == TOM_RENAMED["name"]
