"""Time from a fresh interpreter to the launcher window's first paint, against the smallest
PySide window (one empty widget), in alternating runs on Qt's offscreen platform. Not a test: a
measurement to read. Each run is a new process, as a player's start is; the scripts are copied
into a folder of their own, with no olm.ini and no log beside them.

    /usr/bin/python3 tests/bench/first_paint.py [--runs N] [--gui FOLDER]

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


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--gui", type=Path, default=ROOT / "gui")
    options = parser.parse_args()
    runs = options.runs
    folder = tempfile.mkdtemp(prefix="velmora-paint-")
    try:
        for script in options.gui.glob("olm_*.py"):
            shutil.copy(script, folder)
        # The window's socket for second starts, off Windows, lands here too and goes with it.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TMPDIR=folder)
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
        print(f"runs of each:            {runs} (alternating, after 3 unmeasured pairs)")
        print(f"launcher window, median: {a * 1000:.1f} ms")
        print(f"minimal window, median:  {b * 1000:.1f} ms")
        print(f"ratio of the medians:    {a / b:.3f}x (target <= 1.1x)")
        print(f"median of paired ratios: {paired:.3f}x")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
