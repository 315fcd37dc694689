"""Time to the first paint of the two settings windows, each against the smallest window of its
kind, in alternating runs. Not a test: measurements to read. Each run is a new process, as a
player's start is, in a folder of its own with no olm.ini and no log.

- The Python window: from a fresh interpreter to its first paint, against one empty PySide widget,
  on Qt's offscreen platform.
- Velmora's own window (VelmoraAjustes.exe, from the Windows build): from its start to its first
  paint with its message loop waiting for input, against the smallest Win32 window, under Wine
  (tests/probes/launch_timer.exe --first-paint). Then the two windows against each other.

    /usr/bin/python3 tests/bench/first_paint.py [--runs N] [--gui FOLDER] [--qt-platform offscreen|xcb]
                                                [--python-only | --native-only]

--gui takes the scripts from another folder, an earlier version's say, to compare with.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("VELMORA_WINDOWS_BUILD", ROOT / "build" / "windows"))

# Each prints the clock when it has painted and quits at once. The clock (CLOCK_MONOTONIC behind
# perf_counter on Linux) is the machine's, so the parent compares it with the time it started the
# run; how long the interpreter then takes to tear the window down is not part of the measure.
MINIMAL = """
import sys, time
from {binding} import QtCore, QtWidgets
app = QtWidgets.QApplication([])
class Window(QtWidgets.QWidget):
    def paintEvent(self, event):
        super().paintEvent(event)
        print(time.perf_counter(), flush=True)
        QtCore.QTimer.singleShot(0, app.quit)
window = Window()
window.show()
app.exec_() if hasattr(app, "exec_") else app.exec()
"""
LAUNCHER = """
import sys, time
sys.path.insert(0, {folder!r})
import olm_launcher
try:
    import olm_window as window_module  # the window in a module of its own
except ImportError:
    window_module = olm_launcher  # an earlier version, all in one script
QtWidgets = window_module.QtWidgets
def paintEvent(self, event):
    QtWidgets.QWidget.paintEvent(self, event)
    print(time.perf_counter(), flush=True)
    window_module.QtCore.QTimer.singleShot(0, QtWidgets.QApplication.instance().quit)
window_module.LauncherWindow.paintEvent = paintEvent
# As the launcher's own start does: the rulebook is loaded before the window (not in earlier versions).
if hasattr(olm_launcher, "rulebook_missing") and olm_launcher.rulebook_missing() is not None:
    sys.exit("the rulebook did not load: " + olm_launcher.rulebook_missing())
olm_launcher.run_window([])
"""


def binding() -> str:
    for name in ("PySide6", "PySide2"):
        try:
            __import__(name + ".QtWidgets")
            return name
        except ImportError:
            continue
    sys.exit("no Qt binding")


def timed(code: str, env: dict) -> float:
    started = time.perf_counter()
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        sys.exit(f"a run failed with {run.returncode}:\n{run.stderr}")
    # The first paint only: a window may paint more than once before the quit comes through.
    return float(run.stdout.split()[0]) - started


def python_pair(runs: int, gui: Path, platform: str) -> float:
    """The Python window's median first paint in seconds, after printing its figures."""
    folder = tempfile.mkdtemp(prefix="velmora-paint-")
    try:
        for script in gui.glob("olm_*.py"):
            shutil.copy(script, folder)
        # The rulebook lies beside the scripts, as on a player's machine: the one built for this one.
        library = ROOT / "build" / "native" / "libolm_rules.so"
        if (gui / "olm_rules.py").is_file() and library.is_file():
            shutil.copy(library, folder)
        # The window's socket for second starts, off Windows, lands here too and goes with it.
        env = dict(os.environ, QT_QPA_PLATFORM=platform, TMPDIR=folder)
        # As on a player's machine, Python may keep the scripts' bytecode (the unmeasured first
        # runs write it); a developer's environment often says otherwise.
        env.pop("PYTHONDONTWRITEBYTECODE", None)
        minimal_code = MINIMAL.format(binding=binding())
        launcher_code = LAUNCHER.format(folder=folder)
        # A few pairs first, unmeasured: the first starts read Qt from disk, later ones from the cache.
        for _ in range(3):
            timed(launcher_code, env)
            timed(minimal_code, env)
        launcher, minimal = [], []
        for _ in range(runs):
            launcher.append(timed(launcher_code, env))
            minimal.append(timed(minimal_code, env))
        a, b = statistics.median(launcher), statistics.median(minimal)
        # Each launcher run against the minimal run right after it: the machine's swings hit both.
        paired = statistics.median(x / y for x, y in zip(launcher, minimal))
        print(f"The Python window (PySide, on Qt's {platform} platform)")
        print(f"  runs of each:            {runs} (alternating, after 3 unmeasured pairs)")
        print(f"  launcher window, median: {a * 1000:.1f} ms")
        print(f"  minimal window, median:  {b * 1000:.1f} ms")
        print(f"  ratio of the medians:    {a / b:.3f}x (target <= 1.1x)")
        print(f"  median of paired ratios: {paired:.3f}x")
        return a
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def native_pair(runs: int) -> float:
    """Velmora's own window's median first paint in seconds under Wine, after printing its figures."""
    sys.path.insert(0, str(ROOT / "tests" / "e2e"))
    from wine_session import WineSession, windows_path

    window = BUILD / "VelmoraAjustes.exe"
    if not window.exists():
        sys.exit(f"{window} is missing: build the windows preset first")
    with WineSession(BUILD) as session:
        folder = session.work / "juego"
        folder.mkdir()
        shutil.copy(window, folder / "VelmoraAjustes.exe")
        minimal = windows_path(session.probes / "minimal_window.exe")
        native = windows_path(folder / "VelmoraAjustes.exe")
        command = ["wine", str(session.probes / "launch_timer.exe"), "--first-paint"]
        # Unmeasured first: Wine loads the common controls and the fonts once.
        subprocess.run(command + ["2", f'"{native}"', f'"{minimal}"'], env=session.env, capture_output=True,
                       check=True, timeout=300)
        run = subprocess.run(command + [str(runs), f'"{native}"', f'"{minimal}"'], env=session.env,
                             capture_output=True, text=True, timeout=600)
        if run.returncode != 0:
            sys.exit(f"launch_timer failed with {run.returncode}:\n{run.stderr}")
    times = {"A": [], "B": []}
    for line in run.stdout.split("\n"):
        if line[:2] in ("A ", "B "):
            times[line[0]].append(int(line[2:]) / 1e6)
    a, b = statistics.median(times["A"]), statistics.median(times["B"])
    print("Velmora's own window (Win32, under Wine)")
    print(f"  runs of each:                 {runs} (alternating, after 2 unmeasured pairs)")
    print(f"  settings window, median:      {a * 1000:.1f} ms")
    print(f"  minimal Win32 window, median: {b * 1000:.1f} ms")
    print(f"  ratio of the medians:         {a / b:.3f}x")
    return a


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--gui", type=Path, default=ROOT / "gui")
    # xcb paints on an X server (DISPLAY), as Wine's windows do; offscreen needs none.
    parser.add_argument("--qt-platform", default="offscreen", choices=["offscreen", "xcb"])
    only = parser.add_mutually_exclusive_group()
    only.add_argument("--python-only", action="store_true")
    only.add_argument("--native-only", action="store_true")
    options = parser.parse_args()
    python = None if options.native_only else python_pair(options.runs, options.gui, options.qt_platform)
    native = None if options.python_only else native_pair(options.runs)
    if python is not None and native is not None:
        print(f"Velmora's own window against the Python window: {native / python:.3f}x (target <= 0.2x)")


if __name__ == "__main__":
    main()
