"""Process lifetime of the real Velmora.exe: it never starts itself, its engine ends with it,
what the engine leaves running on purpose lives on, and the launcher's Python never comes
from the caller's current folder."""

import os
import shutil
from pathlib import Path

import pytest

from boxes import LAUNCHER_BOX, NO_ENGINE_BOX as NO_ENGINE
from wine_session import wait_for_file

STATUS_CONTROL_C_EXIT = 0xC000013A
# Long enough to outlive any test; a stray is ended by the fixture.
STAYS_MS = 120_000


# How the program's own file comes to stand where an engine is looked for: (layout, the name it is run as)
SELF_AS_ENGINE = [
    pytest.param("copy", "olm.exe", id="a copy run as olm.exe"),
    pytest.param("link", "Velmora.exe", id="a hard link named olm.exe"),
    pytest.param("copy", "OLM.EXE", id="run under another letter case"),
    pytest.param("link-in-bin", "Velmora.exe", id="a hard link as bin engine"),
]


@pytest.mark.parametrize("layout, run_as", SELF_AS_ENGINE)
def test_the_program_is_never_its_own_engine(make_install, layout, run_as):
    install = make_install()
    if layout == "copy":
        shutil.copy(install.exe, install.folder / "olm.exe")
    elif layout == "link":
        os.link(install.exe, install.folder / "olm.exe")
    else:
        (install.folder / "bin").mkdir()
        os.link(install.exe, install.folder / "bin" / "olm_engine.exe")
    result = install.session.run(install.folder / run_as, "--play")
    assert result.exit_code == 1
    assert result.message_boxes == [NO_ENGINE]
    assert result.process_starts == [], "exactly one run of the program"
    assert result.environment_changes == [] and result.dll_directories == []


def test_a_copy_of_the_program_beside_it_is_started_once_and_the_chain_ends_there(make_install):
    # Another file of the same size and bytes: the copy, once started, is the program itself.
    install = make_install()
    shutil.copy(install.exe, install.folder / "olm.exe")
    result = install.run("--play")
    assert result.exit_code == 1
    assert [start["command_line"].split('"')[1] for start in result.process_starts] == [f"{install.win}\\olm.exe"]
    assert result.message_boxes == [NO_ENGINE]


def test_the_program_in_the_bin_folder_falls_back_to_the_real_engine_beside(make_install):
    install = make_install()
    (install.folder / "bin").mkdir()
    os.link(install.exe, install.folder / "bin" / "olm_engine.exe")
    install.add_probe("olm.exe", exit_code=6)
    result = install.run("--play")
    assert result.exit_code == 6
    assert result.message_boxes == []
    [record] = install.records("olm.exe")
    assert record["module"] == f"{install.win}\\olm.exe"


def test_the_engine_and_its_ordinary_children_end_when_the_program_is_ended_from_outside(make_install):
    # A helper started the ordinary way ends with the engine; one that asked to leave the job
    # (CREATE_BREAKAWAY_FROM_JOB) outlives them both, as it asked.
    install = make_install()
    stays = install.add_probe("helper/stays.exe", sleep_ms=STAYS_MS)
    leaves = install.add_probe("helper/leaves.exe", sleep_ms=4000)
    engine = install.add_probe("bin/olm_engine.exe", sleep_ms=STAYS_MS,
                               spawn=[f'"{install.win}\\helper\\stays.exe"',
                                      f'breakaway:"{install.win}\\helper\\leaves.exe"'])
    result = install.run("--play", end_when=[Path(str(p) + ".jsonl") for p in (engine, stays, leaves)], end_code=9)
    assert result.exit_code == 9, "ended from outside once the engine and both helpers had started"
    [record] = install.wait_for_records("bin/olm_engine.exe")
    stays_pid, leaves_pid = install.spawned("bin/olm_engine.exe")
    assert stays_pid > 0 and leaves_pid > 0, "both helpers started"
    assert install.session.process_ended(record["pid"], 5000), "the engine still runs"
    assert install.session.process_ended(stays_pid, 5000), "a helper started the ordinary way still runs"
    assert not install.finished("bin/olm_engine.exe") and not install.finished("helper/stays.exe")
    assert wait_for_file(Path(str(leaves) + ".finished")), "the helper that left the job was ended with us"


def test_a_helper_the_engine_starts_outside_its_job_starts(make_install):
    install = make_install()
    install.add_probe("helper/overlay.exe")
    install.add_probe("bin/olm_engine.exe", exit_code=3, spawn=f'breakaway:"{install.win}\\helper\\overlay.exe"')
    result = install.run("--play")
    assert result.exit_code == 3
    assert result.message_boxes == []
    [pid] = install.spawned("bin/olm_engine.exe")
    assert pid > 0, f"the helper could not start: Windows error {-pid}"
    install.wait_for_records("helper/overlay.exe")


def test_what_the_engine_leaves_running_lives_on_after_it_ends(make_install):
    install = make_install()
    helper = install.add_probe("helper/crash_reporter.exe", sleep_ms=3000)
    install.add_probe("bin/olm_engine.exe", exit_code=4, spawn=f'"{install.win}\\helper\\crash_reporter.exe"')
    result = install.run("--play")
    assert result.exit_code == 4
    assert result.message_boxes == []
    install.wait_for_records("helper/crash_reporter.exe")
    assert wait_for_file(helper.with_name(helper.name + ".finished")), "the helper was ended with the program"


def test_ctrl_c_in_the_console_ends_the_engine_with_the_program(make_install):
    install = make_install()
    install.add_probe("bin/olm_engine.exe", sleep_ms=STAYS_MS)
    result = install.run("--play", ctrl_c_when=install.folder / "bin" / "olm_engine.exe.jsonl")
    # Windows ends a process on Ctrl+C with STATUS_CONTROL_C_EXIT, Wine with 0. Either way the
    # program ended long before its engine would have.
    assert result.exit_code in (STATUS_CONTROL_C_EXIT, 0)
    [record] = install.wait_for_records("bin/olm_engine.exe")
    assert install.session.process_ended(record["pid"], 5000), "the engine still runs"
    assert not install.finished("bin/olm_engine.exe")


def launcher_install_with_python_in(make_install, caller_folder, beside):
    install = make_install()
    install.add_launcher_scripts()
    for name in ("pythonw.exe", "python.exe"):
        shutil.copy(install.session.probes / "probe.exe", caller_folder / name)
    if beside:
        install.add_probe("pythonw.exe")
    return install


def test_python_in_the_callers_current_folder_is_never_started(make_install, tmp_path):
    install = launcher_install_with_python_in(make_install, tmp_path, beside=False)
    result = install.run(cwd=tmp_path)
    assert result.exit_code == 1
    assert result.message_boxes == [LAUNCHER_BOX]
    assert [start["command_line"] for start in result.process_starts] == [
        f'pythonw "{install.win}\\olm_launcher.pyw"', f'python "{install.win}\\olm_launcher.py"',
        f'pyw -3 "{install.win}\\olm_launcher.pyw"']
    assert not (tmp_path / "pythonw.exe.jsonl").exists() and not (tmp_path / "python.exe.jsonl").exists()


def test_python_beside_the_program_wins_over_the_callers_folder(make_install, tmp_path):
    # What this shows: a pythonw beside the program is the one started, and starts in the
    # program's folder. It would pass without the program changing its own current folder too,
    # since the program's folder comes first in the search anyway: the test above, with no
    # Python beside the program, is the one that guards the folder change.
    install = launcher_install_with_python_in(make_install, tmp_path, beside=True)
    result = install.run(cwd=tmp_path)
    assert result.exit_code == 0
    assert result.message_boxes == []
    [record] = install.wait_for_records("pythonw.exe")
    assert record["module"] == f"{install.win}\\pythonw.exe"
    assert record["cwd"] == install.win
    assert not (tmp_path / "pythonw.exe.jsonl").exists() and not (tmp_path / "python.exe.jsonl").exists()
