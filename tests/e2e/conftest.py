import itertools
import os
from pathlib import Path

import pytest

from wine_session import Installation, WineSession

ROOT = Path(__file__).resolve().parents[2]
BUILD_DIR = Path(os.environ.get("VELMORA_WINDOWS_BUILD", ROOT / "build" / "windows"))

_counter = itertools.count()


@pytest.fixture(scope="session")
def wine():
    with WineSession(BUILD_DIR) as session:
        yield session


@pytest.fixture
def make_install(wine):
    """make_install(name=None) lays out a fresh installation folder; `name` may hold spaces or non-ASCII.

    Probes that stay running (sleep_ms) and outlive a failing test are ended by process id afterwards.
    """
    made = []

    def make(name: str | None = None) -> Installation:
        folder = wine.work / f"i{next(_counter)}"
        if name:
            folder = folder / name
        made.append(Installation(wine, folder))
        return made[-1]

    yield make
    for install in made:
        if any(install.folder.rglob("*.sleep")):
            install.end_leftovers()
