"""A signed release: Velmora.exe, every program and DLL of the packaged game, the setup and its
uninstaller carry Authenticode signatures made with a throwaway key, a program the studio signed
itself keeps its signature, the password shows nowhere and is on no command line, and a
half-configured build stops."""

import os
import shutil
import subprocess
import zipfile
from pathlib import Path

import pytest

import test_artefact as artefact
from wine_session import windows_path

ROOT = Path(__file__).resolve().parents[2]
PASSWORD = "clave-de-prueba-Ñ7x"
SIGN_TIME = "1760000000"
# The Authenticode certificate table: data directory 4 of the optional header.
SECURITY_DIRECTORY = 4


def make_key(folder: Path, name: str) -> Path:
    """A throwaway code-signing certificate and its key in a PKCS#12 file with a password."""
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "password.txt").write_text(PASSWORD + "\n", encoding="utf-8")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:3072", "-nodes", "-keyout", "key.pem", "-out",
                    "cert.pem", "-days", "30", "-subj", f"/CN={name}", "-addext",
                    "extendedKeyUsage=codeSigning", "-addext", "keyUsage=digitalSignature"],
                   cwd=folder, check=True, capture_output=True, timeout=120)
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", "key.pem", "-in", "cert.pem", "-out", "key.p12",
                    "-passout", "file:password.txt"], cwd=folder, check=True, capture_output=True, timeout=60)
    return folder


@pytest.fixture(scope="session")
def signing_key(tmp_path_factory):
    folder = make_key(tmp_path_factory.mktemp("signing-key"), "Velmora Test Signing")
    (folder / "wrong-password.txt").write_text("not-the-password\n", encoding="utf-8")
    return folder


@pytest.fixture(scope="session")
def signed_game(tmp_path_factory) -> dict:
    """A game folder with an unsigned engine and DLL, and a program its studio signed with a key
    of its own beforehand."""
    studio = make_key(tmp_path_factory.mktemp("studio-key"), "Studio Test Signing")
    game = tmp_path_factory.mktemp("signed-game") / "game"
    subprocess.run(["bash", str(ROOT / "scripts" / "make-sample-game.sh"), str(game)], check=True,
                   capture_output=True, timeout=600)
    engine = game / "bin" / "olm_engine.exe"
    # Any PE file serves as a DLL to sign; the extension is what the release looks at.
    shutil.copy(engine, game / "bin" / "olm_helper.dll")
    presigned = game / "bin" / "olm_studio_tool.exe"
    subprocess.run(["osslsigncode", "sign", "-pkcs12", str(studio / "key.p12"), "-readpass",
                    str(studio / "password.txt"), "-n", "Studio", "-h", "sha256", "-in", str(engine), "-out",
                    str(presigned)], check=True, capture_output=True, timeout=120)
    return {"folder": game, "studio": studio, "presigned": presigned.read_bytes()}


def signer_stand_in(folder: Path) -> tuple:
    """A stand-in for osslsigncode that writes down each argument it gets, one a line, and then
    runs the real one with them."""
    record = folder / "signer-arguments.txt"
    stand_in = folder / "osslsigncode"
    stand_in.write_text("#!/bin/sh\n"
                        f"for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done >> '{record}'\n"
                        f"exec '{shutil.which('osslsigncode')}' \"$@\"\n", encoding="utf-8")
    stand_in.chmod(0o755)
    return stand_in, record


def configure_and_package(build: Path, *variables: str) -> subprocess.CompletedProcess:
    """Configures `build` with the variables and builds the package target; output of both, together."""
    configure = subprocess.run(["cmake", "--preset", "windows", "-B", str(build), "-DVELMORA_TEST_PROGRAMS=OFF",
                                "-DVELMORA_WINDOWS_UNIT_TESTS=OFF", *variables], cwd=ROOT, capture_output=True,
                               text=True, timeout=300)
    if configure.returncode != 0:
        return configure
    built = subprocess.run(["cmake", "--build", str(build), "--target", "package"], capture_output=True, text=True,
                           timeout=600)
    built.stdout = configure.stdout + built.stdout
    built.stderr = configure.stderr + built.stderr
    return built


def signing_variables(key: Path, password_file: str = "password.txt") -> list:
    return [f"-DVELMORA_SIGN_PKCS12={key / 'key.p12'}", f"-DVELMORA_SIGN_PASSWORD_FILE={key / password_file}",
            f"-DVELMORA_SIGN_TIME={SIGN_TIME}"]


@pytest.fixture(scope="session")
def signed_build(signing_key, signed_game, tmp_path_factory):
    """A signed release with a game, signed through the stand-in for osslsigncode."""
    folder = tmp_path_factory.mktemp("signed")
    build = folder / "build"
    stand_in, record = signer_stand_in(folder)
    result = configure_and_package(build, *signing_variables(signing_key), f"-DVELMORA_GAME_DIR={signed_game['folder']}",
                                   f"-DVELMORA_OSSLSIGNCODE={stand_in}")
    assert result.returncode == 0, result.stdout + result.stderr
    result.signer_arguments = record.read_text(encoding="utf-8").splitlines()
    return build, result


def setup_in(build: Path) -> Path:
    [setup] = (build / "package").glob("Velmora-*-win64-setup.exe")
    return setup


def verify(path: Path, key: Path) -> str:
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", str(key / "cert.pem"), "-in", str(path)],
                            capture_output=True, text=True, timeout=60)
    assert result.returncode == 0 and "Succeeded" in result.stdout, f"{path.name}:\n{result.stdout}{result.stderr}"
    return result.stdout


def certificate_table_size(path: Path) -> int:
    data = path.read_bytes()
    optional = int.from_bytes(data[0x3C:0x40], "little") + 24
    entry = optional + 112 + 8 * SECURITY_DIRECTORY  # PE32+: data directories start at 112
    return int.from_bytes(data[entry + 4:entry + 8], "little")


def test_the_program_in_the_zip_and_the_setup_are_signed_and_still_well_formed(signed_build, signing_key, tmp_path):
    build, _ = signed_build
    [archive] = (build / "package").glob("Velmora-*-win64.zip")
    with zipfile.ZipFile(archive) as package:
        [name] = [n for n in package.namelist() if n.endswith("/Velmora.exe")]
        (tmp_path / "Velmora.exe").write_bytes(package.read(name))
    program, setup = tmp_path / "Velmora.exe", setup_in(build)
    assert "Velmora" in verify(program, signing_key) and verify(setup, signing_key)
    assert program.read_bytes() == (build / "Velmora.exe").read_bytes()
    for signed in (program, setup):
        assert certificate_table_size(signed) > 0
        headers = artefact.pe_headers(signed.read_bytes())
        assert (headers["machine"], headers["magic"], headers["subsystem"]) == (0x8664, 0x20B, 2)
    assert artefact.imported_dlls(program) == artefact.IMPORTED_DLLS
    assert artefact.version_values(program) == artefact.version_values(artefact.EXE)
    assert artefact.version_values(setup)["FileDescription"] == "Instalador de Velmora"
    assert b"asInvoker" in artefact.resource(24, 1, program) and b"asInvoker" in artefact.resource(24, 1, setup)
    # The settings window is signed as it is linked, like the program, and packaged as built.
    with zipfile.ZipFile(archive) as package:
        [name] = [n for n in package.namelist() if n.endswith("/VelmoraAjustes.exe")]
        window = package.read(name)
    assert window == (build / "VelmoraAjustes.exe").read_bytes()
    assert certificate_table_size(build / "VelmoraAjustes.exe") > 0
    # The default build carries no signature at all.
    assert certificate_table_size(artefact.EXE) == 0
    assert certificate_table_size(artefact.WINDOW_EXE) == 0


def verify_every_program(folder: Path, signing_key: Path, signed_game: dict) -> list:
    """Every .exe and .dll under `folder` verifies: the studio's program with the studio's
    certificate and its bytes as the studio signed it, every other one with ours. Their names."""
    programs = sorted(p for p in folder.rglob("*") if p.suffix.lower() in (".exe", ".dll"))
    for program in programs:
        if program.name == "olm_studio_tool.exe":
            assert program.read_bytes() == signed_game["presigned"], "the studio's signature stays as it was"
            assert "Studio" in verify(program, signed_game["studio"])
        else:
            verify(program, signing_key)
    return [str(p.relative_to(folder)) for p in programs]


def test_every_program_and_dll_in_the_zip_is_signed_and_a_program_signed_before_keeps_its_signature(
        signed_build, signing_key, signed_game, tmp_path):
    build, _ = signed_build
    [archive] = (build / "package").glob("Velmora-*-win64.zip")
    with zipfile.ZipFile(archive) as package:
        package.extractall(tmp_path)
    names = verify_every_program(tmp_path, signing_key, signed_game)
    assert {name.split("/", 1)[1] for name in names} == {
        "Velmora.exe", "VelmoraAjustes.exe", "olm_rules.dll", "bin/olm_engine.exe", "bin/olm_helper.dll",
        "bin/olm_studio_tool.exe"}
    # The same files in the game folder stay unsigned: only what is packaged is signed.
    assert certificate_table_size(signed_game["folder"] / "bin" / "olm_engine.exe") == 0


def test_the_installed_programs_are_signed_and_the_program_plays(signed_build, signing_key, signed_game, wine,
                                                                 make_install):
    build, _ = signed_build
    folder = wine.work / "signed-install" / "Velmora"
    result = wine.run(setup_in(build), f"/S /D={windows_path(folder)}", trace=False)
    assert result.exit_code == 0
    assert verify_every_program(folder, signing_key, signed_game) == [
        "Desinstalar.exe", "Velmora.exe", "VelmoraAjustes.exe", "bin/olm_engine.exe", "bin/olm_helper.dll",
        "bin/olm_studio_tool.exe", "olm_rules.dll"]
    # The signed program runs the engine as the unsigned one does.
    install = make_install()
    shutil.copy(folder / "Velmora.exe", install.exe)
    install.add_probe("bin/olm_engine.exe", exit_code=3)
    played = install.run("--play")
    assert played.exit_code == 3 and played.message_boxes == []
    [record] = install.records("bin/olm_engine.exe")
    assert record["cwd"] == install.win


def test_two_signed_builds_at_the_same_signing_time_are_identical(signed_build, signing_key, signed_game, tmp_path):
    build, _ = signed_build
    again = tmp_path / "again"
    result = configure_and_package(again, *signing_variables(signing_key),
                                   f"-DVELMORA_GAME_DIR={signed_game['folder']}")
    assert result.returncode == 0, result.stdout + result.stderr
    assert (again / "Velmora.exe").read_bytes() == (build / "Velmora.exe").read_bytes()
    assert setup_in(again).read_bytes() == setup_in(build).read_bytes()


def test_the_password_shows_nowhere_and_is_on_no_command_line(signed_build, signing_key):
    build, result = signed_build
    secret = PASSWORD.encode("utf-8")
    assert PASSWORD not in result.stdout + result.stderr
    # Every signature went through the stand-in, which the password reached through its file only.
    arguments = result.signer_arguments
    assert arguments.count("sign") >= 5, "the program, the engine, the DLL, the uninstaller and the setup"
    assert str(signing_key / "password.txt") in arguments
    assert [a for a in arguments if PASSWORD in a] == []
    assert secret not in (build / "CMakeCache.txt").read_bytes()
    holding = [str(p) for p in build.rglob("*") if p.is_file() and not p.is_symlink() and secret in p.read_bytes()]
    assert holding == []


def test_a_wrong_password_fails_the_build_and_names_the_file_not_the_password(signed_build, signing_key, tmp_path):
    # signed_build: the same build with the right password succeeds. An unsigned build's packages in
    # the same folder first: a failed signed build must leave none that looks like its own.
    assert configure_and_package(tmp_path / "build").returncode == 0
    assert list((tmp_path / "build").glob("package/Velmora-*"))
    result = configure_and_package(tmp_path / "build", *signing_variables(signing_key, "wrong-password.txt"))
    output = result.stdout + result.stderr
    assert result.returncode != 0
    assert "Could not sign" in output and str(signing_key / "wrong-password.txt") in output
    assert "not-the-password" not in output and PASSWORD not in output
    assert not list((tmp_path / "build").glob("package/Velmora-*"))
    # Each one it removed is named, so that the studio knows where they went.
    assert "Removed the earlier build's packages" in output and "Velmora-1.0.0-win64-setup.exe" in output


@pytest.mark.parametrize("variables, named", [
    (["-DVELMORA_SIGN_PKCS12={key}/key.p12"], "VELMORA_SIGN_PASSWORD_FILE"),
    (["-DVELMORA_SIGN_PASSWORD_FILE={key}/password.txt"], "VELMORA_SIGN_PKCS12"),
    (["-DVELMORA_SIGN_TIME=1760000000"], "VELMORA_SIGN_PKCS12"),
], ids=["key without password", "password without key", "signing time alone"])
def test_half_configured_signing_stops_configure(signed_build, signing_key, tmp_path, variables, named):
    # signed_build: configured with both, the same build signs.
    configure = subprocess.run(["cmake", "--preset", "windows", "-B", str(tmp_path / "build"),
                                "-DVELMORA_TEST_PROGRAMS=OFF", "-DVELMORA_WINDOWS_UNIT_TESTS=OFF",
                                *[v.format(key=signing_key) for v in variables]],
                               cwd=ROOT, capture_output=True, text=True, timeout=300)
    assert configure.returncode != 0
    assert named in configure.stderr
    assert PASSWORD not in configure.stdout + configure.stderr


@pytest.mark.parametrize("timestamp_url, warned", [("", True), ("http://timestamp.example.com", False)],
                         ids=["no timestamp server", "the twin, a timestamp server"])
def test_signing_without_a_timestamp_warns_what_follows(signing_key, tmp_path, timestamp_url, warned):
    configure = subprocess.run(["cmake", "--preset", "windows", "-B", str(tmp_path / "build"),
                                "-DVELMORA_TEST_PROGRAMS=OFF", "-DVELMORA_WINDOWS_UNIT_TESTS=OFF",
                                *signing_variables(signing_key), f"-DVELMORA_SIGN_TIMESTAMP_URL={timestamp_url}"],
                               cwd=ROOT, capture_output=True, text=True, timeout=300)
    assert configure.returncode == 0, configure.stderr
    words = " ".join(configure.stderr.split())
    assert ("stop being valid when the certificate expires" in words) == warned, words


def test_every_signature_describes_the_game_by_its_own_name(signed_build, signing_key, tmp_path):
    build, result = signed_build
    arguments = result.signer_arguments
    described = [arguments[i + 1] for i, argument in enumerate(arguments) if argument == "-n"]
    assert len(described) == arguments.count("sign") and set(described) == {"Velmora"}
    # A studio's game: the signature describes it by its name as written, whatever a title holds.
    name = 'Tom & Ana: "El Regreso"; $2 \\ ¿fin?'
    stand_in, record = signer_stand_in(tmp_path)
    configured = subprocess.run(["cmake", "--preset", "windows", "-B", str(tmp_path / "build"),
                                 "-DVELMORA_TEST_PROGRAMS=OFF", "-DVELMORA_WINDOWS_UNIT_TESTS=OFF",
                                 f"-DVELMORA_GAME_NAME={name}", f"-DVELMORA_OSSLSIGNCODE={stand_in}",
                                 *signing_variables(signing_key)],
                                cwd=ROOT, capture_output=True, text=True, timeout=300)
    assert configured.returncode == 0, configured.stderr
    # The packaging's own signing command, read back as CPack reads it, on a copy of the program.
    script = tmp_path / "sign.cmake"
    program = tmp_path / "Velmora.exe"
    shutil.copy(artefact.EXE, program)
    script.write_text(f'include("{tmp_path / "build" / "CPackConfig.cmake"}")\n'
                      f'execute_process(COMMAND ${{CPACK_VELMORA_SIGN_COMMAND}} "{program}" COMMAND_ERROR_IS_FATAL ANY)\n',
                      encoding="utf-8")
    subprocess.run(["cmake", "-P", str(script)], check=True, capture_output=True, timeout=120)
    arguments = record.read_text(encoding="utf-8").splitlines()
    assert arguments[arguments.index("-n") + 1] == name
    assert name in verify(program, signing_key)
