"""The unit tests once more, built for Windows and run under Wine: 16-bit wchar_t and the Windows C runtime."""

import subprocess


def test_the_unit_tests_pass_as_a_windows_program(wine):
    program = wine.build_dir / "tests" / "unit" / "velmora_unit_tests.exe"
    # A time zone away from UTC, without summer time, so that a log's local time cannot pass for
    # the universal one; the test reads the offset it should see.
    env = dict(wine.env, TZ="America/Bogota", VELMORA_TEST_UTC_OFFSET_HOURS="-5")
    result = subprocess.run(["wine", str(program), "--gtest_brief=1"], env=env, cwd=wine.work,
                            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stdout[-5000:]
    assert "[  PASSED  ]" in result.stdout
