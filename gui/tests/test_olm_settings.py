"""The settings model and its command line: same reading rules as Velmora.exe, byte-exact changes."""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

import olm_settings
from ini_vectors import load_vectors
from olm_settings import SettingsError, SettingsFile, read_value, with_value

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "gui" / "olm_settings.py"
VECTORS = load_vectors(ROOT / "tests" / "data" / "ini_vectors.txt")


@pytest.mark.parametrize("vector", VECTORS, ids=[v.name for v in VECTORS])
def test_reads_every_shared_vector_like_the_program(vector):
    assert read_value(vector.content, vector.key, vector.default) == vector.expected


def test_a_very_long_line_stays_one_line():
    data = b"comment=" + b"x" * 70000 + b"rcas=0\nrcas=1\n"
    assert read_value(data, "rcas", "D") == "1"


# (file before, key, value, file after): everything but the value stays byte for byte.
CHANGES = [
    pytest.param(b"rcas=1\n", "rcas", "0", b"rcas=0\n", id="plain"),
    pytest.param(b"# c\r\n  RCAS \t=  1  \r\nx=y\r\n", "rcas", "0", b"# c\r\n  RCAS \t=  0  \r\nx=y\r\n",
                 id="blanks, spelling and CRLF kept"),
    pytest.param(b"rcas=\n", "rcas", "1", b"rcas=1\n", id="empty value"),
    pytest.param(b"rcas=0\nrcas=1\n", "rcas", "1", b"rcas=1\nrcas=1\n", id="first entry only"),
    pytest.param(b"#rcas=0\n[s]\nrcas = 0 # note\n", "rcas", "1", b"#rcas=0\n[s]\nrcas = 1\n", id="comment in value"),
    pytest.param(b"a=1\r\nb=2\r\n", "rcas", "0", b"a=1\r\nb=2\r\nrcas=0\r\n", id="append, CRLF style"),
    pytest.param(b"a=1\nb=2\n", "rcas", "0", b"a=1\nb=2\nrcas=0\n", id="append, LF style"),
    pytest.param(b"a=1", "rcas", "0", b"a=1\r\nrcas=0\r\n", id="append after a last line without a break"),
    pytest.param(b"", "fps_limit", "30", b"fps_limit=30\r\n", id="new file"),
    pytest.param(b"a=1\n\x1arcas=0\n", "rcas", "1", b"a=1\nrcas=1\n\x1arcas=0\n", id="append before Ctrl-Z"),
    pytest.param(b"rcas=0\0tail\xff\n", "rcas", "1", b"rcas=1\0tail\xff\n", id="bytes after a NUL kept"),
    pytest.param(b"\xef\xbb\xbfrcas=0\n", "rcas", "1", b"\xef\xbb\xbfrcas=0\nrcas=1\n",
                 id="BOM-hidden key gets a visible entry"),
    pytest.param(b"rcas\r=0\nx=\xe9\n", "rcas", "1", b"rcas\r=0\nx=\xe9\nrcas=1\n", id="lone CR and Latin-1 kept"),
]


@pytest.mark.parametrize("before, key, value, after", CHANGES)
def test_a_change_touches_only_the_value(before, key, value, after):
    assert with_value(before, key, value) == after


def test_a_utf16_file_is_refused_rather_than_damaged():
    with pytest.raises(SettingsError):
        with_value("rcas=0\r\n".encode("utf-16"), "rcas", "1")


def test_the_model_answers_with_the_source(tmp_path):
    settings = SettingsFile(tmp_path / "olm.ini")
    assert settings.get("fps_limit") == ("60", "por defecto")
    (tmp_path / "olm.ini").write_bytes(b"fps_limit=120\nanisotropy=16\n")
    assert settings.values() == {
        "fps_limit": ("120", "archivo"), "anisotropy": ("16", "archivo"), "rcas": ("1", "por defecto"),
        "frames_queued": ("1", "por defecto"), "async_shaders": ("1", "por defecto"),
    }


# (file, after fps_limit=30 and rcas=0, after fps_limit=60 again): every line end stays as it
# was, and an added line takes the file's own line end.
ROUND_TRIPS = [
    pytest.param(b"# Ajustes\r\n[video]\r\n fps_limit = 60 \r\nunknown=\xe9\xff\r\nfps_limit=30\r\n\r\n",
                 b"# Ajustes\r\n[video]\r\n fps_limit = 30 \r\nunknown=\xe9\xff\r\nfps_limit=30\r\n\r\nrcas=0\r\n",
                 b"# Ajustes\r\n[video]\r\n fps_limit = 60 \r\nunknown=\xe9\xff\r\nfps_limit=30\r\n\r\nrcas=0\r\n",
                 id="CRLF"),
    pytest.param(b"# Ajustes\n[video]\n fps_limit = 60 \nunknown=\xe9\n\n",
                 b"# Ajustes\n[video]\n fps_limit = 30 \nunknown=\xe9\n\nrcas=0\n",
                 b"# Ajustes\n[video]\n fps_limit = 60 \nunknown=\xe9\n\nrcas=0\n", id="LF only"),
    # A lone CR breaks no line for the program: this whole file is one comment line.
    pytest.param(b"# Ajustes\rfps_limit=60\ra=1\r",
                 b"# Ajustes\rfps_limit=60\ra=1\r\r\nfps_limit=30\r\nrcas=0\r\n",
                 b"# Ajustes\rfps_limit=60\ra=1\r\r\nfps_limit=60\r\nrcas=0\r\n", id="CR only"),
    pytest.param(b"a=1\r\nfps_limit = 60\nb=2\rc=3\r\nd=4\n",
                 b"a=1\r\nfps_limit = 30\nb=2\rc=3\r\nd=4\nrcas=0\r\n",
                 b"a=1\r\nfps_limit = 60\nb=2\rc=3\r\nd=4\nrcas=0\r\n", id="mixed"),
]


@pytest.mark.parametrize("original, changed, restored", ROUND_TRIPS)
def test_set_round_trip_keeps_every_other_byte(tmp_path, original, changed, restored):
    path = tmp_path / "olm.ini"
    path.write_bytes(original)
    settings = SettingsFile(path)
    settings.set_many({"fps_limit": "30", "rcas": "0"})
    assert path.read_bytes() == changed
    assert settings.get("fps_limit") == ("30", "archivo") and settings.get("rcas") == ("0", "archivo")
    settings.set_many({"fps_limit": "60"})
    assert path.read_bytes() == restored


@pytest.mark.parametrize("key, value", [("fps_limit", "120"), ("anisotropy", "3"), ("rcas", ""), ("volume", "1")])
def test_values_outside_the_offered_ones_are_refused(tmp_path, key, value):
    path = tmp_path / "olm.ini"
    path.write_bytes(b"rcas=1\n")
    with pytest.raises(SettingsError):
        SettingsFile(path).set(key, value)
    assert path.read_bytes() == b"rcas=1\n"


def test_a_failed_write_leaves_the_old_file_and_no_leftovers(tmp_path, monkeypatch):
    path = tmp_path / "olm.ini"
    path.write_bytes(b"rcas=1\n")

    def full_disk(*_args):
        raise OSError(28, "No space left on device")

    monkeypatch.setattr(olm_settings.os, "replace", full_disk)
    with pytest.raises(SettingsError, match="No se pudo guardar"):
        SettingsFile(path).set("rcas", "0")
    assert path.read_bytes() == b"rcas=1\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["olm.ini"]


UNWRITABLE_CHECK = """
import sys
sys.path.insert(0, sys.argv[1])
import olm_settings
try:
    olm_settings.SettingsFile(sys.argv[2]).set("rcas", "0")
except olm_settings.SettingsError as error:
    print(error)
    sys.exit(3)
"""


def run_as_unprivileged(folder: Path, settings: Path):
    """Root writes anywhere: the check then runs as nobody, which root's tests cannot bypass."""
    command = [sys.executable, "-c", UNWRITABLE_CHECK, str(folder), str(settings)]
    if os.geteuid() == 0:
        command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *command]
    return subprocess.run(command, capture_output=True, text=True, timeout=60)


@pytest.mark.parametrize("writable", [False, True], ids=["unwritable folder", "writable folder"])
def test_an_unwritable_folder_is_a_clear_error(writable):
    # In /tmp, not under root's own temporary folder, which nobody could not even enter.
    folder = Path(tempfile.mkdtemp(prefix="olm-unwritable-", dir="/tmp"))
    try:
        shutil.copy(SCRIPT, folder / "olm_settings.py")
        path = folder / "olm.ini"
        path.write_bytes(b"rcas=1\n")
        path.chmod(0o666)
        folder.chmod(0o777 if writable else 0o555)
        result = run_as_unprivileged(folder, path)
        if writable:
            assert result.returncode == 0, result.stderr
            assert path.read_bytes() == b"rcas=0\n"
        else:
            assert result.returncode == 3, result.stderr
            assert "No se pudo escribir en la carpeta" in result.stdout
            assert path.read_bytes() == b"rcas=1\n"
            assert sorted(p.name for p in folder.iterdir()) == ["olm.ini", "olm_settings.py"]
    finally:
        folder.chmod(0o700)
        shutil.rmtree(folder, ignore_errors=True)


def run_cli(*args, cwd=None):
    return subprocess.run([sys.executable, str(SCRIPT), *args], capture_output=True, text=True, cwd=cwd, timeout=60)


def test_command_line_list_get_set(tmp_path):
    path = tmp_path / "olm.ini"
    path.write_bytes(b"anisotropy = 16\r\n")
    listed = run_cli("--file", str(path), "list")
    assert listed.returncode == 0
    assert listed.stdout.splitlines() == [
        "fps_limit=60 (por defecto)", "anisotropy=16 (archivo)", "rcas=1 (por defecto)",
        "frames_queued=1 (por defecto)", "async_shaders=1 (por defecto)",
    ]
    assert run_cli("--file", str(path), "get", "anisotropy").stdout == "16\n"
    assert run_cli("--file", str(path), "set", "anisotropy", "4").returncode == 0
    assert path.read_bytes() == b"anisotropy = 4\r\n"


@pytest.mark.parametrize("args", [("set", "fps_limit", "120"), ("set", "volume", "1"), ("get", "volume")])
def test_command_line_rejects_with_exit_code_2_and_changes_nothing(tmp_path, args):
    path = tmp_path / "olm.ini"
    path.write_bytes(b"fps_limit=60\n")
    result = run_cli("--file", str(path), *args)
    assert result.returncode == 2
    assert result.stderr.strip()
    assert path.read_bytes() == b"fps_limit=60\n"


def test_command_line_defaults_to_the_file_beside_the_script(tmp_path):
    copy = tmp_path / "olm_settings.py"
    copy.write_bytes(SCRIPT.read_bytes())
    (tmp_path / "olm.ini").write_bytes(b"rcas=0\n")
    result = subprocess.run([sys.executable, str(copy), "get", "rcas"], capture_output=True, text=True, timeout=60)
    assert result.stdout == "0\n"
