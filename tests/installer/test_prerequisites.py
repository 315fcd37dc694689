"""A game that ships the Visual C++ runtime's installer as a prerequisite (VELMORA_PREREQUISITES),
installed under Wine: the setup runs it only where the registry says the runtime is missing or
older, with Windows' permission prompt, and says how it ended. The installer is a stand-in that
records its start and ends with the code it is given."""

import json
import os
import subprocess
from pathlib import Path

import pytest

from setup_builds import BUILD_DIR, SAMPLE_GAME
from test_setup import ROOT, new_folder, wine_reg
from wine_session import windows_path
from wizard import NEXT, Started, Wizard

STAND_IN = BUILD_DIR / "tests" / "probes" / "vc_redist" / "vc_redist.x64.exe"
RUNTIME_KEY = r"HKLM\SOFTWARE\Microsoft\VisualStudio\14.0\VC\Runtimes\x64"
NAME = "Microsoft Visual C++ 2015-2022 Redistributable (x64)"


@pytest.fixture(scope="module")
def setup_with_runtime(setups) -> Path:
    """The sample game's setup with the stand-in as its prerequisite (14.38.33135)."""
    build = ROOT / "build" / "prerequisites-game"
    subprocess.run(["cmake", "--preset", "windows", "-B", str(build), f"-DVELMORA_GAME_DIR={SAMPLE_GAME}",
                    "-DVELMORA_TEST_PROGRAMS=OFF", "-DVELMORA_WINDOWS_UNIT_TESTS=OFF",
                    f"-DVELMORA_PREREQUISITES={STAND_IN}"], cwd=ROOT, check=True, capture_output=True, timeout=300)
    subprocess.run(["cmake", "--build", str(build), "--target", "package"], check=True, capture_output=True,
                   timeout=600)
    [setup] = (build / "package").glob("Velmora-*-win64-setup.exe")
    return setup


def runtime_installed(session, version: tuple | None) -> None:
    """The x64 runtime's registry values as its installer leaves them, or none."""
    wine_reg(session, "delete", RUNTIME_KEY, "/f", "/reg:64")
    wine_reg(session, "delete", RUNTIME_KEY, "/f", "/reg:32")
    if version is None:
        return
    for value, number in zip(("Installed", "Major", "Minor", "Bld"), (1, *version)):
        assert wine_reg(session, "add", RUNTIME_KEY, "/v", value, "/t", "REG_DWORD", "/d", str(number), "/f",
                        "/reg:64").returncode == 0


def a_folder_whose_installer_ends_with(session, code: int) -> Path:
    """A first installation's folder, where the stand-in will find the code it ends with."""
    folder = new_folder(session)
    (folder / "prerequisites").mkdir(parents=True)
    (folder / "prerequisites" / "vc_redist.x64.exe.exitcode").write_text(str(code))
    return folder


def starts_of_the_installer(folder: Path) -> list:
    record = folder / "prerequisites" / "vc_redist.x64.exe.jsonl"
    return [json.loads(line)["argv"][1:] for line in record.read_text().splitlines()] if record.exists() else []


@pytest.mark.parametrize("installed, code, arguments, exit_code", [
    (None, 0, "/PREREQUISITES", 0),
    (None, 1638, "/PREREQUISITES", 0),
    (None, 3010, "/PREREQUISITES", 0),
    (None, 1602, "/PREREQUISITES", 5),
    (None, 1603, "/PREREQUISITES", 5),
    ((14, 20, 27508), 0, "/PREREQUISITES", 0),  # older than the installer: run
    ((14, 38, 33135), 1603, "/PREREQUISITES", 0),  # the twin, the same version there: not run
    ((14, 40, 33810), 1603, "/PREREQUISITES", 0),  # newer: not run
    (None, 1603, "", 0),  # silent without the switch: never run
], ids=["0", "1638", "3010", "1602", "1603", "older", "same", "newer", "no switch"])
def test_a_silent_setup_runs_the_runtimes_installer_only_where_it_is_lacking_and_only_when_asked(
        installer_wine, setup_with_runtime, installed, code, arguments, exit_code):
    runtime_installed(installer_wine, installed)
    folder = a_folder_whose_installer_ends_with(installer_wine, code)
    result = installer_wine.run(setup_with_runtime, f"/S {arguments} /D={windows_path(folder)}".replace("  ", " "),
                                trace=False)
    assert result.exit_code == exit_code
    lacking = installed is None or installed < (14, 38, 33135)
    assert starts_of_the_installer(folder) == ([["/install", "/quiet", "/norestart"]] if lacking and arguments else [])
    # The game is installed whatever its prerequisite did, and its installer stays for later.
    assert (folder / "Velmora.exe").exists()
    assert (folder / "prerequisites" / "vc_redist.x64.exe").read_bytes() == STAND_IN.read_bytes()
    assert "installer=vc_redist.x64.exe" in (folder / "prerequisites" / "prerequisites.txt").read_text()


@pytest.mark.parametrize("code, said", [
    (3010, f"«{NAME}» se ha instalado. Reinicia el equipo antes de jugar."),
    (1603, f"«{NAME}» no se ha instalado: su instalador terminó con el código 1603.\r\n\r\nPuedes instalarlo más "
           "tarde con «Instalar ahora» en la ventana de ajustes de Velmora"),
], ids=["a restart", "a failure"])
def test_the_pages_say_what_windows_lacks_run_its_installer_and_say_how_it_ended(installer_wine, setup_with_runtime,
                                                                                 code, said):
    runtime_installed(installer_wine, None)
    folder = a_folder_whose_installer_ends_with(installer_wine, code)
    wizard = Wizard(installer_wine)
    run = Started(installer_wine, setup_with_runtime, f"/D={windows_path(folder)}")
    wizard.wait_for("Te damos la bienvenida a Velmora")
    wizard.click(NEXT)
    chosen = wizard.wait_for("Carpeta de instalación")
    # The page that follows starts the work: this one leads on to it.
    assert "Pulsa Siguiente para continuar." in chosen.text and "Pulsa Instalar" not in chosen.text
    wizard.click(NEXT)
    page = wizard.wait_for("Lo que tu Windows necesita")
    assert f"A tu Windows le falta lo siguiente, que Velmora necesita para funcionar:\r\n\r\n    «{NAME}»" in page.text
    assert "Windows te pedirá permiso para instalarlo" in page.text and "Pulsa Instalar para empezar." in page.text
    assert page.control(NEXT) == "&Instalar"
    wizard.click(NEXT)
    finish = wizard.wait_for("Ya puedes jugar a Velmora")
    assert said in finish.text, finish.text
    wizard.click(NEXT)
    assert run.exit_code() == 0
    assert starts_of_the_installer(folder) == [["/install", "/passive", "/norestart"]]


def test_where_windows_has_the_runtime_the_pages_are_as_without_prerequisites(installer_wine, setup_with_runtime):
    runtime_installed(installer_wine, (14, 38, 33135))
    folder = a_folder_whose_installer_ends_with(installer_wine, 0)
    wizard = Wizard(installer_wine)
    run = Started(installer_wine, setup_with_runtime, f"/D={windows_path(folder)}")
    wizard.wait_for("Te damos la bienvenida a Velmora")
    wizard.click(NEXT)
    chosen = wizard.wait_for("Carpeta de instalación")
    assert "Pulsa Instalar para empezar." in chosen.text
    assert chosen.control(NEXT) == "&Instalar"
    wizard.click(NEXT)
    finish = wizard.wait_for("Ya puedes jugar a Velmora")
    assert NAME not in finish.text
    wizard.click(NEXT)
    assert run.exit_code() == 0
    assert starts_of_the_installer(folder) == []


def test_over_an_installation_the_prerequisites_page_starts_the_update(installer_wine, setup_with_runtime):
    runtime_installed(installer_wine, None)
    folder = a_folder_whose_installer_ends_with(installer_wine, 0)
    assert installer_wine.run(setup_with_runtime, f"/S /D={windows_path(folder)}", trace=False).exit_code == 0
    assert wine_reg(installer_wine, "add", r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora", "/v",
                    "DisplayVersion", "/t", "REG_SZ", "/d", "0.9.0", "/f").returncode == 0
    wizard = Wizard(installer_wine)
    run = Started(installer_wine, setup_with_runtime)
    welcome = wizard.wait_for("Se actualizará")
    # The welcome leads on to the page that starts the work, which takes its button.
    assert "Pulsa Siguiente para continuar." in welcome.text and "Pulsa Actualizar" not in welcome.text
    assert welcome.control(NEXT) != "&Actualizar"
    wizard.click(NEXT)
    page = wizard.wait_for("Lo que tu Windows necesita")
    assert "Pulsa Actualizar para empezar." in page.text and page.control(NEXT) == "&Actualizar"
    wizard.click(NEXT)
    finish = wizard.wait_for("se ha actualizado a la versión")
    assert f"«{NAME}» se ha instalado." in finish.text
    wizard.click(NEXT)
    assert run.exit_code() == 0
    assert starts_of_the_installer(folder) == [["/install", "/passive", "/norestart"]]
