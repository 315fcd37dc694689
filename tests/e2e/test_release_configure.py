"""What configuring a release refuses and warns about, each case beside its twin that passes:
a game folder with no engine, a version Windows cannot hold, what an installation leaves in a
game folder, the game folder's own olm.ini, a path the engine's command line names missing."""

import os
import re
import struct
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "data"))
from icons import ico  # noqa: E402
GOOD_GAME = {"bin/olm_engine.exe": b"MZ engine", "out/olm_test/boot-linked.bin": b"boot", "WKZD58301/": None}


def lay_out(folder: Path, files: dict) -> Path:
    for name, content in files.items():
        path = folder / name
        if content is None:
            path.mkdir(parents=True, exist_ok=True)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(content)
    return folder


def configure(build: Path, game: Path | None = None, *options: str, preset: str = "windows",
              env: dict | None = None) -> subprocess.CompletedProcess:
    command = ["cmake", "--preset", preset, "-B", str(build), "-DVELMORA_TEST_PROGRAMS=OFF",
               "-DVELMORA_WINDOWS_UNIT_TESTS=OFF", *options]
    if game is not None:
        command.append(f"-DVELMORA_GAME_DIR={game}")
    result = subprocess.run(command, cwd=ROOT, capture_output=True, text=True, timeout=300,
                            env=dict(os.environ, **(env or {})))
    # CMake folds its messages into lines of its own width: the words, one blank apart.
    result.stderr = " ".join(result.stderr.split())
    return result


def packaged(build: Path) -> str:
    """The install rules of the configured build: every file and folder the packages take."""
    return (build / "cmake_install.cmake").read_text()


@pytest.mark.parametrize("files, refused", [
    pytest.param({"out/olm_test/boot-linked.bin": b"boot", "WKZD58301/": None, "bin/helper.dll": b"MZ"}, True,
                 id="no engine"),
    pytest.param({**GOOD_GAME}, False, id="the twin, bin/olm_engine.exe"),
    pytest.param({"olm.exe": b"MZ engine", "out/olm_test/boot-linked.bin": b"boot", "WKZD58301/": None}, False,
                 id="the twin, olm.exe"),
])
def test_a_game_folder_without_an_engine_never_becomes_a_release(tmp_path, files, refused):
    game = lay_out(tmp_path / "game", files)
    result = configure(tmp_path / "build", game)
    assert (result.returncode != 0) == refused, result.stderr
    if refused:
        assert "VELMORA_GAME_DIR holds no engine" in result.stderr
        assert f"{game}/bin/olm_engine.exe" in result.stderr and f"{game}/olm.exe" in result.stderr


@pytest.mark.parametrize("engine", ["Bin/olm_engine.exe", "BIN/OLM_ENGINE.EXE", "OLM.EXE", "Olm.exe"])
def test_the_engine_is_found_whatever_the_letter_case_as_on_windows(tmp_path, engine):
    game = lay_out(tmp_path / "game", {engine: b"MZ engine", "out/olm_test/boot-linked.bin": b"boot", "WKZD58301/": None})
    result = configure(tmp_path / "build", game)
    assert result.returncode == 0, result.stderr


# Names the setup or Windows cannot handle, each beside a name that only looks like one.
NAME_CASES = [
    pytest.param({"datos/Música~1.pak": b"x"}, "holds a ~", id="a tilde"),
    pytest.param({"datos/Música-1.pak": b"x"}, None, id="the twin, a dash"),
    pytest.param({"Music.pak": b"x", "music.pak": b"y"}, "differ only in letter case", id="two names in two cases"),
    pytest.param({"Music.pak": b"x", "musica.pak": b"y"}, None, id="the twin, two names"),
    # Windows' file system folds every letter that has a capital, not only ASCII's.
    pytest.param({"Ñandú.dat": b"x", "ñandú.dat": b"y"}, "differ only in letter case", id="Ñ and ñ"),
    pytest.param({"Ñandú.dat": b"x", "ñandu.dat": b"y"}, None, id="the twin, ú and u"),
    pytest.param({"MÚSICA/a.ogg": b"x", "música/b.ogg": b"y"}, "differ only in letter case", id="Ú and ú in folders"),
    pytest.param({"ПЕСНЯ.ogg": b"x", "песня.ogg": b"y"}, "differ only in letter case", id="Cyrillic"),
    pytest.param({"ПЕСНЯ.ogg": b"x", "песни.ogg": b"y"}, None, id="the twin, two Cyrillic names"),
    pytest.param({"ΛΥΡΑ.ogg": b"x", "λυρα.ogg": b"y"}, "differ only in letter case", id="Greek"),
    pytest.param({"×.dat": b"x", "÷.dat": b"y"}, None, id="the twin, × and ÷ are no letters"),
    pytest.param({"aux.cfg": b"x"}, "name of a Windows device (AUX)", id="aux.cfg"),
    pytest.param({"datos/con": b"x"}, "name of a Windows device (CON)", id="con in a folder"),
    pytest.param({"nul.txt": b"x"}, "name of a Windows device (NUL)", id="nul.txt"),
    pytest.param({"com1.dat": b"x"}, "name of a Windows device (COM1)", id="com1.dat"),
    pytest.param({"LPT9/x.dat": b"x"}, "name of a Windows device (LPT9)", id="a folder LPT9"),
    pytest.param({"conf.txt": b"x", "com0.dat": b"x", "console.log": b"x", "lpt.dat": b"x"}, None,
                 id="the twin, names that only look like devices"),
    pytest.param({"notas.": b"x"}, "ends in a dot or a space", id="a trailing dot"),
    pytest.param({"notas /a.txt": b"x"}, "ends in a dot or a space", id="a folder with a trailing space"),
    pytest.param({"notas..txt": b"x", ".oculto": b"x"}, None, id="the twin, dots inside"),
    pytest.param({"que?.txt": b"x"}, "character Windows refuses", id="a question mark"),
    pytest.param({"a:b.txt": b"x"}, "character Windows refuses", id="a colon"),
    pytest.param({'di"me.txt': b"x"}, "character Windows refuses", id="a quotation mark"),
    pytest.param({"tab\x01.txt": b"x"}, "control character", id="a control character"),
    # On the studio's Linux disk a backslash is a letter; on Windows it divides the path, and the
    # file would meet a folder of that name.
    pytest.param({"datos\\a.dat": b"x", "datos/b.dat": b"y"}, "holds a backslash", id="a backslash"),
    pytest.param({"d/" + "x" * 159: b"x"}, "characters long", id="a path of 161 characters"),
    pytest.param({"d/" + "x" * 158: b"x"}, None, id="the twin, 160 characters"),
    # Counted as Windows counts them: 160 characters of two bytes each are 160, not 320.
    pytest.param({"d/" + "ñ" * 78 + "/" + "ñ" * 79: b"x"}, None, id="160 characters with accents"),
    pytest.param({"d/" + "ñ" * 78 + "/" + "ñ" * 80: b"x"}, "161 characters long", id="161 characters with accents"),
]


@pytest.mark.parametrize("kind, words", [("file", "a symbolic link to a file"),
                                         ("folder", "a symbolic link to a folder"), ("copy", None)])
def test_a_link_in_the_game_folder_stops_the_configure_naming_it(tmp_path, kind, words):
    outside = lay_out(tmp_path / "fuera", {"clave.dat": b"secreto", "datos/nivel.dat": b"nivel"})
    game = lay_out(tmp_path / "game", dict(GOOD_GAME))
    (game / "datos").mkdir(exist_ok=True)
    if kind == "file":
        (game / "datos" / "clave.dat").symlink_to(outside / "clave.dat")
    elif kind == "folder":
        (game / "niveles").symlink_to(outside / "datos", target_is_directory=True)
    else:  # the twin: the file copied in
        (game / "datos" / "clave.dat").write_bytes(b"secreto")
    result = configure(tmp_path / "build", game)
    if words is None:
        assert result.returncode == 0, result.stderr
        return
    assert result.returncode != 0
    assert words in result.stderr and str(outside) in result.stderr, result.stderr
    assert "Copy what the game needs into the game folder" in result.stderr


@pytest.mark.parametrize("files, words", NAME_CASES)
def test_names_windows_or_the_setup_cannot_handle_stop_the_configure_naming_the_file(tmp_path, files, words):
    game = lay_out(tmp_path / "game", {**GOOD_GAME, **files})
    result = configure(tmp_path / "build", game)
    if words is None:
        assert result.returncode == 0, result.stderr
    else:
        assert result.returncode != 0
        assert words in result.stderr, result.stderr
        assert "cannot be installed on Windows" in result.stderr or "differ only" in result.stderr
        assert str(game) in result.stderr


def test_python_bytecode_below_the_top_is_named_one_by_one(tmp_path):
    bytecode = {"lib/motor.pyc": b"\0", "lib/__pycache__/motor.cpython-311.pyc": b"\0", "datos/viejo.pyc": b"\0"}
    game = lay_out(tmp_path / "game", {**GOOD_GAME, "lib/motor.py": b"# the source", **bytecode})
    result = configure(tmp_path / "build", game)
    assert result.returncode == 0, result.stderr
    for name in ("lib/motor.pyc", "lib/__pycache__", "datos/viejo.pyc"):
        assert f"VELMORA_GAME_DIR: {name} is not packaged" in result.stderr, name
    assert "motor.cpython-311.pyc is not packaged" not in result.stderr, "the folder is named once"
    assert "lib/motor.py is not packaged" not in result.stderr


@pytest.mark.parametrize("version, refused, words", [
    ("1.2", True, "MAJOR.MINOR.PATCH"),
    ("2024.12.1-beta", True, "No letters or labels"),
    ("1.2.3.4.5", True, "MAJOR.MINOR.PATCH"),
    ("v1.2.3", True, "for example 2.1.0"),
    ("01.2.3", True, "starts with a zero"),
    ("1.02.3", True, "starts with a zero"),
    ("2.1.0.007", True, "starts with a zero"),
    ("70000.0.0", True, "at most 65535"),
    ("2.1.0.70000", True, "at most 65535"),
    ("2.1.0.65535", False, ""),
    ("1.0.10", False, ""),
    ("", True, "MAJOR.MINOR.PATCH"),
    ("2.3.4", False, ""),
    ("2024.12.1.7", False, ""),
])
def test_the_version_is_checked_when_configuring(tmp_path, version, refused, words):
    result = configure(tmp_path / "build", None, f"-DVELMORA_VERSION={version}")
    assert (result.returncode != 0) == refused, result.stderr
    assert words in result.stderr
    if not refused:
        cache = (tmp_path / "build" / "CMakeCache.txt").read_text()
        assert f"CMAKE_PROJECT_VERSION:STATIC={version}" in cache


@pytest.mark.parametrize("publisher, refused", [('Estudio "Ñandú"', True), ("C:\\x", True), ("Estudio $Ñandú", True),
                                               ("Estudio Ñandú", False)])
def test_the_publisher_is_checked_when_configuring(tmp_path, publisher, refused):
    result = configure(tmp_path / "build", None, f"-DVELMORA_PUBLISHER={publisher}")
    assert (result.returncode != 0) == refused, result.stderr


def test_what_an_installation_leaves_in_a_game_folder_is_left_out_with_a_warning(tmp_path):
    leftovers = {"Desinstalar.exe": b"MZ uninstaller", "Desinstalar.dat": "bin\\olm_engine.exe\r\n".encode("utf-16-le"),
                 "Velmora.exe": b"MZ an older Velmora", "VelmoraAjustes.exe": b"MZ an older window",
                 "olm_launcher.py": b"# an older window",
                 "olm.ini": b"fps_limit=30\r\n", "game_last_run.log": b"the player's last run",
                 "olm_launcher_error.log": b"Traceback", "game_last_run-2.log": b"a run beside"}
    # The player's own files below user\, with names the checks of the game's names would refuse.
    players = {"user/saves/con.sav": b"a save", "user/saves/partida~1.sav": b"a save",
               "user/saves/partida\\2.sav": b"a save", "user/cach\xe9:x": b"a cache"}
    game = lay_out(tmp_path / "game", {**GOOD_GAME, "notas.txt": b"the studio's notes", **leftovers, **players})
    (game / "user" / "enlace").symlink_to(tmp_path, target_is_directory=True)
    result = configure(tmp_path / "build", game)
    assert result.returncode == 0, result.stderr
    rules = packaged(tmp_path / "build")
    assert "VELMORA_GAME_DIR: user is not packaged: it is a folder a game gets" in result.stderr
    assert "VELMORA_GAME_DIR: game_last_run.log is not packaged: it is a file a game gets" in result.stderr
    # The game folder's own settings are the studio's, never the players': said so.
    assert ("VELMORA_GAME_DIR: olm.ini is not packaged: it is the player's settings file. The packages ship the "
            "default settings instead") in result.stderr
    assert f"{game}/user" not in rules
    for name in leftovers:
        assert f"VELMORA_GAME_DIR: {name} is not packaged" in result.stderr, name
        assert f"{game}/{name}" not in rules, name
    # The twin: the game's own files go in.
    assert f"{game}/notas.txt" in rules and f"{game}/bin" in rules
    assert "is not packaged" not in configure(tmp_path / "clean", lay_out(tmp_path / "clean-game", GOOD_GAME)).stderr


@pytest.mark.parametrize("missing", ["out/olm_test/boot-linked.bin", "WKZD58301"])
def test_a_path_the_engines_command_line_names_missing_is_a_warning(tmp_path, missing):
    files = {name: content for name, content in GOOD_GAME.items() if not name.startswith(missing)}
    result = configure(tmp_path / "build", lay_out(tmp_path / "game", files))
    assert result.returncode == 0, result.stderr
    assert f"VELMORA_GAME_DIR has no {missing}, which the engine's command line names" in result.stderr
    twin = configure(tmp_path / "twin", lay_out(tmp_path / "twin-game", GOOD_GAME))
    assert "which the engine's command line names" not in twin.stderr


def test_the_release_preset_asks_for_the_game_its_name_identifier_version_and_publisher(tmp_path):
    game = lay_out(tmp_path / "game", GOOD_GAME)
    given = {"VELMORA_GAME_DIR": str(game), "VELMORA_GAME_NAME": "La Sombra del Ñandú", "VELMORA_VERSION": "2.3.4",
             "VELMORA_PUBLISHER": "Estudio Ñandú", "VELMORA_GAME_ID": "com.estudionandu.sombra"}
    for name in given:
        env = dict(given, **{name: ""})
        result = configure(tmp_path / f"without-{name}", None, preset="release", env=env)
        assert result.returncode != 0 and f"A release needs {name}" in result.stderr, name
    assert "The next version finds the installation by it" in configure(
        tmp_path / "without-id", None, preset="release", env=dict(given, VELMORA_GAME_ID="")).stderr
    result = configure(tmp_path / "complete", None, preset="release", env=given)
    assert result.returncode == 0, result.stderr


def test_a_rebuild_with_another_publisher_or_version_reaches_the_programs_version_information(tmp_path):
    from test_artefact import version_values

    build = tmp_path / "build"
    for publisher, version in (("Estudio Uno", "1.0.0"), ("Estudio Dos", "1.0.0"), ("Estudio Dos", "1.0.1")):
        result = configure(build, None, f"-DVELMORA_PUBLISHER={publisher}", f"-DVELMORA_VERSION={version}")
        assert result.returncode == 0, result.stderr
        subprocess.run(["cmake", "--build", str(build), "--target", "Velmora"], check=True, capture_output=True,
                       timeout=600)
        values = version_values(build / "Velmora.exe")
        assert (values["CompanyName"], values["FileVersion"]) == (publisher, version + ".0")


@pytest.mark.parametrize("name, refused", [
    # Any title; its file form is checked below.
    ("La Sombra del Ñandú", False), ("Tom & Ana: El Regreso", False), ('Juego "2"?', False), ("", True), ("   ", True),
    ("Juego\tdos", True), ("Juego\x7fdos", True),
    # 60 characters as Windows counts them, and 61: accents and Cyrillic letters take two bytes each.
    ("Ñandú y Лиса " + "á" * 40 + " Жжжжжж", False), ("Ñandú y Лиса " + "á" * 40 + " Жжжжжжж", True),
    # Every plane as Windows counts it: a CJK character is one, an emoji (beyond U+FFFF) two.
    ("影" * 60, False), ("影" * 61, True), ("影" * 58 + "🎮", False), ("影" * 59 + "🎮", True),
], ids=lambda value: f"{len(value)} characters" if isinstance(value, str) and len(value) > 50 else None)
def test_the_games_name_is_checked_when_configuring(tmp_path, name, refused):
    result = configure(tmp_path / "build", None, f"-DVELMORA_GAME_NAME={name}")
    assert (result.returncode != 0) == refused, result.stderr
    if refused:
        assert "VELMORA_GAME_NAME" in result.stderr
        if len(name) > 60:
            assert f"is {len(name)} characters long: at most 60" in result.stderr


def cpack_value(build: Path, variable: str) -> str:
    """A CPack setting as CPack reads it back from its configuration."""
    script = build / "read.cmake"
    script.write_text(f'include("{build}/CPackConfig.cmake")\nmessage("${{{variable}}}")\n', encoding="utf-8")
    return subprocess.run(["cmake", "-P", str(script)], capture_output=True, text=True, check=True).stderr.strip()


@pytest.mark.parametrize("name, chosen, folder", [
    ("La Sombra del Ñandú", "", "La Sombra del Ñandú"),
    ("Tom & Ana: El Regreso", "", "Tom & Ana - El Regreso"),
    ('Re:Zero: "Otra" vez / 2 | 3; ¿ya? <sí>*:', "", "Re - Zero - 'Otra' vez - 2 - 3, ¿ya sí"),
    ("Juego $uper \\ 2.", "", "Juego $uper - 2"),
    # A folder kept from an earlier version's name, and names whose file form no folder can have.
    ("Tom & Ana: El Regreso - Edición completa", "Tom & Ana - El Regreso", "Tom & Ana - El Regreso"),
    ("Aux", "", None), ("Aux", "Aux juego", "Aux juego"), ("Auxilio", "", "Auxilio"), ("Com10", "", "Com10"),
    ("???", "", None), ("???", "Juego", "Juego"),
    ("Tom & Ana", "Tom: Ana", None), ("Tom & Ana", " Tom", None), ("Tom & Ana", "Tom.", None), ("Tom & Ana", "NUL.txt", None),
])
def test_the_games_folder_is_the_names_file_form_or_the_studios(tmp_path, name, chosen, folder):
    build = tmp_path / "build"
    result = configure(build, None, f"-DVELMORA_GAME_NAME={name}", f"-DVELMORA_GAME_FOLDER_NAME={chosen}")
    assert (result.returncode != 0) == (folder is None), result.stderr
    if folder is None:
        assert "VELMORA_GAME_FOLDER_NAME" in result.stderr, "the refusal says how to name the folder"
        return
    assert f"Its folder (the setup's and the ZIP's, for every version): {folder}\n" in result.stdout
    assert f"The game's name, as players read it: {name}\n" in result.stdout
    # Read back as written, whatever the title holds: the setup's folder, the ZIP's and the name.
    assert cpack_value(build, "CPACK_VELMORA_ZIP_FOLDER") == cpack_value(build, "CPACK_VELMORA_GAME_FOLDER") == folder
    assert cpack_value(build, "CPACK_PACKAGE_NAME") == name
    # The programs' version information and boxes take the name as written, in a C and a resource string.
    header = (build / "generated" / "velmora_version.h").read_text(encoding="utf-8")
    literal = name.replace("\\", "\\\\")
    assert f'#define VELMORA_GAME_NAME "{literal.replace(chr(34), chr(92) + chr(34))}"' in header
    assert f'#define VELMORA_GAME_NAME_RC "{literal.replace(chr(34), chr(34) * 2)}"' in header


@pytest.mark.parametrize("name, file_name", [
    ("Tom & Ana", "Tom-y-Ana"), ("La Sombra del Ñandú", "La-Sombra-del-Ñandú"), ("¡Olé! (edición 2)", "Olé-edición-2"),
    ("Velmora", "Velmora"),
])
def test_the_packages_file_names_hold_only_letters_digits_dots_and_dashes(tmp_path, name, file_name):
    result = configure(tmp_path / "build", None, f"-DVELMORA_GAME_NAME={name}", "-DVELMORA_VERSION=2.1.0")
    assert result.returncode == 0, result.stderr
    assert f'set(CPACK_PACKAGE_FILE_NAME "{file_name}-2.1.0-win64")' in (tmp_path / "build" / "CPackConfig.cmake").read_text()
    # The olm.ini a player opens in Notepad names the game, as written, and not Velmora's window.
    settings = (tmp_path / "build" / "generated" / "olm.ini").read_text(encoding="utf-8")
    assert settings.startswith(f"# Ajustes de {name}. Velmora.exe lee estas cinco claves")
    assert "La ventana de Velmora" not in settings
    header = (tmp_path / "build" / "generated" / "default_settings_file.h").read_text(encoding="utf-8")
    assert f'"# Ajustes de {name}. Velmora.exe' in header


@pytest.mark.parametrize("name, identifier, chosen, stem", [
    # A game and its demo of one name make packages of two names; an identifier the name holds adds nothing.
    ("La Sombra del Ñandú", "com.estudionandu.sombra", "", "La-Sombra-del-Ñandú"),
    ("La Sombra del Ñandú", "com.estudionandu.sombra.demo", "", "La-Sombra-del-Ñandú-demo"),
    ("Tom & Ana", "com.tomyana.juego", "", "Tom-y-Ana-juego"),
    ("Tom & Ana", "com.tomyana.juego", "Tom-y-Ana-Ñ.2", "Tom-y-Ana-Ñ.2"),
    ("Velmora", "", "", "Velmora"),
])
def test_two_identifiers_of_one_name_never_make_packages_of_one_file_name(tmp_path, name, identifier, chosen, stem):
    result = configure(tmp_path / "build", None, f"-DVELMORA_GAME_NAME={name}", f"-DVELMORA_GAME_ID={identifier}",
                       f"-DVELMORA_PACKAGE_NAME={chosen}", "-DVELMORA_VERSION=2.1.0")
    assert result.returncode == 0, result.stderr
    assert f'set(CPACK_PACKAGE_FILE_NAME "{stem}-2.1.0-win64")' in (tmp_path / "build" / "CPackConfig.cmake").read_text()


@pytest.mark.parametrize("chosen, refused", [("Sombra demo", True), ("-Sombra", True), ("Sombra/demo", True),
                                             ("Sombra-demo", False)])
def test_a_package_name_of_signs_no_download_keeps_is_refused(tmp_path, chosen, refused):
    result = configure(tmp_path / "build", None, f"-DVELMORA_PACKAGE_NAME={chosen}")
    assert (result.returncode != 0) == refused, result.stderr
    if refused:
        assert "VELMORA_PACKAGE_NAME" in result.stderr and "letters, digits, dots and dashes" in result.stderr


# A studio's machine's own files, as each is written and as the warning names it.
MACHINE_FILES = {".git/config": ".git", ".svn/entries": ".svn", ".DS_Store": ".DS_Store", "Thumbs.db": "Thumbs.db",
                 "desktop.ini": "desktop.ini", "datos/.DS_Store": "datos/.DS_Store", "datos/thumbs.db": "datos/thumbs.db",
                 "datos/Desktop.ini": "datos/Desktop.ini", "lib/.git/HEAD": "lib/.git"}


def test_a_studios_machine_files_are_left_out_with_a_warning_each(tmp_path):
    game = lay_out(tmp_path / "game", {**GOOD_GAME, **{name: b"x" for name in MACHINE_FILES},
                                       "datos/nivel.dat": b"level", "lib/motor.py": b"#", "gitignore.txt": b"x"})
    result = configure(tmp_path / "build", game)
    assert result.returncode == 0, result.stderr
    for named in MACHINE_FILES.values():
        assert f"VELMORA_GAME_DIR: {named} is not packaged" in result.stderr, named
    subprocess.run(["cmake", "--build", str(tmp_path / "build"), "--target", "package"], check=True,
                   capture_output=True, timeout=600)
    [archive] = (tmp_path / "build" / "package").glob("*.zip")
    with zipfile.ZipFile(archive) as package:
        names = [n.split("/", 1)[1] for n in package.namelist()]
    for named in MACHINE_FILES.values():
        assert not [n for n in names if n.lower().startswith(named.lower())], named
    # The twins: the game's own files beside them, one of a name that only looks like theirs.
    assert {"datos/nivel.dat", "lib/motor.py", "gitignore.txt"} <= set(names)
    assert "gitignore.txt is not packaged" not in result.stderr


def bmp(width: int, height: int, bits: int = 24, compression: int = 0) -> bytes:
    """A BMP file's headers and blank pixels."""
    stride = (width * bits // 8 + 3) // 4 * 4
    pixels = bytes(stride * height)
    return (b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835, 0, 0) +
            pixels)


@pytest.mark.parametrize("wizard, header, words", [
    (bmp(164, 314), bmp(150, 57), None),
    (bmp(164, 314), None, "The setup's pictures go together"),
    (bmp(160, 314), bmp(150, 57), "it is 160 x 314 pixels"),
    (bmp(164, 314), bmp(150, 57, 32), "it is a 32-bit BMP"),
    (bmp(164, 314), bmp(150, 57, compression=1), "(compression 1)"),
    (b"\x89PNG\r\n\x1a\n" + bytes(64), bmp(150, 57), "it is not a BMP file"),
], ids=["both, of the right size", "the side one alone", "a wrong size", "32 bits", "compressed", "a PNG"])
def test_a_studios_own_setup_pictures_are_checked_when_configuring(tmp_path, wizard, header, words):
    options = []
    for name, content in (("VELMORA_SETUP_WIZARD_IMAGE", wizard), ("VELMORA_SETUP_HEADER_IMAGE", header)):
        if content is not None:
            (tmp_path / f"{name}.bmp").write_bytes(content)
            options.append(f"-D{name}={tmp_path / f'{name}.bmp'}")
    result = configure(tmp_path / "build", None, *options)
    assert (result.returncode != 0) == (words is not None), result.stderr
    if words:
        assert words in result.stderr
    else:
        assert f'set(CPACK_VELMORA_WIZARD_IMAGE "{tmp_path / "VELMORA_SETUP_WIZARD_IMAGE.bmp"}")' in (
            tmp_path / "build" / "CPackConfig.cmake").read_text()


def test_every_package_lists_its_files_for_the_checksum_tools_and_the_player_files_are_not_in_it(tmp_path):
    files = {**GOOD_GAME, "bin/motor sonido.dll": b"MZ sonido", "datos/mazmorra ñ/sala ü.dat": b"level",
             "datos/vacío/.keep": b"", "olm.ini": b"fps_limit=30\r\n", "user/save.dat": b"a save",
             "game_last_run.log": b"a run"}
    game = lay_out(tmp_path / "game", files)
    assert configure(tmp_path / "build", game).returncode == 0
    subprocess.run(["cmake", "--build", str(tmp_path / "build"), "--target", "package"], check=True,
                   capture_output=True, timeout=600)
    [archive] = (tmp_path / "build" / "package").glob("*.zip")
    with zipfile.ZipFile(archive) as package:
        package.extractall(tmp_path / "unpacked")
    [folder] = (tmp_path / "unpacked").iterdir()
    # The checksum tool itself reads it, every line.
    checked = subprocess.run(["sha256sum", "--strict", "-c", "olm_files.sha256"], cwd=folder, capture_output=True,
                             text=True, timeout=60)
    assert checked.returncode == 0, checked.stdout + checked.stderr
    listed = re.findall(r"^[0-9a-f]{64}  (.*)$", (folder / "olm_files.sha256").read_text(encoding="utf-8"), re.M)
    packed = sorted(str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file() and p.name != "olm_files.sha256")
    assert sorted(listed) == packed
    assert {"bin/motor sonido.dll", "datos/mazmorra ñ/sala ü.dat", "datos/vacío/.keep", "Velmora.exe"} <= set(listed)
    assert not [name for name in listed if name in ("olm.ini", "game_last_run.log") or name.startswith("user/")]
    # The setup carries the same list.
    staged = next((tmp_path / "build" / "package" / "_CPack_Packages" / "win64" / "External").glob("*/olm_files.sha256"))
    assert staged.read_bytes() == (folder / "olm_files.sha256").read_bytes()

    # A packed file the list does not name stops the packaging; the twin, the folder as listed, passes.
    check = ["cmake", f"-DTOP={folder}", "-P", str(ROOT / "packaging" / "check-file-list.cmake")]
    assert subprocess.run(check, capture_output=True, timeout=60).returncode == 0
    (folder / "datos" / "extra.dat").write_bytes(b"not listed")
    refused = subprocess.run(check, capture_output=True, text=True, timeout=60)
    assert refused.returncode != 0
    assert "datos/extra.dat is packed but not in olm_files.sha256" in " ".join(refused.stderr.split())


@pytest.mark.parametrize("url, refused", [
    ("https://estudionandu.example/soporte?juego=sombra&v=2", False),
    ("mailto:soporte@estudionandu.example", False),
    ("mailto:soporte@estudionandu.example?subject=Sombra", False),
    ("ftp://estudionandu.example/soporte", True),
    ("javascript:alert(1)", True),
    # The scheme at the start, not anywhere: an address that only holds one further on is refused.
    ("javascript:alert(1)//https://estudionandu.example/", True),
    ("https://estudionandu.example/$INSTDIR", True),
    ('https://estudionandu.example/"x', True),
    ("https://estudionandu.example/con espacio", True),
    ("estudionandu.example/soporte", True),
])
def test_the_support_address_is_checked_when_configuring(tmp_path, url, refused):
    result = configure(tmp_path / "build", None, f"-DVELMORA_SUPPORT_URL={url}")
    assert (result.returncode != 0) == refused, result.stderr
    if refused:
        assert "VELMORA_SUPPORT_URL" in result.stderr and "mailto:" in result.stderr
    else:
        assert f'set(CPACK_VELMORA_SUPPORT_URL "{url}")' in (tmp_path / "build" / "CPackConfig.cmake").read_text()


@pytest.mark.parametrize("patterns, refused", [
    ("user/logs/*.log;engine.txt", False),
    ("user\\logs\\*.log", False),
    ("../logs/*.log", True),
    ("/var/log/*.log", True),
    ("C:/Windows/*.log", True),
    ("user/*/motor.log", True),
    ("user/logs/", True),
    ('user/"x".log', True),
    ("user/logs./x.log", True),
])
def test_the_files_every_report_carries_are_checked_when_configuring(tmp_path, patterns, refused):
    result = configure(tmp_path / "build", None, f"-DVELMORA_REPORT_FILES={patterns}")
    assert (result.returncode != 0) == refused, result.stderr
    if refused:
        assert "VELMORA_REPORT_FILES" in result.stderr and "user/logs/*.log" in result.stderr
    else:
        header = (tmp_path / "build" / "generated" / "velmora_version.h").read_text(encoding="utf-8")
        assert f'#define VELMORA_REPORT_FILES "{patterns.replace(chr(92), "/")}"' in header


PROBES = Path(os.environ.get("VELMORA_WINDOWS_BUILD", ROOT / "build" / "windows")) / "tests" / "probes"


@pytest.mark.parametrize("engine, beside, warned", [
    ("physx_engine.exe", {}, "It comes with NVIDIA PhysX System Software: ship its installer as a prerequisite"),
    ("physx_engine.exe", {"bin/PhysXLoader.dll": "PhysXLoader.dll"}, None),  # the twin: the game ships it
    ("vcruntime_engine.exe", {}, "It comes with Microsoft Visual C++ 2015-2022 Redistributable (x64): ship "
                                 "Microsoft's installer as a prerequisite"),
    ("noop_engine.exe", {}, None),  # Windows' own DLLs only
], ids=["PhysX missing", "PhysX shipped", "the Visual C++ runtime", "Windows' DLLs only"])
def test_a_dll_the_players_windows_may_lack_is_named_when_configuring(tmp_path, engine, beside, warned):
    game = lay_out(tmp_path / "juego", {name: content for name, content in GOOD_GAME.items()
                                        if name != "bin/olm_engine.exe"})
    (game / "bin").mkdir(exist_ok=True)
    (game / "bin" / "olm_engine.exe").write_bytes((PROBES / engine).read_bytes())
    for name, source in beside.items():
        (game / name).write_bytes((PROBES / source).read_bytes())
    result = configure(tmp_path / "build", game)
    assert result.returncode == 0, result.stderr
    if warned is None:
        assert "neither in the game folder nor part of every Windows" not in result.stderr, result.stderr
    else:
        dll = {"physx_engine.exe": "PhysXLoader.dll", "vcruntime_engine.exe": "VCRUNTIME140.dll"}[engine]
        assert (f"bin/olm_engine.exe imports {dll}, which is neither in the game folder nor part of every "
                f"Windows 10 and 11") in result.stderr
        assert warned in result.stderr


def prerequisite(folder: Path, kind: str) -> str:
    """One entry of VELMORA_PREREQUISITES, laid out in `folder` as a studio has it."""
    folder.mkdir(parents=True, exist_ok=True)
    stand_in = (PROBES / "vc_redist" / "vc_redist.x64.exe").read_bytes()
    form = "name=OpenAL\ninstaller=oalinst.exe\nsilent=/s\ncheck=dll OpenAL32.dll\ndlls=OpenAL32.dll\n"
    if kind in ("visual c++", "no version", "x86"):
        name = {"visual c++": "vc_redist.x64.exe", "no version": "vc_redist.x64.exe", "x86": "vc_redist.x86.exe"}[kind]
        (folder / name).write_bytes((PROBES / "probe.exe").read_bytes() if kind == "no version" else stand_in)
        return str(folder / name)
    if kind in ("directx", "no dxsetup"):
        (folder / "DirectX").mkdir()
        (folder / "DirectX" / ("DXSETUP.exe" if kind == "directx" else "setup.exe")).write_bytes(b"MZ")
        (folder / "DirectX" / "Jun2010_d3dx9_43_x64.cab").write_bytes(b"MSCF")
        return str(folder / "DirectX")
    (folder / "oalinst.exe").write_bytes(b"MZ")
    form = {"form": form, "form without a check": form.replace("check=dll OpenAL32.dll\n", ""),
            "form with a folder": form.replace("installer=oalinst.exe", "installer=../oalinst.exe"),
            "form with another check": form.replace("check=dll OpenAL32.dll", "check=file C:\\OpenAL32.dll"),
            "form with a registry check": form.replace("check=dll OpenAL32.dll",
                                                       "check=registry HKLM\\SOFTWARE\\OpenAL\\Installed"),
            "form with an unknown setting": form + "run=always\n",
            "form without a name": form.replace("name=OpenAL\n", "")}[kind]
    (folder / "openal.prerequisite").write_text(form, encoding="utf-8")
    return str(folder / "openal.prerequisite")


@pytest.mark.parametrize("kind, refused", [
    ("visual c++", None),
    ("no version", "not Microsoft's Visual C++ installer"),
    ("x86", "only vc_redist.x64.exe is known"),
    ("directx", None),
    ("no dxsetup", "a folder without DXSETUP.exe"),
    ("form", None),
    ("form with a registry check", None),
    ("form without a check", "no check=: the setup could not tell whether a player needs it"),
    ("form with a folder", "installer= must name a file beside it"),
    ("form with another check", 'is neither "dll <name>.dll" nor "registry HKLM\\<key>\\<value>"'),
    ("form with an unknown setting", "run= is not a setting of the form"),
    ("form without a name", "no name=, which the player reads"),
])
def test_each_prerequisite_is_checked_when_configuring(tmp_path, kind, refused):
    entry = prerequisite(tmp_path / "prerequisites", kind)
    result = configure(tmp_path / "build", lay_out(tmp_path / "juego", GOOD_GAME), f"-DVELMORA_PREREQUISITES={entry}")
    if refused:
        assert result.returncode != 0
        assert f"VELMORA_PREREQUISITES: {entry}: " in result.stderr and refused in result.stderr, result.stderr
        return
    assert result.returncode == 0, result.stderr
    assert "Prerequisite: " in result.stdout and "which the setup runs where" in result.stdout
    listed = (tmp_path / "build" / "generated" / "prerequisites.txt").read_text(encoding="utf-8")
    assert re.search(r"^installer=(vc_redist\.x64\.exe|DirectX\\DXSETUP\.exe|oalinst\.exe)$", listed, re.M), listed
    assert "prerequisites" in packaged(tmp_path / "build")


def test_a_dll_a_prerequisite_brings_is_said_without_a_warning(tmp_path):
    game = lay_out(tmp_path / "juego", {name: content for name, content in GOOD_GAME.items()
                                        if name != "bin/olm_engine.exe"})
    (game / "bin").mkdir(exist_ok=True)
    (game / "bin" / "olm_engine.exe").write_bytes((PROBES / "vcruntime_engine.exe").read_bytes())
    entry = prerequisite(tmp_path / "prerequisites", "visual c++")
    result = configure(tmp_path / "build", game, f"-DVELMORA_PREREQUISITES={entry}")
    assert result.returncode == 0, result.stderr
    assert "neither in the game folder nor part of every Windows" not in result.stderr, result.stderr
    assert "imports VCRUNTIME140.dll, which the setup installs where the player's Windows lacks it" in result.stdout
    # A game folder's own prerequisites folder would be mixed with the release's.
    (game / "prerequisites").mkdir()
    refused = configure(tmp_path / "build-2", game, f"-DVELMORA_PREREQUISITES={entry}")
    assert refused.returncode != 0 and "VELMORA_GAME_DIR has a prerequisites of its own" in refused.stderr
