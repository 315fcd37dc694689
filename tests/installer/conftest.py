import os
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from wine_session import WineSession  # noqa: E402

BUILD_DIR = Path(os.environ.get("VELMORA_WINDOWS_BUILD", ROOT / "build" / "windows"))
GAME_BUILD_DIR = ROOT / "build" / "windows-sample-game"
SAMPLE_GAME = ROOT / "build" / "sample-game"


@pytest.fixture(scope="session")
def setup_program() -> Path:
    """The setup with the sample game packaged, as a packager makes it."""
    subprocess.run(["bash", str(ROOT / "scripts" / "make-sample-game.sh"), str(SAMPLE_GAME)], check=True,
                   capture_output=True, timeout=600)
    subprocess.run(["cmake", "--preset", "windows", "-B", str(GAME_BUILD_DIR), f"-DVELMORA_GAME_DIR={SAMPLE_GAME}",
                    "-DVELMORA_TEST_PROGRAMS=OFF", "-DVELMORA_WINDOWS_UNIT_TESTS=OFF"],
                   cwd=ROOT, check=True, capture_output=True, timeout=300)
    subprocess.run(["cmake", "--build", str(GAME_BUILD_DIR), "--target", "package"], check=True,
                   capture_output=True, timeout=600)
    [setup] = (GAME_BUILD_DIR / "package").glob("Velmora-*-win64-setup.exe")
    return setup


@pytest.fixture(scope="session")
def installer_wine():
    """A Wine prefix of the setup tests' own: installs there touch no other test's registry or folders."""
    with WineSession(BUILD_DIR) as session:
        yield session
