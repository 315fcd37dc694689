"""A game that crashes after a start from a shortcut gets one box; everything else sees none."""

import pytest

from boxes import CRASH_CAPTION, QUESTION_BOX, crash_text

ACCESS_VIOLATION = 0xC0000005
SHORTCUT = "C:\\users\\Public\\Desktop\\Velmora - Jugar.lnk"


@pytest.mark.parametrize("shortcut, code, box", [
    pytest.param(SHORTCUT, ACCESS_VIOLATION, True, id="crash from a shortcut"),
    pytest.param(None, ACCESS_VIOLATION, False, id="crash from a script"),
    pytest.param(SHORTCUT, 3, False, id="the game's own code from a shortcut"),
])
def test_a_crash_box_only_for_a_crash_after_a_shortcut_and_the_code_unchanged(make_install, shortcut, code, box):
    install = make_install()
    install.add_probe("bin/olm_engine.exe", code)
    (install.folder / "game_last_run.log").write_text("older run\n")
    result = install.run("--play", shortcut=shortcut, answer="no")
    assert result.exit_code == code
    [record] = install.records("bin/olm_engine.exe")
    assert record["argv"][0].endswith("olm_engine.exe")
    if box:
        meaning = "el juego intentó usar memoria que no era suya (violación de acceso) y se cerró"
        assert result.message_boxes == [
            (crash_text(meaning, code, f"{install.win}\\game_last_run.log"), CRASH_CAPTION, QUESTION_BOX)]
        assert result.boxes_dismissed == 1
    else:
        assert result.message_boxes == [] and result.boxes_dismissed == 0
    # The box changes nothing of the logs: the earlier run is the previous one, as after any run.
    assert (install.folder / "game_previous_run.log").read_text() == "older run\n"
