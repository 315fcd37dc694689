"""How fast "Comprobar archivos" reads a game, beside sha256sum over the same files: a game folder of
1 GB (16 files of 64 MB), its list, then, alternating and with the files in the system's cache, the
check as Velmora's own window runs it (under one warm Wine session, Windows' own SHA-256) and the
Python window's (hashlib), each reading one file at a time and as many at once as a disk without
seek penalty gets (the most the rulebook gives, on a machine of that many cores or more), against
`sha256sum` itself. Not a test: a measurement to read.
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

# The Python window's rulebook off Windows: the native build's (cmake --build --preset native).
os.environ.setdefault("VELMORA_RULES_LIBRARY", str(ROOT / "build" / "native" / "libolm_rules.so"))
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
        most = olm_file_list.rulebook().check_workers(2, os.cpu_count() or 1)
        native, python = "Velmora's window (bcrypt, Wine)", "Python window (hashlib)"
        times = {"sha256sum": []}
        for workers in (1, most):
            times[f"{native}, {workers} at once"] = []
            times[f"{python}, {workers} at once"] = []
        subprocess.run(["sha256sum", *names], cwd=game, capture_output=True, check=True)  # the cache, warm
        for _ in range(args.runs):
            started = time.monotonic()
            subprocess.run(["sha256sum", *names], cwd=game, capture_output=True, check=True)
            times["sha256sum"].append(time.monotonic() - started)
            for workers in (1, most):
                completed = subprocess.run(["wine", str(session.work / timer.name), windows_path(game), str(workers)],
                                           env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                           timeout=600, check=True)
                micros, read, problems, used = completed.stdout.split()
                assert int(read) == total and problems == "0" and int(used) == workers, completed.stdout
                times[f"{native}, {workers} at once"].append(int(micros) / 1e6)
                files = olm_file_list.read_file_list(game)
                started = time.monotonic()
                assert olm_file_list.full_check(game, files, workers=workers) == []
                times[f"{python}, {workers} at once"].append(time.monotonic() - started)

    reference = total / statistics.median(times["sha256sum"])
    print(f"game: {total / 1024 ** 2:.0f} MB in {len(names)} files; runs of each: {args.runs}, alternating; "
          f"{os.cpu_count()} cores")
    for name, measured in times.items():
        rate = total / statistics.median(measured)
        print(f"{name + ':':34} median {statistics.median(measured):.2f} s, {rate / 1024 ** 2:.0f} MB/s, "
              f"{rate / reference:.2f}x sha256sum")
    return 0


if __name__ == "__main__":
    sys.exit(main())
