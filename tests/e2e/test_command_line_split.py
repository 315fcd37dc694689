"""The program splits its own command line; it must agree with CommandLineToArgvW."""

import subprocess


def test_the_split_agrees_with_command_line_to_argv(wine):
    result = subprocess.run(["wine", str(wine.probes / "split_check.exe")], env=wine.env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stdout[-3000:]
    assert "0 differences" in result.stdout
