"""The built Velmora.exe, VelmoraAjustes.exe and the rulebook's olm_rules.dll as files: PE headers,
imports, exports, resources, size, package, reproducibility."""

import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("VELMORA_WINDOWS_BUILD", ROOT / "build" / "windows"))
EXE = BUILD / "Velmora.exe"
WINDOW_EXE = BUILD / "VelmoraAjustes.exe"
PROGRAMS = [EXE, WINDOW_EXE]
RULEBOOK_DLL = BUILD / "olm_rules.dll"
# user32 is loaded only for a box and shell32 not at all: importing either costs every start.
IMPORTED_DLLS = {"kernel32.dll", "msvcrt.dll"}
# The settings window: a window, its controls and the task dialog, and the font a box label is
# measured in (gdi32, which user32 loads anyway), all of them Windows' own.
WINDOW_IMPORTED_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "comctl32.dll", "gdi32.dll"}
# The settings window, with its file check (bcrypt is loaded only when it hashes), and Velmora.exe.
WINDOW_SIZE_LIMIT = 250_000
RULEBOOK_SIZE_LIMIT = 250_000
PROGRAM_SIZE_LIMIT = 200_000
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def project_version() -> str:
    match = re.search(r'set\(VELMORA_VERSION "(\d+\.\d+\.\d+)" CACHE', (ROOT / "CMakeLists.txt").read_text())
    return match.group(1)


def pe_headers(data: bytes) -> dict:
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[offset : offset + 4] == b"PE\0\0"
    machine = struct.unpack_from("<H", data, offset + 4)[0]
    optional = offset + 24
    magic, = struct.unpack_from("<H", data, optional)
    subsystem, dll_characteristics = struct.unpack_from("<HH", data, optional + 68)
    return {"machine": machine, "magic": magic, "subsystem": subsystem, "dll_characteristics": dll_characteristics}


def resource(type_id: int, name: int, path: Path = EXE) -> bytes:
    return subprocess.run(["wrestool", "-x", "--raw", f"--type={type_id}", f"--name={name}", str(path)],
                          capture_output=True, check=True, timeout=60).stdout


@pytest.mark.parametrize("program", PROGRAMS + [RULEBOOK_DLL], ids=lambda path: path.name)
def test_pe32_plus_x64_gui_with_aslr_high_entropy_and_nx(program):
    headers = pe_headers(program.read_bytes())
    assert headers["machine"] == 0x8664
    assert headers["magic"] == 0x20B
    assert headers["subsystem"] == (3 if program == RULEBOOK_DLL else 2)  # a DLL has no window of its own
    for flag, name in [(0x20, "high entropy VA"), (0x40, "dynamic base"), (0x100, "NX compatible")]:
        assert headers["dll_characteristics"] & flag, name


def imported_dlls(path: Path) -> set:
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(path)], capture_output=True, text=True,
                          check=True, timeout=60).stdout
    return {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}


def test_imports_exactly_kernel32_and_msvcrt_and_stays_small():
    assert imported_dlls(EXE) == IMPORTED_DLLS
    assert EXE.stat().st_size < PROGRAM_SIZE_LIMIT, EXE.stat().st_size


def test_the_settings_window_imports_only_windows_own_dlls_and_stays_small():
    assert imported_dlls(WINDOW_EXE) == WINDOW_IMPORTED_DLLS
    assert WINDOW_EXE.stat().st_size < WINDOW_SIZE_LIMIT, WINDOW_EXE.stat().st_size


def test_the_rulebook_dll_imports_only_windows_own_dlls_exports_only_its_interface_and_stays_small():
    assert imported_dlls(RULEBOOK_DLL) == IMPORTED_DLLS
    assert RULEBOOK_DLL.stat().st_size < RULEBOOK_SIZE_LIMIT, RULEBOOK_DLL.stat().st_size
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(RULEBOOK_DLL)], capture_output=True, text=True,
                          check=True, timeout=60).stdout
    exported = set(re.findall(r"^\s+\[\s*\d+\] (\w+)$", dump, re.M))
    header = (ROOT / "src" / "rulebook" / "olm_rules.h").read_text(encoding="utf-8")
    assert exported == set(re.findall(r"OLM_RULES_API \w+\*? (olm_\w+)\(", header))
    assert "olm_free" in exported and len(exported) > 5


@pytest.mark.parametrize("program", PROGRAMS, ids=lambda path: path.name)
def test_exactly_one_manifest_with_the_expected_settings(program):
    listing = subprocess.run(["wrestool", "-l", str(program)], capture_output=True, text=True, check=True,
                             timeout=60).stdout
    assert len(re.findall(r"--type=24 ", listing)) == 1
    assert "--type=24 --name=1 " in listing
    root = ET.fromstring(resource(24, 1, program))
    text = ET.tostring(root, encoding="unicode")
    ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v2": "urn:schemas-microsoft-com:asm.v2",
          "v3": "urn:schemas-microsoft-com:asm.v3", "c": "urn:schemas-microsoft-com:compatibility.v1",
          "ws05": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
          "ws16": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
    level = root.find(".//v2:requestedExecutionLevel", ns)
    assert level.get("level") == "asInvoker"
    supported = {e.get("Id") for e in root.findall(".//c:supportedOS", ns)}
    assert "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" in supported  # Windows 10 and 11
    assert len(supported) == 4
    assert root.find(".//ws16:dpiAwareness", ns).text.startswith("PerMonitorV2")
    assert root.find(".//ws05:dpiAware", ns).text == "true/pm"
    assert root.find(".//ws16:longPathAware", ns).text == "true"
    controls = [e for e in root.findall(".//v1:dependentAssembly/v1:assemblyIdentity", ns)
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    assert len(controls) == 1 and controls[0].get("version") == "6.0.0.0", text


def version_values(path: Path) -> dict:
    """The strings of the version information of `path`."""
    block = resource(16, 1, path).decode("utf-16-le", errors="replace")
    names = ["ProductName", "OriginalFilename", "InternalName", "CompanyName", "FileDescription", "FileVersion",
             "ProductVersion"]
    values = {}
    for name in names:
        match = re.search(name + r"\x00+([^\x00]*)\x00", block)
        values[name] = match.group(1) if match else None
    return values


@pytest.mark.parametrize("program", PROGRAMS, ids=lambda path: path.name)
def test_version_information_from_the_project_version(program):
    values = version_values(program)
    version = project_version() + ".0"
    assert values["ProductName"] == "Velmora"
    assert values["OriginalFilename"] == program.name
    assert values["InternalName"] == program.stem
    assert values["CompanyName"]
    assert values["FileDescription"]
    assert values["FileVersion"] == version
    assert values["ProductVersion"] == version
    major, minor, patch = (int(part) for part in project_version().split("."))
    fixed = resource(16, 1, program)
    signature = fixed.find(struct.pack("<I", 0xFEEF04BD))
    file_ms, file_ls = struct.unpack_from("<II", fixed, signature + 8)
    assert (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16) == (major, minor, patch)


def png_size_and_kind(data: bytes):
    assert data.startswith(PNG_SIGNATURE)
    width, height, depth, colour = struct.unpack_from(">IIBB", data, 16)
    return width, height, depth, colour


def assert_seven_rgba_pngs(entries) -> None:
    """`entries`: the (width, height, bit count, image bytes) of each entry of an icon."""
    assert len(entries) == 7
    for width, height, bits, image in entries:
        assert bits == 32
        assert png_size_and_kind(image) == (width or 256, height or 256, 8, 6)
    assert sorted(width or 256 for width, _, _, _ in entries) == ICON_SIZES


def icon_group_entries(path: Path, group_name: int) -> list:
    group = resource(14, group_name, path)
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    assert (reserved, kind) == (0, 1)
    entries = []
    for index in range(count):
        width, height, _, _, _, bits, size, image_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * index)
        image = resource(3, image_id, path)
        assert len(image) == size
        entries.append((width, height, bits, image))
    return entries


@pytest.mark.parametrize("program", PROGRAMS, ids=lambda path: path.name)
def test_the_icon_group_holds_seven_rgba_png_images(program):
    assert_seven_rgba_pngs(icon_group_entries(program, 1))


def test_the_settings_window_carries_the_programs_own_icon():
    assert icon_group_entries(WINDOW_EXE, 1) == icon_group_entries(EXE, 1)


def icon_file_entries(path: Path) -> list:
    data = path.read_bytes()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    assert (reserved, kind) == (0, 1)
    entries = []
    for index in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        entries.append((width, height, bits, data[offset : offset + size]))
    return entries


def test_the_committed_icon_file_holds_exactly_the_seven_png_entries():
    assert_seven_rgba_pngs(icon_file_entries(ROOT / "src" / "resources" / "velmora.ico"))


def test_the_icon_script_makes_the_same_entries(tmp_path):
    made = tmp_path / "velmora.ico"
    subprocess.run(["bash", str(ROOT / "scripts" / "make-icon.sh"), str(made)], check=True, capture_output=True,
                   timeout=120)
    entries = icon_file_entries(made)
    assert_seven_rgba_pngs(entries)
    committed = icon_file_entries(ROOT / "src" / "resources" / "velmora.ico")
    assert [entry[:3] for entry in entries] == [entry[:3] for entry in committed]


def test_two_builds_of_the_same_sources_are_identical(tmp_path):
    second = tmp_path / "again"
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(second), "-G", "Ninja",
                    f"-DCMAKE_TOOLCHAIN_FILE={ROOT / 'cmake' / 'mingw-w64-x86_64.cmake'}",
                    "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DVELMORA_TEST_PROGRAMS=OFF",
                    "-DVELMORA_WINDOWS_UNIT_TESTS=OFF"],
                   check=True, capture_output=True, timeout=300)
    subprocess.run(["cmake", "--build", str(second), "--target", "Velmora"], check=True, capture_output=True,
                   timeout=600)
    assert (second / "Velmora.exe").read_bytes() == EXE.read_bytes()
    # The setup made from them too.
    build_package(second)
    build_package(BUILD)
    assert (second / "VelmoraAjustes.exe").read_bytes() == WINDOW_EXE.read_bytes()
    assert (second / "olm_rules.dll").read_bytes() == RULEBOOK_DLL.read_bytes()
    assert setup_of(second).read_bytes() == setup_of(BUILD).read_bytes()


def build_package(build: Path) -> None:
    subprocess.run(["cmake", "--build", str(build), "--target", "package"], check=True, capture_output=True,
                   timeout=300)


def setup_of(build: Path) -> Path:
    return build / "package" / f"Velmora-{project_version()}-win64-setup.exe"


def test_the_setup_sits_beside_the_zip_with_the_icon_and_version_information():
    build_package(BUILD)
    setup = setup_of(BUILD)
    assert (BUILD / "package" / f"Velmora-{project_version()}-win64.zip").exists()
    headers = pe_headers(setup.read_bytes())
    assert (headers["machine"], headers["magic"], headers["subsystem"]) == (0x8664, 0x20B, 2)
    listing = subprocess.run(["wrestool", "-l", str(setup)], capture_output=True, text=True, check=True,
                             timeout=60).stdout
    [group] = re.findall(r"--type=14 --name=(\d+) ", listing)
    assert_seven_rgba_pngs(icon_group_entries(setup, int(group)))
    values = version_values(setup)
    assert (values["ProductName"], values["FileDescription"]) == ("Velmora", "Instalador de Velmora")
    assert values["FileVersion"] == values["ProductVersion"] == project_version()
    # A per-user setup: Windows must not ask for an administrator.
    level = ET.fromstring(resource(24, 1, setup)).find(".//{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")
    assert level.get("level") == "asInvoker"
    # The program alone, with the setup's pictures and texts and its uninstaller (built whole
    # beforehand, to describe itself): a small download. Each program's own limit is checked above;
    # this is what the three of them, the scripts and the setup weigh together.
    assert setup.stat().st_size < 475_000, setup.stat().st_size


def test_the_package_holds_the_installation_folder():
    build_package(BUILD)
    [archive] = (BUILD / "package").glob("Velmora-*-win64.zip")
    with zipfile.ZipFile(archive) as package:
        entries = package.namelist()
    names = sorted(Path(n).name for n in entries if not n.endswith("/"))
    assert names == ["Velmora.exe", "VelmoraAjustes.exe", "olm_check_run.py", "olm_crash_report.py",
                     "olm_file_list.py", "olm_files.sha256", "olm_folder_lock.py", "olm_game_start.py",
                     "olm_launcher.py", "olm_launcher.pyw", "olm_no_qt.py", "olm_prerequisite.py", "olm_qt.py",
                     "olm_report_privacy.py",
                     "olm_rules.dll", "olm_rules.py", "olm_run_log.py",
                     "olm_running_game.py", "olm_settings.py", "olm_single_instance.py", "olm_support_report.py", "olm_window.py", "olm_window_model.py",
                     "olm_window_words.py"]
    # One top folder of the game's name, without the version: the next version's ZIP unpacks over this
    # one, and no olm.ini in it replaces the player's.
    assert {n.split("/", 1)[0] for n in entries} == {"Velmora"}
    # The setup carries the default settings file: the same the launcher makes when the player has none.
    settings_bytes = (BUILD / "generated" / "olm.ini").read_bytes()
    settings_text = settings_bytes.decode("utf-8")
    for key, default in [("fps_limit", "60"), ("anisotropy", "8"), ("rcas", "1"), ("frames_queued", "1"),
                         ("async_shaders", "1")]:
        assert re.search(rf"^# {key}\b.*por defecto {default}", settings_text, re.M), key
    staged = next((BUILD / "package" / "_CPack_Packages" / "win64" / "External").glob("Velmora-*/olm.ini"))
    assert staged.read_bytes() == settings_bytes
    sys.path.insert(0, str(ROOT / "gui"))
    # The settings module reads the five settings from the rulebook built for this machine.
    os.environ.setdefault("VELMORA_RULES_LIBRARY", str(ROOT / "build" / "native" / "libolm_rules.so"))
    import olm_settings

    assert settings_bytes == olm_settings.DEFAULT_FILE_BYTES


def test_wine_finds_nothing_wrong_with_the_manifest(make_install):
    install = make_install()
    install.add_probe("bin/olm_engine.exe")
    result = install.run("--play")
    assert result.exit_code == 0
    # wineboot finishing the prefix's start-up may write its own complaint into the first run's output.
    errors = [line for line in result.stderr.splitlines() if ":err:" in line and ":err:wineboot:" not in line]
    assert errors == []
