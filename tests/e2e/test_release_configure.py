"""What configuring a release refuses and warns about, each case beside its twin that passes:
a game folder with no engine, a version Windows cannot hold, what an installation leaves in a
game folder, the game folder's own olm.ini, a path the engine's command line names missing."""

import os
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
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
                 "Velmora.exe": b"MZ an older Velmora", "olm_launcher.py": b"# an older window",
                 "olm.ini": b"fps_limit=30\r\n"}
    game = lay_out(tmp_path / "game", {**GOOD_GAME, "notas.txt": b"the studio's notes", **leftovers})
    result = configure(tmp_path / "build", game)
    assert result.returncode == 0, result.stderr
    rules = packaged(tmp_path / "build")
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


def test_the_release_preset_asks_for_the_game_the_version_and_the_publisher(tmp_path):
    game = lay_out(tmp_path / "game", GOOD_GAME)
    given = {"VELMORA_GAME_DIR": str(game), "VELMORA_VERSION": "2.3.4", "VELMORA_PUBLISHER": "Estudio Ñandú"}
    for name in given:
        env = dict(given, **{name: ""})
        result = configure(tmp_path / f"without-{name}", None, preset="release", env=env)
        assert result.returncode != 0 and f"A release needs {name}" in result.stderr, name
    result = configure(tmp_path / "complete", None, preset="release", env=given)
    assert result.returncode == 0, result.stderr
