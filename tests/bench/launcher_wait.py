"""The launcher while a game runs: its memory (resident set, window hidden, game running) and
the time from "Jugar" to Velmora.exe starting. Runs the real window on Qt's offscreen platform
with the real start-and-wait, and a stand-in Velmora.exe (a shell script that notes when it
started and stays a few seconds). Not a test: a measurement to read. Linux and PySide2 here;
on Windows the figures differ.
"""

import argparse
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "gui"))
os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

import olm_window  # noqa: E402

STAND_IN = """#!/bin/sh
date +%s.%N > "$(dirname "$0")/started"
sleep {stay}
"""


def resident_kib() -> int:
    for line in Path("/proc/self/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def one_run(app, folder: Path, stay: float) -> tuple:
    started = folder / "started"
    started.unlink(missing_ok=True)
    window = olm_window.LauncherWindow(folder)
    window.show()
    app.processEvents()
    clicked = time.time()
    window.play_button.click()
    while not started.exists() or not started.read_text().strip():
        app.processEvents()
        time.sleep(0.001)
    delay = float(started.read_text()) - clicked
    time.sleep(stay / 2)
    app.processEvents()
    hidden, running = not window.isVisible(), window.game_running
    rss = resident_kib()
    while window.game_running:
        app.processEvents()
        time.sleep(0.01)
    window.close()
    assert hidden and running, "the window was not hidden while the game ran"
    return delay, rss


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    app = olm_window.QtWidgets.QApplication.instance() or olm_window.QtWidgets.QApplication([])
    with tempfile.TemporaryDirectory() as temporary:
        folder = Path(temporary)
        program = folder / "Velmora.exe"
        program.write_text(STAND_IN.format(stay=1))
        program.chmod(0o755)
        (folder / "olm.ini").write_bytes(b"fps_limit=30\n")
        results = [one_run(app, folder, 1.0) for _ in range(args.runs)]
    delays = [d * 1000 for d, _ in results]
    print(f"runs:                                    {args.runs} ({olm_window.QtCore.__name__.split('.')[0]}, "
          f"offscreen)")
    print(f"'Jugar' to Velmora.exe started, median:  {statistics.median(delays):.1f} ms")
    print(f"resident set while waiting, hidden:      {max(r for _, r in results) / 1024:.1f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
