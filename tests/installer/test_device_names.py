"""The setup's device-name check on its own, as a small NSIS program of its own runs it under Wine:
Wine refuses many of these names by itself, which would hide a mistake in the setup's own check."""

import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

DEVICE_NAMES = {
    "CON": "yes", "con": "yes", "Con.txt": "yes", "PRN": "yes", "AUX": "yes", "aux.cfg": "yes", "NUL": "yes",
    "nul.txt": "yes", "COM1": "yes", "com1.dat": "yes", "COM9": "yes", "LPT1": "yes", "LPT9.log": "yes",
    "lpt5.tar.gz": "yes",
    # The twins: names that only look like devices.
    "COM0": "no", "LPT0.log": "no", "COM10": "no", "COM": "no", "LPT": "no", "COMA": "no", "CONSOLE": "no",
    "conf.txt": "no", "AUXILIAR": "no", "NULO.dat": "no", "XCOM1": "no", "mods": "no", "save1.dat": "no",
}


def test_the_setups_device_check_refuses_every_device_and_nothing_else(installer_wine, tmp_path):
    program = tmp_path / "device-names-test.exe"
    subprocess.run(["makensis", "-V2", "-WX", f"-DOUTFILE={program}",
                    f"-DINCLUDE_DIR={ROOT / 'packaging' / 'installer'}",
                    str(ROOT / "tests" / "installer" / "nsis" / "device-names-test.nsi")],
                   check=True, capture_output=True, timeout=120)
    (tmp_path / "names.txt").write_text("".join(f"{name}\r\n" for name in DEVICE_NAMES), encoding="ascii")
    installer_wine.run(program, trace=False)
    results = dict(line.split("=", 1) for line in (tmp_path / "results.txt").read_text().splitlines())
    assert results == DEVICE_NAMES
