"""The unit tests once more, built for Windows and run under Wine: 16-bit wchar_t and the Windows C runtime."""

import re
import subprocess
from pathlib import Path

from wine_session import windows_path

# The interface's version as the header gives it: the DLL must say the same.
HEADER = Path(__file__).resolve().parents[2] / "src" / "rulebook" / "olm_rules.h"
VERSION = re.search(r"#define OLM_RULES_VERSION (\d+)", HEADER.read_text()).group(1)


def test_the_unit_tests_pass_as_a_windows_program(wine):
    program = wine.build_dir / "tests" / "unit" / "velmora_unit_tests.exe"
    # A time zone away from UTC, without summer time, so that a log's local time cannot pass for
    # the universal one; the test reads the offset it should see.
    env = dict(wine.env, TZ="America/Bogota", VELMORA_TEST_UTC_OFFSET_HOURS="-5")
    result = subprocess.run(["wine", str(program), "--gtest_brief=1"], env=env, cwd=wine.work,
                            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stdout[-5000:]
    assert "[  PASSED  ]" in result.stdout


def test_the_rulebook_dll_loads_and_answers_as_a_windows_library(wine):
    # As Python's ctypes loads it: by its full path, from a folder with a space and an accent.
    folder = wine.work / "juego con ñ"
    folder.mkdir()
    library = folder / "olm_rules.dll"
    library.write_bytes((wine.build_dir / "olm_rules.dll").read_bytes())
    result = subprocess.run(["wine", str(wine.probes / "rulebook_check.exe"), windows_path(library)],
                            env=wine.env, cwd=wine.work, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    assert result.returncode == 0, result.stdout
    assert result.stdout.decode("utf-8").replace("\r\n", "\n") == (
        f"version {VERSION}\n0 0 3\n" + "a" * 64 + " 3 datos\\sala ñ.dat\n"
        "No se puede comprobar: esta instalación no tiene la lista de sus archivos (es de una versión anterior del "
        "juego).\n")
