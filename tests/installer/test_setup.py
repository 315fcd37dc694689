"""The setup program under Wine, in a prefix of its own: a silent per-user install with the
sample game packaged, the installed program running it, an upgrade and an uninstall that
keep the player's files, the record of installed files, a folder with spaces and non-ASCII
characters, and files in use."""

import contextlib
import hashlib
import itertools
import os
import pwd
import re
import shutil
import struct
import subprocess
import time
import zipfile
from pathlib import Path

import pytest

from setup_builds import GAME_BUILD_DIR, RETIRED_FILES, RUN_TIME_FILES
from wine_session import WINE_COULD_NOT_START, HarnessError, wait_for_probe_records, windows_path

ROOT = Path(__file__).resolve().parents[2]
UNINSTALLS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall"
UNINSTALL_KEY = UNINSTALLS + r"\Velmora"
# The program's files; the uninstaller, last, is the setup's own.
PROGRAM_FILES = ["Velmora.exe", "VelmoraAjustes.exe", "olm_launcher.py", "olm_launcher.pyw", "olm_settings.py",
                 "olm_window.py", "olm_window_model.py", "olm_window_words.py", "olm_qt.py", "olm_single_instance.py",
                 "olm_run_log.py", "olm_game_start.py", "olm_no_qt.py", "olm_crash_report.py",
                 "olm_file_list.py", "olm_support_report.py", "olm_folder_lock.py", "olm_running_game.py",
                 "olm_check_run.py", "olm_report_privacy.py", "olm_prerequisite.py", "olm_rules.py", "olm_rules.dll",
                 "olm_files.sha256",
                 "Desinstalar.exe"]
GAME_FILES = ["bin/olm_engine.exe", "out/olm_test/boot-linked.bin"]
GAME_FOLDERS = ["bin", "out/olm_test", "out", "WKZD58301"]
PLAYER_SETTINGS = b"# mis ajustes\r\nfps_limit=30\r\nanisotropy=16\r\n"
WAIT_SECONDS = 30

_folders = itertools.count()


def user_folder(session) -> Path:
    return session.prefix / "drive_c" / "users" / pwd.getpwuid(os.getuid()).pw_name


def default_folder(session) -> Path:
    return user_folder(session) / "AppData" / "Local" / "Programs" / "Velmora"


def shortcut(session, name: str = "Velmora") -> Path:
    return user_folder(session) / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / \
        f"{name}.lnk"


SHORTCUTS = ["Velmora", "Velmora - Jugar"]


def _utf16z(data: bytes, start: int) -> str:
    end = start
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[start:end].decode("utf-16-le")


def read_shortcut(path: Path) -> dict:
    """The target, arguments and working folder of a shell link (.lnk) file."""
    data = path.read_bytes()
    assert struct.unpack_from("<I", data, 0)[0] == 0x4C, "not a shell link"
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = None
    if flags & 0x2:  # HasLinkInfo, with the target's local path
        info_size, header_size, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, offset)
        if info_flags & 0x1:
            if header_size >= 0x24:
                target = _utf16z(data, offset + struct.unpack_from("<I", data, offset + 0x1C)[0])
            else:
                start = offset + base_offset
                target = data[start:data.index(b"\0", start)].decode("latin-1")
        offset += info_size
    strings = {}
    for bit, name in ((0x4, "name"), (0x8, "relative_path"), (0x10, "working_folder"), (0x20, "arguments"),
                      (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, offset)[0]
            width = 2 if flags & 0x80 else 1  # IsUnicode
            text = data[offset + 2:offset + 2 + width * count]
            # Wine counts the terminating NUL too; Windows does not.
            strings[name] = text.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            offset += 2 + width * count
    return {"target": target, "arguments": strings.get("arguments", ""),
            "working_folder": strings.get("working_folder")}


def new_folder(session, name="Velmora") -> Path:
    """A folder for a first installation. An upgrade goes only into the folder of the installation
    before, so the earlier tests' installations in this prefix are forgotten first."""
    forget_installations(session)
    return session.work / f"setup{next(_folders)}" / name


def run_setup(session, setup, folder: Path | None = None) -> int:
    """A silent install, into `folder` when given (/D= takes the rest of the line, spaces too)."""
    arguments = "/S" + (f" /D={windows_path(folder)}" if folder else "")
    return session.run(setup, arguments, trace=False).exit_code


def uninstall(session, folder: Path) -> None:
    """The entry's quiet uninstall. The uninstaller hands over to a copy of itself and returns
    at once, so this waits until that copy has removed the uninstaller, its last file, and then
    a moment for the folder, which goes right after it when it is empty."""
    result = session.run(folder / "Desinstalar.exe", "/S", trace=False)
    assert result.exit_code == 0
    deadline = time.monotonic() + WAIT_SECONDS
    while (folder / "Desinstalar.exe").exists():
        if time.monotonic() > deadline:
            raise HarnessError(f"the uninstaller did not finish within {WAIT_SECONDS} s")
        time.sleep(0.2)
    settle = time.monotonic() + 2
    while _empty(folder) and time.monotonic() < settle:
        time.sleep(0.05)


def _empty(folder: Path) -> bool:
    try:
        return not any(folder.iterdir())
    except FileNotFoundError:
        return False


def wine_reg(session, *arguments: str) -> subprocess.CompletedProcess:
    """`wine reg` with these arguments, once more where Wine could not make the process at all (a
    busy machine: see wine_session.WINE_COULD_NOT_START), so that a failed start never passes for
    the registry's answer."""
    for attempt in range(3):
        result = subprocess.run(["wine", "reg", *arguments], env=session.env, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors="replace", timeout=60)
        if WINE_COULD_NOT_START not in result.stderr:
            return result
    raise HarnessError(f"wine could not start 'reg {' '.join(arguments)}': {result.stderr[-500:]}")


def uninstall_entry(session, game_id: str = "Velmora") -> dict:
    """The values of a game's uninstall entry; empty when there is none. Read through `reg export`,
    whose UTF-16 file keeps every character of a value."""
    exported = session.work / "entry.reg"
    exported.unlink(missing_ok=True)
    wine_reg(session, "export", UNINSTALLS + "\\" + game_id, windows_path(exported), "/y")
    if not exported.exists():
        return {}
    values = {}
    for line in exported.read_text(encoding="utf-16").splitlines():
        name, separator, value = line.partition("=")
        if not separator or not name.startswith('"'):
            continue
        name = name[1:-1]
        if value.startswith("dword:"):
            values[name] = int(value[len("dword:"):], 16)
        else:
            values[name] = value[1:-1].replace('\\"', '"').replace("\\\\", "\\")
    return values


def snapshot(folder: Path) -> dict:
    return {str(p.relative_to(folder)): hashlib.sha256(p.read_bytes()).hexdigest()
            for p in sorted(folder.rglob("*")) if p.is_file()}


def staged(name: str) -> bytes:
    """A file as the setup carries it."""
    staging = ROOT / "build" / "windows-sample-game" / "package" / "_CPack_Packages" / "win64" / "External"
    [folder] = [p for p in staging.iterdir() if p.is_dir() and p.name.startswith("Velmora-")]
    return (folder / name).read_bytes()


def forget_installations(session, game_id: str = "Velmora", name: str = "Velmora") -> None:
    """No uninstall entry and no shortcuts of the game's name: the next setup is a first installation,
    into the default folder, and its shortcuts take the game's name."""
    key = UNINSTALLS + "\\" + game_id
    wine_reg(session, "delete", key, "/f")
    # Checked: an entry left behind would make the next setup an upgrade of another folder.
    if wine_reg(session, "query", key).returncode == 0:
        raise HarnessError(f"the uninstall entry {key} is still there after its deletion")
    for link in shortcut(session, name).parent.glob("*.lnk"):
        if re.fullmatch(re.escape(name) + r"( \(\d+\))?( - Jugar)?\.lnk", link.name):
            link.unlink()


def test_a_silent_install_lays_out_the_program_the_game_the_shortcut_and_the_entry(installer_wine, setup_program):
    # Other tests of this prefix installed elsewhere before, and an upgrade would go there.
    forget_installations(installer_wine)
    started = time.monotonic()
    assert run_setup(installer_wine, setup_program) == 0
    took = time.monotonic() - started
    folder = default_folder(installer_wine)
    for name in PROGRAM_FILES + GAME_FILES:
        assert (folder / name).is_file(), name
    for name in PROGRAM_FILES[:-1] + GAME_FILES:
        assert (folder / name).read_bytes() == staged(name), name
    assert (folder / "WKZD58301").is_dir()
    assert (folder / "olm.ini").read_bytes() == staged("olm.ini")
    assert not (folder / "game_last_run.log").exists() and not (folder / "user").exists()

    where = "C:\\users\\" + pwd.getpwuid(os.getuid()).pw_name + "\\AppData\\Local\\Programs\\Velmora"
    # The window, and the game itself for a player without Python.
    assert {name: read_shortcut(shortcut(installer_wine, name)) for name in SHORTCUTS} == {
        "Velmora": {"target": where + "\\Velmora.exe", "arguments": "", "working_folder": where},
        "Velmora - Jugar": {"target": where + "\\Velmora.exe", "arguments": "--play", "working_folder": where},
    }
    program_bytes = sum(len(staged(name)) for name in PROGRAM_FILES[:-1] + GAME_FILES)
    assert uninstall_entry(installer_wine) == {
        "DisplayName": "Velmora",
        "DisplayVersion": setup_program.name.split("-")[1],
        "DisplayIcon": where + "\\Velmora.exe,0",
        "Publisher": "Velmora",
        "InstallLocation": where,
        "UninstallString": f'"{where}\\Desinstalar.exe"',
        "QuietUninstallString": f'"{where}\\Desinstalar.exe" /S',
        "EstimatedSize": (program_bytes + 1023) // 1024,
        "NoModify": 1,
        "NoRepair": 1,
        "ShortcutName": "Velmora",
    }
    print(f"silent install: {took:.2f} s; setup: {setup_program.stat().st_size} bytes")


def test_the_installed_program_plays_the_packaged_game(installer_wine, setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    result = installer_wine.run(folder / "Velmora.exe", "--play", trace=False)
    assert result.exit_code == 0
    log = (folder / "game_last_run.log").read_text(encoding="utf-8")
    engine = f"{windows_path(folder)}\\bin\\olm_engine.exe"
    assert f'olm_engine: command line: "{engine}" "{windows_path(folder)}\\out\\olm_test\\boot-linked.bin" --app0' in log
    assert f"olm_engine: current folder: {windows_path(folder)}" in log
    assert "olm_engine: KEST_FPS_LIMIT=60" in log


def lay_out_player_files(folder: Path) -> dict:
    (folder / "olm.ini").write_bytes(PLAYER_SETTINGS)
    (folder / "game_last_run.log").write_bytes(b"olm_engine: last run\r\n")
    (folder / "user" / "shaders").mkdir(parents=True)
    (folder / "user" / "shaders" / "cache.bin").write_bytes(bytes(range(256)) * 64)
    (folder / "user" / "save1.dat").write_bytes(b"partida guardada")
    return {name: (folder / name).read_bytes()
            for name in ("olm.ini", "game_last_run.log", "user/shaders/cache.bin", "user/save1.dat")}


def test_an_upgrade_replaces_the_program_and_keeps_the_players_files(installer_wine, setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    player_files = lay_out_player_files(folder)
    (folder / "olm_launcher.py").write_bytes(b"# an older launcher\n")
    (folder / "bin" / "olm_engine.exe").write_bytes(b"an older engine")

    assert run_setup(installer_wine, setup_program, folder) == 0
    for name, content in player_files.items():
        assert (folder / name).read_bytes() == content, name
    assert (folder / "olm_launcher.py").read_bytes() == staged("olm_launcher.py")
    assert (folder / "bin" / "olm_engine.exe").read_bytes() == staged("bin/olm_engine.exe")


# The uninstall entry is the player's registry to edit: a shortcut name read back from it that
# holds a part of a path reaches nothing outside the Start menu's folder. The twin, the game's own
# name there, has its shortcuts removed.
@pytest.mark.parametrize("name", ["..\\..\\Fuera", "Velmora"], ids=["a path out", "the twin, the game's name"])
def test_a_shortcut_name_from_the_entry_never_reaches_outside_the_start_menu(installer_wine, setup_program, name):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    subprocess.run(["wine", "reg", "add", UNINSTALL_KEY, "/v", "ShortcutName", "/t", "REG_SZ", "/d", name, "/f"],
                   env=installer_wine.env, stdin=subprocess.DEVNULL, capture_output=True, check=True, timeout=60)
    reached = [Path(os.path.normpath(shortcut(installer_wine, name.replace("\\", "/") + suffix)))
               for suffix in ("", " - Jugar")]
    for path in reached:
        path.parent.mkdir(parents=True, exist_ok=True)
        if not path.exists():
            path.write_bytes(b"another program's")
    uninstall(installer_wine, folder)
    for path in reached:
        assert path.exists() == (name != "Velmora"), path


# Another game's play shortcut alone takes the name: this game's go under "Velmora (2)", and the
# other's is never overwritten. The twin, a free name, is the first test's.
def test_a_name_whose_play_shortcut_is_another_games_is_taken(installer_wine, setup_program):
    folder = new_folder(installer_wine)
    theirs = shortcut(installer_wine, "Velmora - Jugar")
    theirs.parent.mkdir(parents=True, exist_ok=True)
    theirs.write_bytes(b"another game's shortcut")
    try:
        assert run_setup(installer_wine, setup_program, folder) == 0
        assert theirs.read_bytes() == b"another game's shortcut"
        assert not shortcut(installer_wine).exists()
        for name in ("Velmora (2)", "Velmora (2) - Jugar"):
            assert read_shortcut(shortcut(installer_wine, name))["target"] == windows_path(folder) + "\\Velmora.exe"
    finally:
        theirs.unlink()
        uninstall(installer_wine, folder)


# A folder that holds nothing but another game's record is that game's, whether its record names
# the game or, written by an earlier setup, does not: a silent setup into it changes nothing and
# ends with 3. The twin, an empty folder, is every other install here.
@pytest.mark.parametrize("identity", [":id=com.otro.juego\r\n:name=Otro juego\r\n", ""],
                         ids=["a record that names its game", "an earlier setup's record"])
def test_a_folder_holding_only_another_games_record_is_another_games(installer_wine, setup_program, identity):
    folder = new_folder(installer_wine)
    folder.mkdir(parents=True)
    record = (identity + "bin\\\r\n").encode("utf-16-le")
    (folder / "Desinstalar.dat").write_bytes(record)
    assert run_setup(installer_wine, setup_program, folder) == 3
    assert sorted(p.name for p in folder.iterdir()) == ["Desinstalar.dat"]
    assert (folder / "Desinstalar.dat").read_bytes() == record
    assert uninstall_entry(installer_wine) == {}


# An earlier setup wrote its record without the identity lines: the installation its own entry names
# is this game's all the same, and a silent upgrade goes into it. The twin is every upgrade above.
def test_an_installation_whose_record_has_no_identity_lines_is_upgraded_in_place(installer_wine, setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    record = folder / "Desinstalar.dat"
    lines = record.read_bytes().decode("utf-16-le").split("\r\n")
    assert lines[0].startswith(":id=") and lines[1].startswith(":name=")
    record.write_bytes("\r\n".join(lines[2:]).encode("utf-16-le"))
    player_files = lay_out_player_files(folder)
    (folder / "olm_launcher.py").write_bytes(b"# an older launcher\n")
    assert run_setup(installer_wine, setup_program) == 0
    assert not folder.with_name(folder.name + " (2)").exists()
    assert (folder / "olm_launcher.py").read_bytes() == staged("olm_launcher.py")
    for name, content in player_files.items():
        assert (folder / name).read_bytes() == content, name
    assert record.read_bytes().decode("utf-16-le").startswith(":id=Velmora\r\n"), "the record is whole again"


def test_a_silent_uninstall_removes_what_it_installed_and_keeps_the_players_files(installer_wine, setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    player_files = lay_out_player_files(folder)
    (folder / "bin" / "mod.dll").write_bytes(b"a file the player added")

    uninstall(installer_wine, folder)
    for name in PROGRAM_FILES + GAME_FILES:
        assert not (folder / name).exists(), name
    for name in ("out", "WKZD58301"):
        assert not (folder / name).exists(), name
    for name, content in player_files.items():
        assert (folder / name).read_bytes() == content, name
    assert (folder / "bin" / "mod.dll").exists(), "a folder keeps what the player put in it"
    for name in SHORTCUTS:
        assert not shortcut(installer_wine, name).exists(), name
    assert uninstall_entry(installer_wine) == {}


def test_an_upgrade_from_the_setup_before_adds_the_play_shortcut_in_the_same_folder(installer_wine, setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    # As the setup before this one left it: the window's shortcut only.
    shortcut(installer_wine, "Velmora - Jugar").unlink()
    assert run_setup(installer_wine, setup_program) == 0, "an upgrade into the folder of the last installation"
    assert read_shortcut(shortcut(installer_wine, "Velmora - Jugar"))["arguments"] == "--play"
    # Taken from the entry without a trailing backslash, and written back the same.
    assert uninstall_entry(installer_wine)["InstallLocation"] == windows_path(folder)


def test_an_uninstaller_run_in_place_with_nothing_running_removes_the_program(installer_wine, setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    player_files = lay_out_player_files(folder)
    # _?= keeps the uninstaller in place, as an upgrade or a package manager may run it.
    result = installer_wine.run(folder / "Desinstalar.exe", f"/S _?={windows_path(folder)}", trace=False)
    assert result.exit_code == 0
    for name in PROGRAM_FILES[:-1] + GAME_FILES:
        assert not (folder / name).exists(), name
    for name, content in player_files.items():
        assert (folder / name).read_bytes() == content, name
    assert uninstall_entry(installer_wine) == {}


@pytest.mark.parametrize("settings, folder_stays", [
    (None, False),
    (b"", False),
    (b"fps_limit=30\r\n", True),
    # The first line names the game: under an earlier name the default is still untouched, and a
    # setting written in its place is the player's.
    (("first line", b"# Ajustes de Velmora Cl\xc3\xa1sico. Velmora.exe lee estas cinco claves al iniciar\r\n"), False),
    (("first line", b"fps_limit=30\r\n"), True),
], ids=["default settings untouched", "no settings", "settings changed by one line", "the default of an earlier name",
        "a setting in place of the first comment"])
def test_an_uninstall_removes_the_folder_once_nothing_of_the_player_is_left(installer_wine, setup_program,
                                                                            settings, folder_stays):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    # What Python leaves beside the scripts is the program's own and goes too.
    (folder / "__pycache__").mkdir()
    (folder / "__pycache__" / "olm_settings.cpython-311.pyc").write_bytes(b"\0bytecode")
    (folder / "olm_launcher.pyc").write_bytes(b"\0bytecode")
    if settings == b"":
        (folder / "olm.ini").unlink()
    elif isinstance(settings, tuple):
        data = (folder / "olm.ini").read_bytes()
        (folder / "olm.ini").write_bytes(settings[1] + data[data.index(b"\n") + 1:])
    elif settings is not None:
        with open(folder / "olm.ini", "ab") as changed:
            changed.write(settings)
    changed_settings = (folder / "olm.ini").read_bytes() if folder_stays else None
    uninstall(installer_wine, folder)
    if folder_stays:
        assert sorted(p.name for p in folder.iterdir()) == ["olm.ini"]
        assert (folder / "olm.ini").read_bytes() == changed_settings
    else:
        assert not folder.exists()


def test_the_package_ships_none_of_the_run_time_files_of_the_folder_it_was_made_from(installer_wine, setup_program):
    # The game folder packaged held all of them (conftest.RUN_TIME_FILES).
    [archive] = (GAME_BUILD_DIR / "package").glob("Velmora-*-win64.zip")
    with zipfile.ZipFile(archive) as package:
        names = {name.split("/", 1)[1]: name for name in package.namelist() if "/" in name}
        assert "bin/olm_engine.exe" in names, "the game itself is packaged"
    # The ZIP carries no olm.ini at all (unpacked over a player's, it would replace it); the setup's is
    # the default one, not the developer's.
    assert staged("olm.ini") != RUN_TIME_FILES["olm.ini"]
    for name in RUN_TIME_FILES:
        assert name not in names, name
    assert not [n for n in names if n.startswith("user/") or "__pycache__" in n or n.endswith(".pyc")]
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    for name in RUN_TIME_FILES:
        if name == "olm.ini":
            assert (folder / name).read_bytes() == staged("olm.ini") != RUN_TIME_FILES[name]
        else:
            assert not (folder / name).exists(), name
    assert not (folder / "user").exists() and not (folder / "__pycache__").exists()


def record(folder: Path) -> list:
    return (folder / "Desinstalar.dat").read_bytes().decode("utf-16-le").splitlines()


def test_an_upgrade_removes_the_files_the_new_package_no_longer_holds(installer_wine, setups):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setups["earlier"], folder) == 0
    for name in RETIRED_FILES:
        assert (folder / name).read_bytes() == RETIRED_FILES[name], name
    assert "bin\\retired.dll" in record(folder) and "retired\\" in record(folder)
    player_files = lay_out_player_files(folder)
    (folder / "bin" / "mod.dll").write_bytes(b"a file the player added")

    assert run_setup(installer_wine, setups["current"], folder) == 0
    for name in RETIRED_FILES:
        assert not (folder / name).exists(), name
    assert not (folder / "retired").exists(), "its folder went with it"
    for name, content in player_files.items():
        assert (folder / name).read_bytes() == content, name
    assert (folder / "bin" / "mod.dll").read_bytes() == b"a file the player added"
    for name in PROGRAM_FILES[:-1] + GAME_FILES:
        assert (folder / name).read_bytes() == staged(name), name
    assert (folder / "WKZD58301").is_dir()
    assert "bin\\retired.dll" not in record(folder) and "bin\\olm_engine.exe" in record(folder)

    # The uninstaller removes what the record lists: all that is left is the player's.
    uninstall(installer_wine, folder)
    left = sorted(str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file())
    assert left == sorted(list(player_files) + ["bin/mod.dll"])


def test_the_uninstaller_removes_only_names_inside_the_folder_that_are_not_the_players(installer_wine,
                                                                                      setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    player_files = lay_out_player_files(folder)
    outside = folder.parent / "outside.txt"
    outside.write_bytes(b"not the game's")
    (folder / "bin" / "recorded.txt").write_bytes(b"a file the record names")
    names = ["..\\outside.txt", windows_path(outside), "user\\save1.dat", "user\\", "olm.ini", "bin\\..\\..\\outside.txt",
             # The same kind of line for a file of the folder's own is honoured.
             "bin\\recorded.txt"]
    with open(folder / "Desinstalar.dat", "ab") as recorded:
        recorded.write("".join(name + "\r\n" for name in names).encode("utf-16-le"))
    uninstall(installer_wine, folder)
    assert outside.read_bytes() == b"not the game's"
    for name, content in player_files.items():
        assert (folder / name).read_bytes() == content, name
    assert not (folder / "bin" / "recorded.txt").exists()


def _tree(folder: Path) -> dict:
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


# A folder the player moved elsewhere and linked back (a junction to another drive, which Wine shows
# as a symbolic link), and the game's own Python cache linked out: nothing at the link's target is
# removed, or emptied. The twin, the same folders as plain folders, goes.
@pytest.mark.parametrize("linked", [True, False], ids=["linked out", "the twin, plain folders"])
def test_an_uninstall_never_removes_anything_through_a_link(installer_wine, setup_program, linked):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    elsewhere = folder.parent / "otra unidad"
    (folder / "__pycache__").mkdir(exist_ok=True)
    (folder / "__pycache__" / "olm_window.cpython-312.pyc").write_bytes(b"cache")
    (folder / "bin" / "__pycache__").mkdir(exist_ok=True)
    (folder / "bin" / "__pycache__" / "x.pyc").write_bytes(b"cache")
    if linked:
        for name in ("out", "__pycache__", "bin/__pycache__"):
            (elsewhere / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.move(folder / name, elsewhere / name)
            (folder / name).symlink_to(elsewhere / name, target_is_directory=True)
        (elsewhere / "__pycache__" / "otro.pyc").write_bytes(b"another program's")
        before = _tree(elsewhere)
        assert "out/olm_test/boot-linked.bin" in before
    uninstall(installer_wine, folder)
    assert not (folder / "Velmora.exe").exists()
    if linked:
        assert _tree(elsewhere) == before, "every file at the links' targets, byte for byte"
        assert (folder / "out").is_symlink(), "the link itself stays, and the folder with it"
    else:
        for name in ("out", "__pycache__", "bin"):
            assert not (folder / name).exists(), name


# Every way a record line could reach a file of the player's through how Windows resolves names
# (a trailing dot or space dropped, "." parts, 8.3 short names, devices, wildcards), and lines
# that once made the in-use check report a file in use and so blocked every upgrade.
RECORD_SPELLINGS = [
    "olm.ini.", "olm.ini ", "game_last_run.log ", ".\\olm_launcher_error.log", "user.\\saves\\slot1.sav",
    ".\\user\\saves\\slot1.sav", "game_previous_run.log.tmp. ", "user\\saves\\slot1.sav.", "user\\saves\\.\\slot1.sav",
    "user\\saves\\\\slot1.sav", "GAME_L~1.LOG", "OLM~1.INI", "USER~1\\saves\\slot1.sav", "game_previous_run.log:x",
    "user\\saves\\slot1.sav::$DATA", "*", "CON", "con.txt", "COM1", "LPT9.log", "NUL\\x", "olm.in?", "user\\saves\\*",
    "user\\saves\\slot?.sav", "game_last_run.log\t", "\\olm.ini", "/olm.ini",
    "user/saves/slot1.sav", "user\\..\\olm.ini", "bin\\..\\olm.ini",
    # Longer than the setup tool reads at once: cut in two, one of these would end in the name of a
    # file the player added.
    *("x" * length + "bin\\mod.dll" for length in range(1019, 1027)), "y" * 1500,
]


def lay_out_every_player_file(folder: Path) -> dict:
    files = {
        "olm.ini": PLAYER_SETTINGS,
        "game_last_run.log": b"olm_engine: last run\r\n",
        "game_previous_run.log": b"olm_engine: the run before\r\n",
        "game_previous_run.log.tmp": b"olm_engine: a run set aside\r\n",
        "olm_launcher_error.log": b"Traceback: the window\r\n",
        "user/saves/slot1.sav": b"partida guardada",
        "bin/mod.dll": b"a file the player added",
    }
    for name, content in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(content)
    return files


def test_no_spelling_in_the_record_reaches_the_players_files_or_blocks_an_upgrade(installer_wine, setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    player_files = lay_out_every_player_file(folder)
    # The twin: a clean name of the package's own, written as the setup writes it, is removed.
    (folder / "bin" / "recorded.txt").write_bytes(b"a file the record names")
    (folder / "notes..txt").write_bytes(b"a fine name with two dots")
    with open(folder / "Desinstalar.dat", "ab") as recorded:
        recorded.write("".join(name + "\r\n" for name in RECORD_SPELLINGS + ["bin\\recorded.txt", "notes..txt"])
                       .encode("utf-16-le"))

    assert run_setup(installer_wine, setup_program, folder) == 0, "an upgrade over the record"
    assert not (folder / "bin" / "recorded.txt").exists() and not (folder / "notes..txt").exists()
    for name, content in player_files.items():
        assert (folder / name).read_bytes() == content, name

    with open(folder / "Desinstalar.dat", "ab") as recorded:
        recorded.write("".join(name + "\r\n" for name in RECORD_SPELLINGS).encode("utf-16-le"))
    uninstall(installer_wine, folder)
    for name in PROGRAM_FILES + GAME_FILES:
        assert not (folder / name).exists(), name
    for name, content in player_files.items():
        assert (folder / name).read_bytes() == content, name
    assert uninstall_entry(installer_wine) == {}


@pytest.mark.parametrize("case", ["a record line naming a folder without its backslash", "a read-only file"])
def test_neither_blocks_an_upgrade_or_an_uninstall(installer_wine, setup_program, case):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    mod = folder / "mods" / "mi_mod.pak"

    def lay_out():
        if case.startswith("a record line"):
            mod.parent.mkdir(exist_ok=True)
            mod.write_bytes(b"a mod of the player's")
            with open(folder / "Desinstalar.dat", "ab") as recorded:
                recorded.write("mods\r\n".encode("utf-16-le"))
        else:
            subprocess.run(["wine", "attrib", "+r", windows_path(folder / "olm_launcher.py")], env=installer_wine.env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)

    lay_out()
    assert run_setup(installer_wine, setup_program, folder) == 0, "the upgrade"
    assert (folder / "olm_launcher.py").read_bytes() == staged("olm_launcher.py")
    lay_out()
    uninstall(installer_wine, folder)
    assert uninstall_entry(installer_wine) == {}
    assert not (folder / "olm_launcher.py").exists()
    if case.startswith("a record line"):
        assert mod.read_bytes() == b"a mod of the player's", "the folder's files are the player's"


def test_a_silent_upgrade_into_another_folder_is_refused_and_changes_nothing(installer_wine, setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    (folder / "olm.ini").write_bytes(PLAYER_SETTINGS)
    before = snapshot(folder)
    entry = uninstall_entry(installer_wine)
    elsewhere = installer_wine.work / f"setup{next(_folders)}" / "Velmora"
    assert run_setup(installer_wine, setup_program, elsewhere) == 2
    assert not elsewhere.exists()
    assert snapshot(folder) == before
    assert uninstall_entry(installer_wine) == entry
    # The twin: the same upgrade into the folder the game is in goes through, keeping the settings.
    assert run_setup(installer_wine, setup_program, folder) == 0
    assert (folder / "olm.ini").read_bytes() == PLAYER_SETTINGS
    assert uninstall_entry(installer_wine)["InstallLocation"] == windows_path(folder)


def test_a_folder_with_spaces_and_non_ascii_characters(installer_wine, setup_program):
    folder = new_folder(installer_wine, "Juegos Ñandú/Velmora con espacios ü")
    assert run_setup(installer_wine, setup_program, folder) == 0
    for name in PROGRAM_FILES + GAME_FILES:
        assert (folder / name).is_file(), name
    assert uninstall_entry(installer_wine)["InstallLocation"] == windows_path(folder)
    result = installer_wine.run(folder / "Velmora.exe", "--play", trace=False)
    assert result.exit_code == 0
    assert "olm_engine: current folder: " + windows_path(folder) in (folder / "game_last_run.log").read_text(
        encoding="utf-8")
    uninstall(installer_wine, folder)
    assert not (folder / "Velmora.exe").exists()


@contextlib.contextmanager
def engine_running(session, folder: Path, program: list):
    """Starts `program` (a path and its arguments) in `folder` with an engine that stays, and
    yields the engine's process id once it runs; ends the engine, by that id, afterwards."""
    engine = folder / "bin" / "olm_engine.exe"
    shutil.copy(session.probes / "probe.exe", engine)
    Path(str(engine) + ".sleep").write_text("120000")
    started = subprocess.Popen(["wine", *map(str, program)], cwd=folder, env=session.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        [record] = wait_for_probe_records(engine)
    except HarnessError:
        started.kill()
        raise
    try:
        yield record["pid"]
    finally:
        session.end_process(record["pid"])
        try:
            started.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            started.kill()


@pytest.fixture
def running_game(installer_wine, setup_program):
    """An installation whose game is running: Velmora.exe --play with an engine that stays."""
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    with engine_running(installer_wine, folder, [folder / "Velmora.exe", "--play"]) as pid:
        yield folder, pid


def test_files_in_use_stop_a_silent_upgrade_and_leave_the_installation_as_it_was(installer_wine, setup_program,
                                                                                running_game):
    # With Velmora.exe itself running, the first file the setup would write is busy anyway; the
    # test below, with only the engine running, is the one that shows the check comes first.
    folder, engine_pid = running_game
    for name in ("olm_launcher.py", "olm_settings.py"):
        with open(folder / name, "ab") as older:
            older.write(b"\n# an older version\n")
    before = snapshot(folder)
    assert run_setup(installer_wine, setup_program, folder) == 2, "stopped, not reported as success"
    assert snapshot(folder) == before

    installer_wine.end_process(engine_pid)
    assert installer_wine.process_ended(engine_pid, 5000)
    assert run_setup(installer_wine, setup_program, folder) == 0
    assert (folder / "bin" / "olm_engine.exe").read_bytes() == staged("bin/olm_engine.exe")
    assert (folder / "olm_launcher.py").read_bytes() == staged("olm_launcher.py")


def test_a_running_engine_alone_stops_an_upgrade_before_any_file_is_replaced(installer_wine, setup_program):
    # Every file differs from the setup's, so a file replaced before the check gave up would show.
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    for name in PROGRAM_FILES[:-1]:
        with open(folder / name, "ab") as older:
            older.write(b"\n# an older version\n" if name.endswith((".py", ".pyw")) else b"older version")
    # Only the engine runs, started without Velmora.exe.
    with engine_running(installer_wine, folder, [folder / "bin" / "olm_engine.exe"]):
        before = snapshot(folder)
        assert run_setup(installer_wine, setup_program, folder) == 2
        assert snapshot(folder) == before
    assert run_setup(installer_wine, setup_program, folder) == 0, "once the engine has ended"
    for name in PROGRAM_FILES[:-1]:
        assert (folder / name).read_bytes() == staged(name), name


def test_files_in_use_stop_a_silent_uninstall(installer_wine, setup_program, running_game):
    # Run the same way with nothing running, this uninstall succeeds
    # (test_an_uninstaller_run_in_place_with_nothing_running_removes_the_program).
    folder, _ = running_game
    before = snapshot(folder)
    # _?= keeps the uninstaller in place, so its own exit code is seen.
    result = installer_wine.run(folder / "Desinstalar.exe", f"/S _?={windows_path(folder)}", trace=False)
    assert result.exit_code == 2
    assert snapshot(folder) == before
    assert uninstall_entry(installer_wine) != {}
