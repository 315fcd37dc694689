"""How fast "Comprobar archivos" reads a game, beside sha256sum over the same files: a game folder of
1 GB (16 files of 64 MB), its list, then, alternating and with the files in the system's cache, the
check as Velmora's own window runs it (under one warm Wine session, Windows' own SHA-256) and the
Python window's (hashlib), against `sha256sum` itself. Not a test: a measurement to read.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tests" / "data"))
sys.path.insert(0, str(ROOT / "gui"))

import olm_file_list  # noqa: E402
from file_lists import write_file_list  # noqa: E402
from wine_session import WineSession, windows_path  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3, help="runs of each (default 3)")
    parser.add_argument("--megabytes", type=int, default=1024, help="the game's size (default 1024)")
    parser.add_argument("--build", default=str(ROOT / "build" / "windows"))
    args = parser.parse_args()

    with WineSession(Path(args.build)) as session:
        game = session.work / "juego"
        names = [f"datos/paquete {i:02}.pak" for i in range(16)]
        piece = args.megabytes * 1024 * 1024 // len(names)
        for name in names:
            (game / name).parent.mkdir(parents=True, exist_ok=True)
            with open(game / name, "wb") as out:
                out.write(os.urandom(piece))
        write_file_list(game, names)
        timer = session.probes / "full_check_timer.exe"
        shutil.copy(timer, session.work / timer.name)
        env = dict(session.env, WINEDEBUG="-all")
        total = piece * len(names)
        times = {"sha256sum": [], "Velmora's window (bcrypt, Wine)": [], "Python window (hashlib)": []}
        subprocess.run(["sha256sum", *names], cwd=game, capture_output=True, check=True)  # the cache, warm
        for _ in range(args.runs):
            started = time.monotonic()
            subprocess.run(["sha256sum", *names], cwd=game, capture_output=True, check=True)
            times["sha256sum"].append(time.monotonic() - started)
            completed = subprocess.run(["wine", str(session.work / timer.name), windows_path(game)], env=env,
                                       stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600, check=True)
            micros, read, problems = completed.stdout.split()
            assert int(read) == total and problems == "0", completed.stdout
            times["Velmora's window (bcrypt, Wine)"].append(int(micros) / 1e6)
            files = olm_file_list.read_file_list(game)
            started = time.monotonic()
            assert olm_file_list.full_check(game, files) == []
            times["Python window (hashlib)"].append(time.monotonic() - started)

    reference = total / statistics.median(times["sha256sum"])
    print(f"game: {total / 1024 ** 2:.0f} MB in {len(names)} files; runs of each: {args.runs}, alternating")
    for name, measured in times.items():
        rate = total / statistics.median(measured)
        print(f"{name + ':':34} median {statistics.median(measured):.2f} s, {rate / 1024 ** 2:.0f} MB/s, "
              f"{rate / reference:.2f}x sha256sum")
    return 0


if __name__ == "__main__":
    sys.exit(main())
