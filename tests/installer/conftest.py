import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from setup_builds import BUILD_DIR, GAME_TREES, RETIRED_FILES, SAMPLE_GAME, game_tree, package  # noqa: E402
from wine_session import WineSession  # noqa: E402


@pytest.fixture(scope="session")
def setups() -> dict:
    """Two setups with the sample game packaged, as a packager makes them from a folder the game
    was played from: "earlier", whose game holds files the later one dropped, and "current". The
    current one is built last, so the build folder's staging and ZIP are its own."""
    subprocess.run(["bash", str(ROOT / "scripts" / "make-sample-game.sh"), str(SAMPLE_GAME)], check=True,
                   capture_output=True, timeout=600)
    earlier = GAME_TREES / "earlier-setup.exe"
    shutil.copy(package(game_tree("earlier", RETIRED_FILES)), earlier)
    return {"earlier": earlier, "current": package(game_tree("current", {}))}


@pytest.fixture(scope="session")
def setup_program(setups) -> Path:
    return setups["current"]


@pytest.fixture(scope="session")
def installer_wine():
    """A Wine prefix of the setup tests' own: installs there touch no other test's registry or folders."""
    with WineSession(BUILD_DIR) as session:
        yield session


def pytest_collection_modifyitems(items):
    """The setup tests build two packages (the first test pays for it) and walk whole setups under
    Wine: a longer limit than the run's."""
    here = Path(__file__).parent
    for item in items:
        if here in Path(str(item.fspath)).parents:
            item.add_marker(pytest.mark.timeout(900))
