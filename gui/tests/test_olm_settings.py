"""The settings model and its command line: same reading rules as Velmora.exe, byte-exact changes."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

import olm_settings
from olm_settings import SettingsError, SettingsFile, read_value, with_value

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "gui" / "olm_settings.py"
RULES_SCRIPT = ROOT / "gui" / "olm_rules.py"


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


@pytest.mark.parametrize("codec", ["utf-16", "utf-16-le", "utf-16-be"], ids=["with a mark", "LE without", "BE without"])
def test_a_utf16_file_is_refused_rather_than_damaged(codec):
    with pytest.raises(SettingsError):
        with_value("rcas=0\r\n".encode(codec), "rcas", "1")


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
        shutil.copy(RULES_SCRIPT, folder / "olm_rules.py")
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
            assert sorted(p.name for p in folder.iterdir()) == ["olm.ini", "olm_rules.py", "olm_settings.py"]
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
    (tmp_path / "olm_rules.py").write_bytes(RULES_SCRIPT.read_bytes())
    (tmp_path / "olm.ini").write_bytes(b"rcas=0\n")
    result = subprocess.run([sys.executable, str(copy), "get", "rcas"], capture_output=True, text=True, timeout=60)
    assert result.stdout == "0\n"


def test_command_line_without_its_rules_says_so_and_changes_nothing(tmp_path):
    path = tmp_path / "olm.ini"
    path.write_bytes(b"rcas=1\n")
    missing = dict(os.environ, VELMORA_RULES_LIBRARY=str(tmp_path / "libolm_rules.so"))
    result = subprocess.run([sys.executable, str(SCRIPT), "--file", str(path), "set", "rcas", "0"],
                            capture_output=True, text=True, timeout=60, env=missing)
    assert (result.returncode, result.stdout) == (1, "")
    assert "no se pueden leer los ajustes sin las reglas del juego" in result.stderr
    assert "Traceback" not in result.stderr
    assert path.read_bytes() == b"rcas=1\n"
    # The twin: with the library the same command saves.
    assert run_cli("--file", str(path), "set", "rcas", "0").returncode == 0
    assert path.read_bytes() == b"rcas=0\n"


# --- files the game cannot read ---------------------------------------------------

UTF16_CRLF = "# Ajustes ñ\r\nfps_limit=30\r\n\r\nrcas=0\r\n".encode("utf-16")
WITH_BOM = b"\xef\xbb\xbffps_limit=30\nanisotropy=16\r\n\x1atail\xff"


@pytest.mark.parametrize("data, problem, after", [
    (UTF16_CRLF, "utf-16", "# Ajustes ñ\r\nfps_limit=30\r\n\r\nrcas=0\r\n".encode("utf-8")),
    # Without a mark, told by the NUL beside each ASCII character.
    ("# Ajustes ñ\r\nrcas=0\n".encode("utf-16-le"), "utf-16", "# Ajustes ñ\r\nrcas=0\n".encode("utf-8")),
    ("rcas=0\n".encode("utf-16-be"), "utf-16", b"rcas=0\n"),
    (b"\xfe\xff\x00r\x00=\x000\x00\n", "utf-16", b"r=0\n"),
    (WITH_BOM, "bom", WITH_BOM[3:]),
    (b"rcas=0\r\n", None, b"rcas=0\r\n"),
    (b"rcas=0\r\n\x00", None, b"rcas=0\r\n\x00"),
    # A mark that hides no setting costs nothing, and is left alone.
    (b"\xef\xbb\xbf# fps_limit=30\r\nrcas=0\r\n", None, b"\xef\xbb\xbf# fps_limit=30\r\nrcas=0\r\n"),
    (b"\xef\xbb\xbfmi_nota=1\r\nrcas=0\r\n", None, b"\xef\xbb\xbfmi_nota=1\r\nrcas=0\r\n"),
], ids=["UTF-16 LE with CRLF", "UTF-16 LE without a mark", "UTF-16 BE without a mark", "UTF-16 BE", "UTF-8 BOM",
        "plain", "plain with a stray NUL", "UTF-8 BOM before a comment", "UTF-8 BOM before an unknown key"])
def test_a_file_the_game_cannot_read_is_named_and_converted_keeping_every_other_byte(tmp_path, data, problem,
                                                                                     after):
    path = tmp_path / "olm.ini"
    path.write_bytes(data)
    settings = SettingsFile(path)
    assert settings.problem() == problem
    assert settings.convert() == problem
    assert path.read_bytes() == after
    assert settings.problem() is None or problem is None
    assert sorted(p.name for p in tmp_path.iterdir()) == ["olm.ini"]


def test_after_conversion_the_game_reads_what_the_player_wrote(tmp_path):
    path = tmp_path / "olm.ini"
    for data in (UTF16_CRLF, WITH_BOM):
        path.write_bytes(data)
        settings = SettingsFile(path)
        before = settings.get("fps_limit")
        settings.convert()
        assert (before, settings.get("fps_limit")) == (("60", "por defecto"), ("30", "archivo"))


# --- what the game makes of a value -------------------------------------------------

@pytest.mark.parametrize("key, value, source, note", [
    ("fps_limit", "30", "archivo", "archivo"),
    ("fps_limit", "60", "por defecto", "por defecto"),
    ("fps_limit", "45", "archivo", "en el archivo; el juego usa 60"),
    ("fps_limit", "", "archivo", "en el archivo; el juego usa 60"),
    ("rcas", "yes", "archivo", "valor del archivo"),
    ("anisotropy", "16", "archivo", "archivo"),
])
def test_a_value_is_described_as_the_game_takes_it(key, value, source, note):
    assert olm_settings.value_note(key, value, source) == note


# --- creating and refusing ----------------------------------------------------------

def test_a_missing_file_is_made_from_the_commented_default_with_ordinary_permissions(tmp_path):
    path = tmp_path / "olm.ini"
    SettingsFile(path).set("fps_limit", "30")
    made = path.read_bytes()
    assert made.startswith(b"# Ajustes de Velmora. Velmora.exe lee estas cinco claves al iniciar\r\n")
    assert b"# rcas           nitidez RCAS: 0 desactivada, 1 activada (por defecto 1)\r\n" in made
    assert made.endswith(b"\r\nfps_limit=30\r\nanisotropy=8\r\nrcas=1\r\nframes_queued=1\r\nasync_shaders=1\r\n")
    assert path.stat().st_mode & 0o777 == 0o666 & ~_umask()


def _umask() -> int:
    mask = os.umask(0)
    os.umask(mask)
    return mask


def test_the_package_ships_the_same_default_file(tmp_path):
    # The build takes it from olm_settings.py: one source for both.
    windows_build = ROOT / "build" / "windows"
    if not (windows_build / "CMakeCache.txt").exists():
        pytest.skip("no Windows build to compare with: scripts/test.sh makes one first")
    build = windows_build / "generated" / "olm.ini"
    assert build.exists(), "the Windows build made no default olm.ini"
    assert build.read_bytes() == olm_settings.DEFAULT_FILE_BYTES


def test_the_default_file_holds_the_five_defaults_in_windows_line_ends():
    data = olm_settings.DEFAULT_FILE_BYTES
    values = [olm_settings.read_value(data, key, "missing")
              for key in ("fps_limit", "anisotropy", "rcas", "frames_queued", "async_shaders")]
    assert values == ["60", "8", "1", "1", "1"]
    assert data.count(b"\n") == data.count(b"\r\n") > 0
    assert data.endswith(b"async_shaders=1\r\n")


@pytest.mark.parametrize("error, reason", [
    (PermissionError(13, "Permission denied"), "otro programa puede tenerlo abierto, o no tienes permiso para escribir ahí"),
    (OSError(28, "No space left on device"), "el disco está lleno"),
    (OSError(30, "Read-only file system"), "el disco o la carpeta son de solo lectura"),
    (IsADirectoryError(21, "Is a directory"), "hay una carpeta con ese nombre en su lugar"),
], ids=["no permission", "disk full", "read-only disk", "a folder"])
def test_a_failed_save_says_why_in_spanish_and_keeps_the_system_text_apart(tmp_path, monkeypatch, error, reason):
    path = tmp_path / "olm.ini"
    path.write_bytes(b"rcas=1\n")

    def fail(*_args):
        raise error

    monkeypatch.setattr(olm_settings.os, "replace", fail)
    with pytest.raises(SettingsError) as raised:
        SettingsFile(path).set("rcas", "0")
    assert str(raised.value) == f"No se pudo guardar {path}: {reason}."
    assert raised.value.detail == error.strerror
    assert path.read_bytes() == b"rcas=1\n"


@pytest.mark.parametrize("winerror", [32, 33], ids=["sharing violation", "lock violation"])
def test_a_file_locked_by_another_program_is_named_so(tmp_path, monkeypatch, winerror):
    path = tmp_path / "olm.ini"
    path.write_bytes(b"rcas=1\n")
    locked = PermissionError(13, "The process cannot access the file")
    locked.winerror = winerror

    def fail(*_args):
        raise locked

    monkeypatch.setattr(olm_settings.os, "replace", fail)
    with pytest.raises(SettingsError, match="otro programa lo tiene abierto y bloqueado"):
        SettingsFile(path).set("rcas", "0")


@pytest.mark.parametrize("refused", [True, False], ids=["read-only file", "writable file"])
def test_a_read_only_file_is_never_replaced(tmp_path, refused):
    path = tmp_path / "olm.ini"
    path.write_bytes(b"rcas=1\n")
    path.chmod(0o444 if refused else 0o644)
    if refused:
        with pytest.raises(SettingsError, match="el archivo es de solo lectura"):
            SettingsFile(path).set("rcas", "0")
        assert path.read_bytes() == b"rcas=1\n"
    else:
        SettingsFile(path).set("rcas", "0")
        assert path.read_bytes() == b"rcas=0\n"


def test_a_folder_in_the_files_place_is_a_clear_error(tmp_path):
    (tmp_path / "olm.ini").mkdir()
    with pytest.raises(SettingsError, match="hay una carpeta con ese nombre en su lugar"):
        SettingsFile(tmp_path / "olm.ini").set("rcas", "0")
    SettingsFile(tmp_path / "other.ini").set("rcas", "0")  # the same save where no folder stands


# --- the command line in Spanish ------------------------------------------------------

ENGLISH = ("usage:", "positional arguments", "the following arguments", "unrecognized arguments", "Traceback",
           "Is a directory", "Permission denied", "error:  ")

# (arguments, exit code, what stdout holds, what stderr holds); {f} is the settings file.
COMMAND_LINES = [
    (["--help"], 0, "órdenes:", ""),
    ([], 2, "", "falta la orden"),
    (["borrar"], 2, "", "orden desconocida: borrar"),
    (["list", "--verbose"], 2, "", "opción desconocida: --verbose"),
    (["get"], 2, "", "get necesita la clave"),
    (["set", "rcas"], 2, "", "set necesita la clave y el valor"),
    (["set", "rcas", "1", "extra"], 2, "", "set lleva dos argumentos (la clave y el valor): sobra «extra»"),
    (["get", "rcas", "x", "y"], 2, "", "get lleva un argumento (la clave): sobran «x», «y»"),
    (["list", "todo"], 2, "", "list no lleva argumentos: sobra «todo»"),
    (["list", "--file", "{f}"], 0, "fps_limit=45 (en el archivo; el juego usa 60)", ""),
    (["--file={f}", "list"], 0, "rcas=yes (valor del archivo)", ""),
    (["get", "FPS_LIMIT", "--file", "{f}"], 0, "45", ""),
    (["--file", "{f}", "set", "Anisotropy", "16"], 0, "anisotropy=16 guardado en {f}", ""),
    (["--file", "{f}", "set", "fps_limit", "45"], 2, "", "Valor no válido para fps_limit"),
    (["--file", "{f}", "get", "volumen"], 2, "", "Clave desconocida: volumen"),
    (["--file", "{f}", "convert"], 0, "ya está en el formato que lee el juego", ""),
    (["--file"], 2, "", "--file necesita el nombre de un archivo"),
]


@pytest.mark.parametrize("args, code, out, err", COMMAND_LINES, ids=[" ".join(c[0]) or "(nothing)"
                                                                      for c in COMMAND_LINES])
def test_command_line_speaks_spanish(tmp_path, args, code, out, err):
    path = tmp_path / "olm.ini"
    original = b"fps_limit=45\r\nANISOTROPY = 2\r\nrcas=yes\r\n"
    path.write_bytes(original)
    result = run_cli(*[a.format(f=path) for a in args])
    assert result.returncode == code, result.stderr
    assert out.format(f=path) in result.stdout
    assert err in result.stderr
    assert not any(text in result.stdout + result.stderr for text in ENGLISH)
    if args[-2:] == ["Anisotropy", "16"]:
        assert path.read_bytes() == original.replace(b"= 2", b"= 16"), "the entry changed in place"
    elif "set" not in args:
        assert path.read_bytes() == original


def test_command_line_list_of_a_missing_file_says_so_and_gives_the_defaults(tmp_path):
    result = run_cli("list", "--file", str(tmp_path / "olm.ini"))
    assert result.returncode == 0
    assert "no existe" in result.stderr
    assert result.stdout.splitlines()[0] == "fps_limit=60 (por defecto)"
    assert not (tmp_path / "olm.ini").exists()


def test_command_line_reports_and_converts_a_file_the_game_cannot_read(tmp_path):
    path = tmp_path / "olm.ini"
    path.write_bytes(UTF16_CRLF)
    listed = run_cli("--file", str(path), "list")
    assert listed.returncode == 0 and "UTF-16" in listed.stderr
    # The hint converts this same file, and names no button of the window.
    assert f"olm_settings.py --file {path} convert" in listed.stderr
    assert "botón" not in listed.stderr
    refused = run_cli("--file", str(path), "set", "rcas", "0")
    assert refused.returncode == 1
    assert f"olm_settings.py --file {path} convert" in refused.stderr and "botón" not in refused.stderr
    converted = run_cli("--file", str(path), "convert")
    assert converted.returncode == 0 and "UTF-16" in converted.stdout
    assert run_cli("--file", str(path), "get", "fps_limit").stdout == "30\n"


@pytest.mark.parametrize("how", ["folder", "unreadable bytes"])
def test_command_line_errors_exit_non_zero_without_a_traceback(tmp_path, how):
    if how == "folder":
        target = tmp_path / "olm.ini"
        target.mkdir()
        result = run_cli("--file", str(target), "set", "rcas", "0")
        assert "hay una carpeta con ese nombre en su lugar" in result.stderr
    else:
        target = tmp_path / "bad.ini"
        target.write_bytes(b"\xff\xfe\x00\xd8")  # a UTF-16 file cut inside a surrogate pair
        result = run_cli("--file", str(target), "convert")
        assert "UTF-16" in result.stderr
    assert result.returncode == 1
    assert "Traceback" not in result.stderr and "Error" not in result.stderr


# --- a briefly busy file ---------------------------------------------------------------------


def busy(winerror):
    error = PermissionError(13, "Acceso denegado")
    error.winerror = winerror
    return error


@pytest.mark.parametrize("winerror", [5, 32])
def test_a_replace_refused_twice_while_the_file_is_busy_succeeds_on_the_third_try(tmp_path, monkeypatch, winerror):
    path = tmp_path / "olm.ini"
    path.write_bytes(b"rcas=1\r\n")
    real_replace = os.replace
    tries = []

    def briefly_busy(source, target):
        tries.append(target)
        if len(tries) <= 2:
            raise busy(winerror)
        real_replace(source, target)

    monkeypatch.setattr(olm_settings.os, "replace", briefly_busy)
    SettingsFile(path).set("rcas", "0")
    assert path.read_bytes() == b"rcas=0\r\n"
    assert len(tries) == 3


def test_a_replace_always_refused_gives_up_after_about_a_second_and_says_why(tmp_path, monkeypatch):
    path = tmp_path / "olm.ini"
    path.write_bytes(b"rcas=1\r\n")
    tries = []

    def always_busy(source, target):
        tries.append(target)
        raise busy(5)

    monkeypatch.setattr(olm_settings.os, "replace", always_busy)
    started = time.monotonic()
    with pytest.raises(SettingsError) as raised:
        SettingsFile(path).set("rcas", "0")
    assert 0.9 <= time.monotonic() - started < 5
    assert len(tries) > 3
    assert str(raised.value) == (f"No se pudo guardar {path}: otro programa puede tenerlo abierto, o no tienes "
                                 "permiso para escribir ahí.")
    assert path.read_bytes() == b"rcas=1\r\n"
    assert [p.name for p in tmp_path.iterdir()] == ["olm.ini"], "no temporary file left"


def test_a_refusal_that_is_no_busy_file_is_not_retried(tmp_path, monkeypatch):
    tries = []

    def refuse(source, target):
        tries.append(target)
        raise PermissionError(13, "Permission denied")

    monkeypatch.setattr(olm_settings.os, "replace", refuse)
    with pytest.raises(SettingsError):
        SettingsFile(tmp_path / "olm.ini").set("rcas", "0")
    assert len(tries) == 1


def test_output_a_code_page_cannot_show_never_fails_a_save_that_happened(tmp_path):
    folder = tmp_path / "Łódź"
    folder.mkdir()
    path = folder / "olm.ini"
    path.write_bytes(b"fps_limit=60\r\n")
    out = tmp_path / "out.txt"
    with open(out, "wb") as output:
        result = subprocess.run([sys.executable, str(SCRIPT), "--file", str(path), "set", "fps_limit", "30"],
                                stdout=output, stderr=subprocess.PIPE, timeout=60,
                                env={"PATH": "/usr/bin:/bin", "PYTHONIOENCODING": "cp1252",
                                     "VELMORA_RULES_LIBRARY": os.environ["VELMORA_RULES_LIBRARY"]})
    assert result.returncode == 0, result.stderr
    assert path.read_bytes() == b"fps_limit=30\r\n"
    assert "fps_limit=30 guardado en" in out.read_bytes().decode("cp1252")


def test_an_unexpected_error_after_a_save_never_says_nothing_changed(tmp_path, monkeypatch, capsys):
    path = tmp_path / "olm.ini"
    path.write_bytes(b"rcas=1\r\n")
    real_print = print
    printed = []

    def failing_print(*args, **kwargs):
        if args and "guardado en" in str(args[0]):
            raise RuntimeError("salida rota")
        printed.append(args)
        real_print(*args, **kwargs)

    monkeypatch.setattr("builtins.print", failing_print)
    assert olm_settings.main(["--file", str(path), "set", "rcas", "0"]) == 1
    assert path.read_bytes() == b"rcas=0\r\n"
    message = str(printed[-1][0])
    assert "el archivo sí se guardó" in message and "no se ha cambiado nada" not in message


@pytest.mark.parametrize("data, hidden", [
    (b"\xef\xbb\xbfanisotropy=16\r\nrcas=0\r\n", "anisotropy"),
    (b"\xef\xbb\xbf  FPS_LIMIT = 30\n", "FPS_LIMIT"),
    (b"\xef\xbb\xbf# comentario\r\nrcas=0\r\n", None),
    (b"\xef\xbb\xbf# fps_limit=30 es lo que uso\r\nrcas=0\r\n", None),
    (b"\xef\xbb\xbf  #rcas=0\r\n", None),
    (b"\xef\xbb\xbf\r\nrcas=0\r\n", None),
    (b"anisotropy=16\r\n", None),
], ids=["a key", "blanks and case", "a comment", "a comment holding =", "an indented comment holding =",
        "a blank line", "no BOM"])
def test_the_setting_a_bom_hides_is_the_first_lines_key(data, hidden):
    assert olm_settings.key_hidden_by_bom(data) == hidden
