"""How long the walk of a game that could not start takes under one warm Wine session: an engine
importing 25 DLLs of the game's (each importing two of Windows') and 25 of Windows' own, and one DLL
nobody has; every DLL looked for as Windows' loader would, read as data, and the box's words made.
Only a failed start pays for it. Not a test: a measurement to read (the target: under 100 ms).
"""

import argparse
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from wine_session import WineSession, windows_path  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=30, help="runs (default 30)")
    parser.add_argument("--build", default=str(ROOT / "build" / "windows"))
    args = parser.parse_args()

    with WineSession(Path(args.build)) as session:
        game = session.work / "juego"
        env = dict(session.env, WINEDEBUG="-all")
        completed = subprocess.run(["wine", str(session.probes / "lacks_timer.exe"), str(args.runs), windows_path(game)],
                                   env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=600, check=True)
    # The words come in the system's code page, as the C runtime writes them.
    completed.stdout = completed.stdout.decode("ascii")
    completed.stderr = completed.stderr.decode("cp1252", errors="replace")
    times = [int(line.split()[0]) / 1000 for line in completed.stdout.splitlines()]
    lacking = completed.stdout.splitlines()[-1].split()[1]
    print(f"DLLs: 25 of the game's, 25 of Windows', 1 missing; runs: {args.runs} (one warm Wine session)")
    print(f"the first run: {times[0]:.1f} ms; the median: {statistics.median(times):.1f} ms; "
          f"the slowest: {max(times):.1f} ms; DLLs found lacking: {lacking}")
    print(f"what the box says:\n{completed.stderr.strip()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
