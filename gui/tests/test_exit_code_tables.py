"""The settings window says how a game ended with the rulebook's words, which Velmora.exe's crash box
says too (the core's unit tests hold them against tests/data/exit_code_lines.txt): a code crosses
whole, a Python negative number as the 32 bits Windows gives."""

from olm_rules import rulebook


def test_a_code_crosses_whole_and_comes_back_in_the_players_words():
    assert rulebook().exit_code_line(-1) == rulebook().exit_code_line(0xFFFFFFFF) == \
        "El juego terminó con el código -1."
    assert rulebook().exit_code_line(0xC0000005) == ("El juego terminó con el código 0xC0000005: intentó usar "
                                                         "memoria que no era suya (violación de acceso).")
    assert rulebook().is_crash_code(0xE06D7363) and not rulebook().is_crash_code(0xD0000000)
    assert rulebook().is_start_crash_code(0xC0000135) and not rulebook().is_start_crash_code(0xC0000005)
    assert rulebook().start_crash_line(0xC0000135) == ("El juego no pudo iniciarse (código 0xC0000135): falta un "
                                                           "archivo DLL que necesita.")
