"""The setups the setup tests install: built from game folders as a developer leaves them after
playing, so the tests also show what packaging leaves out."""

import os
import shutil
import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD_DIR = Path(os.environ.get("VELMORA_WINDOWS_BUILD", ROOT / "build" / "windows"))
GAME_BUILD_DIR = ROOT / "build" / "windows-sample-game"
SAMPLE_GAME = ROOT / "build" / "sample-game"
GAME_TREES = ROOT / "build" / "setup-game-trees"

# What a developer's game folder holds after playing it: none of it may ship.
RUN_TIME_FILES = {
    "olm.ini": b"# the developer's own settings\r\nfps_limit=999\r\n",
    "game_last_run.log": b"olm_engine: the developer's last run\r\n",
    "game_previous_run.log": b"olm_engine: the developer's run before\r\n",
    "game_previous_run.log.tmp": b"olm_engine: a run set aside\r\n",
    "olm_launcher_error.log": b"Traceback: the developer's window\r\n",
    "user/save1.dat": b"the developer's save",
    "user/shaders/cache.bin": b"the developer's shader cache",
    "__pycache__/olm_settings.cpython-311.pyc": b"\x00bytecode",
    "olm_settings.pyc": b"\x00bytecode",
    "bin/__pycache__/tool.cpython-311.pyc": b"\x00bytecode",
    "bin/tool.pyc": b"\x00bytecode",
}
# Only in the earlier package: an upgrade to the later one removes them.
RETIRED_FILES = {"bin/retired.dll": b"a DLL the later package no longer ships",
                 "retired/notes.txt": b"a folder the later package no longer ships"}


def game_tree(name: str, extra: dict) -> Path:
    """The sample game as a developer's folder after playing, plus `extra` files."""
    tree = GAME_TREES / name
    shutil.rmtree(tree, ignore_errors=True)
    shutil.copytree(SAMPLE_GAME, tree)
    for relative, content in {**RUN_TIME_FILES, **extra}.items():
        (tree / relative).parent.mkdir(parents=True, exist_ok=True)
        (tree / relative).write_bytes(content)
    return tree


def package(tree: Path) -> Path:
    subprocess.run(["cmake", "--preset", "windows", "-B", str(GAME_BUILD_DIR), f"-DVELMORA_GAME_DIR={tree}",
                    "-DVELMORA_TEST_PROGRAMS=OFF", "-DVELMORA_WINDOWS_UNIT_TESTS=OFF"],
                   cwd=ROOT, check=True, capture_output=True, timeout=300)
    subprocess.run(["cmake", "--build", str(GAME_BUILD_DIR), "--target", "package"], check=True,
                   capture_output=True, timeout=600)
    [setup] = (GAME_BUILD_DIR / "package").glob("Velmora-*-win64-setup.exe")
    return setup
