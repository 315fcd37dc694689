"""Engine mode of the real Velmora.exe: engine location, environment, command line, run log, exit code."""

import threading
from pathlib import Path

import pytest

from boxes import ERROR_BOX, NO_ENGINE_BOX, START_FAILURE_CAPTION, start_failure_text

ALREADY_RUNNING_TEXT = "El juego ya se está iniciando o ya está en marcha. Espera a que aparezca su ventana."
from wine_session import environment_of, lookup, wait_for_file, windows_path

CREATE_NO_WINDOW = 0x08000000
CREATE_SUSPENDED = 0x00000004
EXTENDED_STARTUPINFO_PRESENT = 0x00080000  # with the list of the only handles the engine inherits
ROOT = Path(__file__).resolve().parents[2]

PLAN_ORDER = [
    "PATH", "KEST_CONFIG", "KEST_UPSCALER", "KEST_FSR1", "KEST_RCAS", "KEST_ANISOTROPY", "KEST_FRAMES_AHEAD",
    "KEST_ASYNC_SHADERS", "KEST_FPS_LIMIT", "KEST_VBLANK_HZ", "KEST_ENGINE_FPS", "KEST_GPU_USER_DIR",
    "KEST_FULLSCREEN", "KEST_RENDER_RES", "KEST_INTERNAL_WIDTH", "KEST_INTERNAL_HEIGHT", "KEST_VK_RECORD_THREAD",
    "KEST_PRESENT_THREAD", "KEST_DRAW_PIPE", "KEST_PREP_WORKERS", "__GL_THREADED_OPTIMIZATIONS",
    "DISABLE_LAYER_AMD_SWITCHABLE_GRAPHICS_1", "VK_LOADER_DISABLE_INST_EXT_FILTER",
]


def engine_install(make_install, name=None, engine="bin/olm_engine.exe", exit_code=None):
    install = make_install(name)
    if engine:
        install.add_probe(engine, exit_code)
    return install


def run_engine(install, arguments="--play", engine="bin/olm_engine.exe", **kwargs):
    result = install.run(arguments, **kwargs)
    assert result.message_boxes == [] and result.boxes_dismissed == 0
    [record] = install.records(engine)
    return result, record


def default_form(install, engine="bin\\olm_engine.exe"):
    d = install.win
    return f'"{d}\\{engine}" "{d}\\out\\olm_test\\boot-linked.bin" --app0 "{d}\\WKZD58301"'


# (arguments given to Velmora.exe, what follows the quoted engine path, the engine's argv after element 0)
COMMAND_LINES = [
    pytest.param("--play", "{default}", ["{boot}", "--app0", "{root}"], id="no arguments"),
    pytest.param('-p ""', '{default} ""', ["{boot}", "--app0", "{root}", ""], id="empty first element"),
    pytest.param("-p --app0 X", '{default} "--app0" "X"', ["{boot}", "--app0", "{root}", "--app0", "X"],
                 id="option first"),
    pytest.param("--play C:\\game.bin", " C:\\game.bin", ["C:\\game.bin"], id="path without spaces"),
    pytest.param('-p "D:\\mis juegos\\game.bin" --fast', ' "D:\\mis juegos\\game.bin" --fast',
                 ["D:\\mis juegos\\game.bin", "--fast"], id="spaces then no spaces"),
    pytest.param('-p -x "C:\\saves\\\\"', '{default} "-x" "C:\\saves\\\\"',
                 ["{boot}", "--app0", "{root}", "-x", "C:\\saves\\"], id="trailing backslash, default form"),
    pytest.param('-p "C:\\mis saves\\\\" y', ' "C:\\mis saves\\\\" y', ["C:\\mis saves\\", "y"],
                 id="trailing backslash, replacement form"),
    pytest.param('-p "say \\"hi\\"" z', ' "say \\"hi\\"" z', ['say "hi"', "z"], id="embedded quotation marks"),
    pytest.param('-p game.bin "" "a\tb"', ' game.bin "" "a\tb"', ["game.bin", "", "a\tb"], id="empty and tab"),
    pytest.param("-p ñandú.bin -x", " ñandú.bin -x", ["ñandú.bin", "-x"], id="non-ASCII, replacement form"),
    pytest.param("-p -x Ünïcödé", '{default} "-x" "Ünïcödé"', ["{boot}", "--app0", "{root}", "-x", "Ünïcödé"],
                 id="non-ASCII, default form"),
]


@pytest.mark.parametrize("arguments, tail, argv", COMMAND_LINES)
def test_engine_command_line(make_install, arguments, tail, argv):
    install = engine_install(make_install)
    d = install.win
    engine = f"{d}\\bin\\olm_engine.exe"
    names = {"default": default_form(install)[len(engine) + 2:], "boot": f"{d}\\out\\olm_test\\boot-linked.bin",
             "root": f"{d}\\WKZD58301"}
    result, record = run_engine(install, arguments)
    assert result.exit_code == 0
    assert record["commandLine"] == f'"{engine}"' + tail.format(**names)
    assert record["argv"] == [engine] + [a.format(**names) for a in argv]
    [start] = result.process_starts
    # Suspended until it is bound to the program's lifetime.
    assert (start["inherit"], start["flags"], start["environment"]) == (
        1, CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, 0)
    assert start["cwd"] == d and record["cwd"] == d


def test_engine_beside_the_program_still_gets_the_bin_folder(make_install):
    install = engine_install(make_install, engine="olm.exe")
    result, record = run_engine(install, engine="olm.exe")
    assert record["commandLine"] == default_form(install, "olm.exe")
    assert result.dll_directories == [f"{install.win}\\bin"]
    assert lookup(environment_of(record), "PATH").startswith(f"{install.win}\\bin;C:\\msys64\\clang64\\bin;")


def test_the_engine_in_the_bin_folder_wins_over_the_one_beside(make_install):
    install = engine_install(make_install)
    install.add_probe("olm.exe")
    result, record = run_engine(install)
    assert record["module"] == f"{install.win}\\bin\\olm_engine.exe"
    assert install.records("olm.exe") == []


def test_no_engine_shows_the_motor_box_and_changes_nothing(make_install):
    install = engine_install(make_install, engine=None)
    result = install.run("--play")
    assert result.exit_code == 1
    assert result.message_boxes == [NO_ENGINE_BOX]
    assert result.environment_changes == [] and result.dll_directories == [] and result.process_starts == []
    assert not (install.folder / "game_last_run.log").exists()


def test_every_environment_row_without_a_settings_file(make_install):
    install = engine_install(make_install, "Mis Juegos")
    d = install.win
    started_with = {"PATH": "C:\\windows\\system32;C:\\Tools", "KEST_FULLSCREEN": "1", "KEST_RENDER_RES": "4k",
                    "KEST_INTERNAL_WIDTH": "640", "KEST_INTERNAL_HEIGHT": "480", "KEST_UPSCALER": "fsr",
                    "UNRELATED_SETTING": "kept"}
    result, record = run_engine(install, set_env=started_with)
    env = environment_of(record)
    expected = {
        "PATH": f"{d}\\bin;C:\\msys64\\clang64\\bin;C:\\windows\\system32;C:\\Tools",
        "KEST_CONFIG": f"{d}\\olm.ini", "KEST_UPSCALER": "off", "KEST_FSR1": "0", "KEST_RCAS": "1",
        "KEST_ANISOTROPY": "8", "KEST_FRAMES_AHEAD": "1", "KEST_ASYNC_SHADERS": "1", "KEST_FPS_LIMIT": "60",
        "KEST_VBLANK_HZ": "60", "KEST_ENGINE_FPS": "60", "KEST_GPU_USER_DIR": f"{d}\\user",
        "KEST_FULLSCREEN": None, "KEST_RENDER_RES": None, "KEST_INTERNAL_WIDTH": None, "KEST_INTERNAL_HEIGHT": None,
        "KEST_VK_RECORD_THREAD": "0", "KEST_PRESENT_THREAD": "0", "KEST_DRAW_PIPE": "0", "KEST_PREP_WORKERS": "0",
        "__GL_THREADED_OPTIMIZATIONS": "0", "DISABLE_LAYER_AMD_SWITCHABLE_GRAPHICS_1": "1",
        "VK_LOADER_DISABLE_INST_EXT_FILTER": "0", "UNRELATED_SETTING": "kept",
    }
    assert {name: lookup(env, name) for name in expected} == expected
    assert [name for name, _ in result.environment_changes] == PLAN_ORDER
    assert result.dll_directories == [f"{d}\\bin"]


def test_an_unset_path_ends_in_the_fixed_semicolon(make_install):
    install = engine_install(make_install)
    _, record = run_engine(install, unset_env=["PATH"])
    assert lookup(environment_of(record), "PATH") == f"{install.win}\\bin;C:\\msys64\\clang64\\bin;"


SETTINGS_FILES = [
    pytest.param(b"rcas=0\r\nanisotropy=16\r\nframes_queued=3\r\nasync_shaders=0\r\nfps_limit=30\r\n",
                 {"KEST_RCAS": "0", "KEST_ANISOTROPY": "16", "KEST_FRAMES_AHEAD": "3", "KEST_ASYNC_SHADERS": "0",
                  "KEST_FPS_LIMIT": "30"}, id="all five, CRLF"),
    pytest.param(b"[video]\n  FPS_LIMIT =  30  \nanisotropy=\n", {"KEST_FPS_LIMIT": "30", "KEST_ANISOTROPY": "",
                                                                   "KEST_VBLANK_HZ": "60", "KEST_ENGINE_FPS": "60"},
                 id="blanks, case and an empty value"),
    pytest.param(b"fps_limit=120\nrcas=x y\n", {"KEST_FPS_LIMIT": "60", "KEST_RCAS": "x y"}, id="fps 120"),
    pytest.param(b"fps_limit=030\n", {"KEST_FPS_LIMIT": "60"}, id="fps 030"),
    pytest.param(b"fps_limit=30fps\n", {"KEST_FPS_LIMIT": "60"}, id="fps 30fps"),
    pytest.param(b"fps_limit=\n", {"KEST_FPS_LIMIT": "60"}, id="fps empty"),
    pytest.param(b"name=x\nanisotropy=\xc3\xa9\n", {"KEST_ANISOTROPY": "\u00c3\u00a9"}, id="bytes as characters"),
    pytest.param("rcas=0\n".encode("utf-16"), {"KEST_RCAS": "1"}, id="UTF-16 file"),
]


@pytest.mark.parametrize("content, expected", SETTINGS_FILES)
def test_settings_driven_rows(make_install, content, expected):
    install = engine_install(make_install)
    install.write_settings(content)
    _, record = run_engine(install)
    env = environment_of(record)
    assert {name: lookup(env, name) for name in expected} == expected


def test_a_folder_named_like_the_settings_file_gives_the_defaults(make_install):
    install = engine_install(make_install)
    (install.folder / "olm.ini").mkdir()
    _, record = run_engine(install)
    env = environment_of(record)
    assert [lookup(env, n) for n in ("KEST_RCAS", "KEST_ANISOTROPY", "KEST_FPS_LIMIT")] == ["1", "8", "60"]


def _shared_rcas_vectors():
    """The settings reader's shared table, as far as KEST_RCAS shows it."""
    import sys

    sys.path.insert(0, str(ROOT / "tests" / "data"))
    from ini_vectors import load_vectors

    return [pytest.param(v, id=v.name) for v in load_vectors(ROOT / "tests" / "data" / "ini_vectors.txt")
            if v.key == "rcas"]


@pytest.mark.parametrize("vector", _shared_rcas_vectors())
def test_the_shared_settings_table_through_the_engine_environment(make_install, vector):
    install = engine_install(make_install)
    install.write_settings(vector.content)
    _, record = run_engine(install)
    expected = "1" if vector.expected == vector.default else vector.expected
    assert lookup(environment_of(record), "KEST_RCAS") == expected


THIS_RUN = b"probe: standard output\r\nprobe: standard error\r\n"


def test_the_run_log_is_recreated_holds_both_streams_and_keeps_the_last_one(make_install, tmp_path):
    install = engine_install(make_install)
    log = install.folder / "game_last_run.log"
    earlier = b"old run \xff\x00\r\n" * 1000
    log.write_bytes(earlier)
    (install.folder / "game_previous_run.log").write_bytes(b"the run before that")
    # The engine reads from the very standard input Velmora.exe was given.
    given_input = tmp_path / "input.txt"
    given_input.write_bytes("primera línea\r\nsegunda\r\n".encode("utf-8"))
    _, record = run_engine(install, stdin=given_input)
    assert log.read_bytes() == THIS_RUN
    assert (install.folder / "game_previous_run.log").read_bytes() == earlier
    assert record["stdout"] is not None and record["stdout"] == record["stderr"]
    assert record["stdinSet"] is True
    assert record["stdinLine"] == "primera línea"


@pytest.mark.parametrize("held", [True, False], ids=["a reader holds the last log", "nothing holds it"])
def test_a_last_log_another_program_reads_is_kept_as_the_previous_one(make_install, held):
    """A reader that shares reading and writing but not deleting (fopen's "r", a log viewer) stops
    the move: the log is copied instead, and only then emptied for this run."""
    install = engine_install(make_install)
    last, previous = install.folder / "game_last_run.log", install.folder / "game_previous_run.log"
    last.write_bytes(b"the crashed run\r\n")
    previous.write_bytes(b"the run before that\r\n")
    result, _ = run_engine(install, hold_read=last if held else None)
    assert result.exit_code == 0
    assert previous.read_bytes() == b"the crashed run\r\n"
    assert last.read_bytes() == THIS_RUN
    assert not (install.folder / "game_previous_run.log.tmp").exists()


@pytest.mark.parametrize("held", [True, False], ids=["a reader sharing only reading holds the last log", "the twin"])
def test_a_run_whose_log_is_held_without_write_sharing_writes_beside_it_and_keeps_both_logs(make_install, held):
    install = engine_install(make_install)
    last, previous = install.folder / "game_last_run.log", install.folder / "game_previous_run.log"
    beside = install.folder / "game_last_run-2.log"
    last.write_bytes(b"the crashed run\r\n")
    previous.write_bytes(b"the run before that\r\n")
    result, _ = run_engine(install, hold_share_read=last if held else None)
    assert result.exit_code == 0
    if held:
        # Nothing moved, no run is kept twice, and this run's output is beside them.
        assert (last.read_bytes(), previous.read_bytes()) == (b"the crashed run\r\n", b"the run before that\r\n")
        assert beside.read_bytes() == THIS_RUN
    else:
        assert (last.read_bytes(), previous.read_bytes()) == (THIS_RUN, b"the crashed run\r\n")
        assert not beside.exists()
    assert sorted(p.name for p in install.folder.glob("game_*.log*")) == sorted(
        ["game_last_run.log", "game_previous_run.log"] + (["game_last_run-2.log"] if held else []))


@pytest.mark.parametrize("last_log, kept", [(b"", b"the crashed run"), (b"a run that wrote\r\n", b"a run that wrote\r\n")],
                         ids=["an empty last log", "the twin, a last log that wrote something"])
def test_an_empty_last_log_pushes_no_crash_log_out(make_install, last_log, kept):
    install = engine_install(make_install)
    (install.folder / "game_last_run.log").write_bytes(last_log)
    (install.folder / "game_previous_run.log").write_bytes(b"the crashed run")
    run_engine(install)
    assert (install.folder / "game_previous_run.log").read_bytes() == kept
    assert (install.folder / "game_last_run.log").read_bytes() == THIS_RUN


def test_without_an_earlier_log_no_previous_log_appears(make_install):
    install = engine_install(make_install)
    run_engine(install)
    assert (install.folder / "game_last_run.log").read_bytes() == THIS_RUN
    assert not (install.folder / "game_previous_run.log").exists()


@pytest.mark.parametrize("folder_case", ["same", "other", "link", "shortcut"],
                         ids=["the same folder", "its name in other letters", "a link to it", "from a shortcut"])
def test_a_second_start_while_the_game_runs_starts_no_second_engine_and_touches_no_log(make_install, folder_case):
    install = engine_install(make_install)
    # The first engine stays until the test lets it go, however slow the second start is; once it
    # holds, its hold file goes, so a second engine, which would find none, would end at once.
    install.add_probe("bin/olm_engine.exe", hold=True, say="the first engine\r\n")
    engine = install.folder / "bin" / "olm_engine.exe"
    first = {}
    thread = threading.Thread(target=lambda: first.update(result=install.run("--play", trace=False)))
    thread.start()
    try:
        install.wait_for_records("bin/olm_engine.exe")
        assert wait_for_file(Path(str(engine) + ".holding"))
        Path(str(engine) + ".hold").unlink()
        if folder_case == "link":
            link = install.folder.parent / (install.folder.name + "-enlace")
            link.symlink_to(install.folder, target_is_directory=True)
            program = windows_path(link) + "\\Velmora.exe"
        else:
            program = install.win + "\\Velmora.exe" if folder_case == "same" else install.win.upper() + "\\VELMORA.EXE"
        shortcut = "C:\\users\\Public\\Desktop\\Velmora - Jugar.lnk" if folder_case == "shortcut" else None
        second = install.session.run(program, "--play", cwd=install.folder, shortcut=shortcut)
        assert second.exit_code == 0
        # The engine stand-in has no window to bring to the front: a shortcut's player is told.
        assert second.message_boxes == ([(ALREADY_RUNNING_TEXT, "Velmora - Motor", ERROR_BOX)] if shortcut else [])
        assert not Path(str(engine) + ".finished").exists(), "the first engine ended before the second start"
        assert [start for start in second.process_starts] == [], "no second engine"
        # The running engine's log is neither moved away nor emptied, and nothing is written beside it.
        assert (install.folder / "game_last_run.log").read_bytes() == THIS_RUN + b"the first engine\r\n"
        assert sorted(p.name for p in install.folder.glob("game_*.log*")) == ["game_last_run.log"]
    finally:
        install.release_probe("bin/olm_engine.exe")
        thread.join(timeout=60)
    assert first["result"].exit_code == 0
    assert len(install.records("bin/olm_engine.exe")) == 1
    # The twin: once the game has ended, the next start plays.
    assert install.run("--play", trace=False).exit_code == 0
    assert len(install.records("bin/olm_engine.exe")) == 2


@pytest.mark.parametrize("length, starts", [(32766, True), (32767, False)], ids=["32,766 starts", "32,767 refused"])
def test_an_engine_command_line_the_system_cannot_take_is_refused_whole(make_install, length, starts):
    install = engine_install(make_install)
    log = install.folder / "game_last_run.log"
    log.write_bytes(b"the crashed run")
    # Default form: the element comes quoted after the boot image and the application root.
    element = "-" + "x" * (length - len(default_form(install)) - 4)
    assert len(default_form(install) + f' "{element}"') == length
    result = install.run(f"-p {element}", trace=not starts)
    if starts:
        assert result.exit_code == 0 and result.boxes_dismissed == 0
        [record] = install.records("bin/olm_engine.exe")
        assert len(record["commandLine"]) == length
        assert record["argv"][-1] == element
        assert (install.folder / "game_previous_run.log").read_bytes() == b"the crashed run"
    else:
        assert result.exit_code == 1
        assert result.message_boxes == [(
            start_failure_text(f"{install.win}\\bin\\olm_engine.exe", 206,
                               "La línea de comandos del juego es más larga de lo que Windows admite."),
            START_FAILURE_CAPTION, ERROR_BOX)]
        assert result.process_starts == []
        assert install.records("bin/olm_engine.exe") == []
        assert log.read_bytes() == b"the crashed run", "a start that never happened leaves the logs alone"
        assert not (install.folder / "game_previous_run.log").exists()


@pytest.mark.parametrize("code", [3, 1, 3221225477, 4294967295])
def test_the_engine_exit_code_is_passed_on_whole(make_install, code):
    install = engine_install(make_install, exit_code=code)
    result, _ = run_engine(install)
    assert result.exit_code == code


def test_a_run_log_name_that_cannot_be_created_sends_the_output_beside_it(make_install):
    install = engine_install(make_install, exit_code=5)
    (install.folder / "game_last_run.log").mkdir()
    (install.folder / "game_last_run-2.log").write_bytes(b"an earlier run written beside\r\n")
    result, record = run_engine(install)
    assert result.exit_code == 5
    assert record["stdout"] is not None and record["stdout"] == record["stderr"]
    assert (install.folder / "game_last_run.log").is_dir()
    # The first free name beside it: never one that holds an earlier run.
    assert (install.folder / "game_last_run-2.log").read_bytes() == b"an earlier run written beside\r\n"
    assert (install.folder / "game_last_run-3.log").read_bytes() == THIS_RUN


def test_an_engine_path_naming_a_folder_fails_to_start_and_leaves_the_log(make_install):
    install = engine_install(make_install, engine=None)
    (install.folder / "bin" / "olm_engine.exe").mkdir(parents=True)
    (install.folder / "game_last_run.log").write_bytes(b"old run\r\n")
    result = install.run("--play")
    assert result.exit_code == 1
    [(text, caption, flags)] = result.message_boxes
    assert (caption, flags) == (START_FAILURE_CAPTION, ERROR_BOX)
    prefix = f"No se pudo iniciar el motor del juego en:\n{install.win}\\bin\\olm_engine.exe\n\nError de Windows: "
    assert text.startswith(prefix)
    error = int(text[len(prefix):].split("\n")[0])
    assert error > 0 and text == start_failure_text(f"{install.win}\\bin\\olm_engine.exe", error, HINTS.get(error))
    assert (install.folder / "game_last_run.log").read_bytes() == b"old run\r\n"
    assert not (install.folder / "game_previous_run.log").exists()


HINTS = {
    2: "El archivo o la carpeta no existe: reinstala el juego para recuperarlo.",
    3: "El archivo o la carpeta no existe: reinstala el juego para recuperarlo.",
    5: "Windows no lo ha permitido: revisa los permisos de la carpeta del juego o si tu antivirus lo está "
       "bloqueando.",
    193: "No es un programa de Windows válido para este equipo: reinstala el juego.",
}


def test_an_engine_that_is_no_program_leaves_both_logs_as_they_were_twice_in_a_row(make_install):
    install = engine_install(make_install, engine=None)
    engine = install.folder / "bin" / "olm_engine.exe"
    engine.parent.mkdir()
    engine.write_bytes(b"not a program\r\n")
    logs = {"game_last_run.log": b"the crash\r\n", "game_previous_run.log": b"the run before\r\n"}
    for name, content in logs.items():
        (install.folder / name).write_bytes(content)
    for attempt in range(2):
        result = install.run("--play")
        assert result.exit_code == 1
        assert result.message_boxes == [(start_failure_text(f"{install.win}\\bin\\olm_engine.exe", 193, HINTS[193]),
                                         START_FAILURE_CAPTION, ERROR_BOX)]
        assert {p.name: p.read_bytes() for p in install.folder.glob("game_*.log*")} == logs, f"attempt {attempt + 1}"
    # The twin: a real engine in its place rotates the logs.
    install.add_probe("bin/olm_engine.exe")
    run_engine(install)
    assert (install.folder / "game_previous_run.log").read_bytes() == logs["game_last_run.log"]
    assert (install.folder / "game_last_run.log").read_bytes() == THIS_RUN
    assert sorted(p.name for p in install.folder.glob("game_*.log*")) == ["game_last_run.log", "game_previous_run.log"]
