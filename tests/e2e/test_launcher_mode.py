"""Launcher mode of the real Velmora.exe: which script it starts, how, and when it gives up."""

import shutil

import pytest

from boxes import ERROR_BOX, LAUNCHER_BOX, LAUNCHER_CAPTION, LAUNCHER_QUESTION, NO_ENGINE_BOX
from wine_session import environment_of, lookup, windows_path
from wizard import Wizard

CREATE_NO_WINDOW = 0x08000000


def launcher_install(make_install, name=None, pythonw=True, python=True):
    install = make_install(name)
    install.add_launcher_scripts()
    if pythonw:
        install.add_probe("pythonw.exe")
    if python:
        install.add_probe("python.exe")
    return install


def assert_started_pythonw(install, result):
    assert result.exit_code == 0
    assert result.message_boxes == []
    [start] = result.process_starts
    assert start["command_line"] == f'pythonw "{install.win}\\olm_launcher.pyw"'
    assert (start["inherit"], start["flags"], start["environment"]) == (0, 0, 0)
    assert start["cwd"] == install.win
    [record] = install.wait_for_records("pythonw.exe")
    assert record["module"] == f"{install.win}\\pythonw.exe"
    assert record["commandLine"] == f'pythonw "{install.win}\\olm_launcher.pyw"'
    assert record["argv"] == ["pythonw", f"{install.win}\\olm_launcher.pyw"]
    assert record["cwd"] == install.win
    assert install.records("python.exe") == []


def test_no_arguments_start_the_windowless_script_through_pythonw(make_install):
    install = launcher_install(make_install)
    result = install.run()
    assert_started_pythonw(install, result)
    assert result.environment_changes == [] and result.dll_directories == []


@pytest.mark.parametrize(
    "arguments",
    ["-l", "--gui", "--launcher", "-p --gui", "x -l y", "--play C:\\game.bin --launcher", '"" -p -l'],
)
def test_a_launcher_option_anywhere_wins(make_install, arguments):
    install = launcher_install(make_install)
    install.add_probe("bin/olm_engine.exe")
    assert_started_pythonw(install, install.run(arguments))
    assert install.records("bin/olm_engine.exe") == []


@pytest.mark.parametrize("arguments", ["-P", "--GUI", "--gui=1", "-lp", "--Launcher"])
def test_near_misses_are_not_launcher_options(make_install, arguments):
    install = launcher_install(make_install)
    install.add_probe("bin/olm_engine.exe")
    result = install.run(arguments)
    assert result.exit_code == 0
    assert install.records("pythonw.exe") == []
    [record] = install.records("bin/olm_engine.exe")
    # Starting with "-", they take the default form: boot image, --app0, root, then the argument.
    assert record["argv"][2:] == ["--app0", f"{install.win}\\WKZD58301", arguments]


@pytest.mark.parametrize("missing", ["olm_launcher.pyw", "olm_launcher.py", "olm_settings.py"])
def test_a_missing_script_shows_the_launcher_box_and_starts_nothing(make_install, missing):
    install = launcher_install(make_install)
    (install.folder / missing).unlink()
    result = install.run()
    assert result.exit_code == 1
    assert result.message_boxes == [LAUNCHER_BOX]
    assert result.boxes_dismissed == 1
    assert result.process_starts == []
    assert install.records("pythonw.exe") == [] and install.records("python.exe") == []


def test_without_pythonw_the_console_script_starts_through_python_without_a_window(make_install):
    install = launcher_install(make_install, pythonw=False)
    result = install.run()
    assert result.exit_code == 0
    assert result.message_boxes == []
    first, second = result.process_starts
    assert first["command_line"] == f'pythonw "{install.win}\\olm_launcher.pyw"'
    assert second["command_line"] == f'python "{install.win}\\olm_launcher.py"'
    assert (second["inherit"], second["flags"]) == (0, CREATE_NO_WINDOW)
    assert second["cwd"] == install.win
    [record] = install.wait_for_records("python.exe")
    assert record["argv"] == ["python", f"{install.win}\\olm_launcher.py"]
    assert record["cwd"] == install.win


def test_without_any_python_or_the_settings_window_the_launcher_box_shows(make_install):
    install = launcher_install(make_install, pythonw=False, python=False)
    result = install.run()
    assert result.exit_code == 1
    assert [start["command_line"] for start in result.process_starts] == [
        f'pythonw "{install.win}\\olm_launcher.pyw"', f'python "{install.win}\\olm_launcher.py"',
        f'pyw -3 "{install.win}\\olm_launcher.pyw"']
    assert result.message_boxes == [LAUNCHER_BOX]


def add_settings_window(install):
    shutil.copy(install.session.build_dir / "VelmoraAjustes.exe", install.folder / "VelmoraAjustes.exe")


def close_settings_window(install):
    driver = Wizard(install.session, title="Velmora")
    page = driver.wait_for("Límite de fotogramas por segundo")
    driver.close()
    driver.wait_until_closed()
    return page


@pytest.mark.parametrize("scripts", [True, False], ids=["no Python", "no scripts either"])
def test_without_any_python_velmoras_own_settings_window_opens_and_no_box_shows(make_install, scripts):
    install = launcher_install(make_install, pythonw=False, python=False)
    if not scripts:
        for name in install.LAUNCHER_SCRIPTS:
            (install.folder / name).unlink()
    add_settings_window(install)
    result = install.run()
    assert result.exit_code == 0
    assert result.message_boxes == []
    window_start = result.process_starts[-1]
    assert window_start["command_line"] == f'"{install.win}\\VelmoraAjustes.exe"'
    assert window_start["cwd"] == install.win
    assert len(result.process_starts) == (4 if scripts else 1)
    close_settings_window(install)


@pytest.mark.parametrize("pythonw", [True, False], ids=["pythonw", "python"])
def test_a_python_that_starts_the_script_wins_over_the_settings_window(make_install, pythonw):
    install = launcher_install(make_install, pythonw=pythonw)
    add_settings_window(install)
    result = install.run()
    assert result.exit_code == 0
    assert result.message_boxes == []
    assert not any("VelmoraAjustes" in start["command_line"] for start in result.process_starts)
    install.wait_for_records("pythonw.exe" if pythonw else "python.exe")


@pytest.mark.parametrize("answer, code", [("yes", 7), ("no", 1)], ids=["Sí plays as --play would", "No plays nothing"])
def test_the_launcher_box_asks_whether_to_play(make_install, answer, code):
    install = launcher_install(make_install, pythonw=False, python=False)
    install.add_probe("bin/olm_engine.exe", exit_code=7)
    result = install.run(answer=answer)
    assert result.message_boxes == [LAUNCHER_BOX]
    assert result.exit_code == code
    if answer == "no":
        assert install.records("bin/olm_engine.exe") == []
        assert result.environment_changes == []
        return
    [record] = install.records("bin/olm_engine.exe")
    d = install.win
    assert record["argv"] == [f"{d}\\bin\\olm_engine.exe", f"{d}\\out\\olm_test\\boot-linked.bin", "--app0",
                              f"{d}\\WKZD58301"]
    assert lookup(environment_of(record), "KEST_CONFIG") == f"{d}\\olm.ini"
    assert (install.folder / "game_last_run.log").exists()


def test_yes_without_an_engine_ends_on_the_engine_box(make_install):
    install = launcher_install(make_install, pythonw=False, python=False)
    result = install.run(answer="yes")
    assert result.message_boxes == [LAUNCHER_BOX, NO_ENGINE_BOX]
    assert result.exit_code == 1


def test_with_only_the_python_launcher_for_windows_pyw_starts_the_windowless_script(make_install):
    install = launcher_install(make_install, pythonw=False, python=False)
    install.add_probe("pyw.exe")
    result = install.run()
    assert result.exit_code == 0
    assert result.message_boxes == []
    *_, third = result.process_starts
    assert third["command_line"] == f'pyw -3 "{install.win}\\olm_launcher.pyw"'
    assert (third["inherit"], third["flags"], third["environment"]) == (0, 0, 0)
    assert third["cwd"] == install.win
    [record] = install.wait_for_records("pyw.exe")
    assert record["commandLine"] == f'pyw -3 "{install.win}\\olm_launcher.pyw"'
    assert record["argv"] == ["pyw", "-3", f"{install.win}\\olm_launcher.pyw"]
    assert record["cwd"] == install.win


@pytest.mark.parametrize("present, started", [("pythonw.exe", "pythonw"), ("python.exe", "python")])
def test_an_earlier_python_wins_over_pyw(make_install, present, started):
    install = launcher_install(make_install, pythonw=present == "pythonw.exe", python=present == "python.exe")
    install.add_probe("pyw.exe")
    result = install.run()
    assert result.exit_code == 0
    assert result.process_starts[-1]["command_line"].startswith(started + " ")
    install.wait_for_records(present)
    assert install.records("pyw.exe") == []


def test_a_pyw_in_the_callers_folder_is_never_started(make_install, tmp_path):
    install = launcher_install(make_install, pythonw=False, python=False)
    shutil.copy(install.session.probes / "probe.exe", tmp_path / "pyw.exe")
    result = install.run(cwd=tmp_path)
    assert result.exit_code == 1
    assert result.message_boxes == [LAUNCHER_BOX]
    assert not (tmp_path / "pyw.exe.jsonl").exists()
    # The same pyw beside the program is started.
    shutil.copy(install.session.probes / "probe.exe", install.folder / "pyw.exe")
    assert install.run(cwd=tmp_path).exit_code == 0
    install.wait_for_records("pyw.exe")


@pytest.mark.parametrize("name", ["Mis Juegos", "Compañía Ñandú ü"])
def test_installation_folders_with_spaces_and_non_ascii_characters(make_install, name):
    install = launcher_install(make_install, name)
    assert_started_pythonw(install, install.run())


def test_the_launcher_inherits_the_environment_unchanged(make_install):
    install = launcher_install(make_install)
    result = install.run(set_env={"KEST_FULLSCREEN": "1", "PATH": "C:\\windows\\system32;C:\\Tools"})
    assert result.exit_code == 0
    env = environment_of(install.wait_for_records("pythonw.exe")[0])
    assert lookup(env, "KEST_FULLSCREEN") == "1"
    assert lookup(env, "PATH") == "C:\\windows\\system32;C:\\Tools"
    assert lookup(env, "KEST_CONFIG") is None


def test_alone_in_a_zip_viewers_temporary_folder_it_says_to_unpack_the_zip_first(make_install):
    # Explorer runs a program double-clicked inside a ZIP from a folder of its own in TEMP, alone.
    install = make_install("Temp1_Velmora-1.0.0-win64.zip/Velmora")
    temporary = install.folder.parent.parent
    result = install.run(set_env={"TEMP": windows_path(temporary), "TMP": windows_path(temporary)})
    assert result.exit_code == 1
    assert result.process_starts == [], "no Python, no window and no engine to start"
    [(text, caption, flags)] = result.message_boxes
    assert (caption, flags) == (LAUNCHER_CAPTION, ERROR_BOX)
    assert text.startswith(LAUNCHER_QUESTION.split("\n\n")[0] + "\n\nParece que has abierto Velmora desde dentro de "
                           "su ZIP")
    # The twin: the same lone program in a folder of the player's asks the usual question.
    elsewhere = make_install("Velmora")
    result = elsewhere.run(set_env={"TEMP": windows_path(temporary), "TMP": windows_path(temporary)})
    assert result.message_boxes == [LAUNCHER_BOX]
