"""Launch overhead of Velmora.exe under one warm Wine server.

Alternates runs of `Velmora.exe --play` starting a no-op engine with runs of a
minimal launcher that only starts the same engine with CreateProcessW and
waits. A small Windows timer inside Wine starts each run and measures it from
CreateProcessW to the end of the process, so Wine's own start-up of the Unix
command is not part of the figure. Reports the median wall time of each, their ratio and the size of
Velmora.exe. Not a test: a measurement to read.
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
    parser.add_argument("--runs", type=int, default=40, help="runs of each program (default 40)")
    parser.add_argument("--build", default=str(ROOT / "build" / "windows"))
    parser.add_argument("--velmora", help="another Velmora.exe to time, such as a release's with crash dumps on "
                                          "(under Wine, with VELMORA_CRASH_DUMPS_UNDER_WINE=1 in the environment)")
    args = parser.parse_args()

    session = WineSession(Path(args.build))
    session.start()
    try:
        install = session.work / "bench"
        (install / "bin").mkdir(parents=True)
        shutil.copy(args.velmora or session.velmora, install / "Velmora.exe")
        shutil.copy(session.probes / "noop_engine.exe", install / "bin" / "olm_engine.exe")
        shutil.copy(session.probes / "minimal_launcher.exe", install / "minimal_launcher.exe")
        (install / "olm.ini").write_text("fps_limit=30\n")
        shutil.copy(session.probes / "launch_timer.exe", install / "launch_timer.exe")
        env = dict(session.env, WINEDEBUG="-all")
        engine = windows_path(install / "bin" / "olm_engine.exe")
        # Paths without spaces: each command line stays one argument of the timer.
        velmora = f"{windows_path(install / 'Velmora.exe')} --play"
        minimal = f"{windows_path(install / 'minimal_launcher.exe')} {engine}"
        timer = ["wine", str(install / "launch_timer.exe")]
        # Warm the server and the file cache first. Output goes to files, not pipes,
        # so no run's standard handles are a pipe to this script.
        for runs in (3, args.runs):
            with open(session.work / "timings", "w") as out, open(session.work / "timer.err", "w") as err:
                subprocess.run(timer + [str(runs), velmora, minimal], env=env, cwd=install, stdin=subprocess.DEVNULL,
                               stdout=out, stderr=err, timeout=1800, check=True)
        output = (session.work / "timings").read_text()
        times = {"A": [], "B": []}
        for line in output.splitlines():
            which, micros = line.split()
            times[which].append(int(micros) / 1e6)
    finally:
        session.stop()

    velmora_median = statistics.median(times["A"])
    minimal_median = statistics.median(times["B"])
    size = Path(args.velmora or Path(args.build, "Velmora.exe")).stat().st_size
    print(f"runs of each:                 {args.runs} (alternating, timed inside one warm Wine session)")
    print(f"Velmora.exe --play, median:   {velmora_median * 1000:.1f} ms")
    print(f"minimal launcher, median:     {minimal_median * 1000:.1f} ms")
    print(f"ratio:                        {velmora_median / minimal_median:.3f}x (target <= 1.05x)")
    print(f"Velmora.exe size:             {size} bytes ({size / 1024:.1f} KiB; target <= 320 KB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
