"""How long the quick check of an installation against its list of files takes under one warm Wine
session: a game folder of 10,000 files in nested folders, its list (olm_files.sha256), and the
check a game that cannot start gets (the list read, every file asked for its size, the words made),
once with every file whole and once with a few missing. Not a test: a measurement to read.
"""

import argparse
import shutil
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tests" / "data"))

from file_lists import write_file_list  # noqa: E402
from wine_session import WineSession, windows_path  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=20, help="runs of each (default 20)")
    parser.add_argument("--files", type=int, default=10000, help="files in the game (default 10000)")
    parser.add_argument("--build", default=str(ROOT / "build" / "windows"))
    args = parser.parse_args()

    with WineSession(Path(args.build)) as session:
        game = session.work / "juego"
        names = [f"datos/nivel {i // 100:02}/pieza ñ {i:05}.dat" for i in range(args.files)]
        for index, name in enumerate(names):
            (game / name).parent.mkdir(parents=True, exist_ok=True)
            (game / name).write_bytes(b"x" * (index % 97))
        write_file_list(game, names)
        timer = session.probes / "quick_check_timer.exe"
        shutil.copy(timer, session.work / timer.name)
        env = dict(session.env, WINEDEBUG="-all")
        results = {}
        for case in ("every file whole", "five files missing"):
            if case == "five files missing":
                for name in names[::args.files // 5][:5]:
                    (game / name).unlink()
            completed = subprocess.run(["wine", str(session.work / timer.name), str(args.runs), windows_path(game)],
                                       env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                       timeout=1800, check=True)
            lines = [line.split() for line in completed.stdout.splitlines()]
            results[case] = ([int(micros) / 1000 for micros, _, _ in lines], lines[-1][1], lines[-1][2])

    print(f"files listed:        {args.files}; runs of each: {args.runs} (inside one warm Wine session)")
    for case, (times, listed, problems) in results.items():
        print(f"{case + ':':20} median {statistics.median(times):.1f} ms, slowest {max(times):.1f} ms "
              f"({listed} listed, {problems} found)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
