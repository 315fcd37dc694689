"""How long launcher mode takes to give up where no Python is to be had, under one warm Wine
session: the search as it is now (pythonw, python and pyw, each looked up before its start so
that the App Installer's Store stub is never started) against the two starts it made before.
The box that follows waits for the player, so it is left out. Not a test: a measurement to read.
"""

import argparse
import shutil
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from wine_session import WineSession, windows_path  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=200, help="runs of each (default 200)")
    parser.add_argument("--build", default=str(ROOT / "build" / "windows"))
    args = parser.parse_args()

    with WineSession(Path(args.build)) as session:
        install = session.work / "no-python"
        install.mkdir()
        for script in ("olm_launcher.pyw", "olm_launcher.py", "olm_settings.py"):
            (install / script).write_text("# stand-in\n")
        timer = session.probes / "launcher_failure_timer.exe"
        shutil.copy(timer, install.parent / timer.name)
        env = dict(session.env, WINEDEBUG="-all")
        command = ["wine", str(install.parent / timer.name), str(args.runs), windows_path(install)]
        with open(session.work / "timings", "w") as out, open(session.work / "timer.err", "w") as err:
            subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=1800,
                           check=True)
        times = {"now": [], "before": []}
        for line in (session.work / "timings").read_text().splitlines():
            which, micros = line.split()
            times[which].append(int(micros) / 1000)

    print(f"runs of each:             {args.runs} (alternating, inside one warm Wine session)")
    print(f"before (pythonw, python): median {statistics.median(times['before']):.2f} ms")
    print(f"now (+ pyw, + searches):  median {statistics.median(times['now']):.2f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
