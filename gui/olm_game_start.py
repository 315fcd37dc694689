"""Starting the game: Velmora.exe --play beside the scripts, on its own, so that it lives on
after the launcher closes."""

from __future__ import annotations

import os
from pathlib import Path

PROGRAM_NAME = "Velmora.exe"
# Velmora's own settings window, which needs no Python.
SETTINGS_WINDOW_NAME = "VelmoraAjustes.exe"


def start_detached(arguments: list, folder: Path):
    """Starts the game on its own, so it lives on after the launcher closes; its Popen. Velmora.exe
    learns from its environment that a settings window started it, for its record of runs."""
    import subprocess

    from olm_rules import rulebook

    _, variable, value = rulebook().run_record_names()
    environment = dict(os.environ, **{variable: value})
    if os.name == "nt":
        flags = subprocess.DETACHED_PROCESS | subprocess.CREATE_NEW_PROCESS_GROUP
        return subprocess.Popen(arguments, cwd=folder, creationflags=flags, close_fds=True, env=environment,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return subprocess.Popen(arguments, cwd=folder, start_new_session=True, close_fds=True, env=environment,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
