"""The Python window hands the report's text and every name it must not tell to the rulebook (whose
privacy rule the core's unit tests hold), and gets the whole text back."""

import olm_report_privacy


def test_every_kind_of_name_reaches_the_rulebook_and_the_rest_of_the_text_comes_back_whole():
    names = olm_report_privacy.PlayerNames(("C:\\Users\\Ana Núñez", "C:\\Users\\ANANU~1"), "Ana Núñez", "PC-DE-ANA")
    text = ("Ajustes en C:\\Users\\Ana Núñez\\juego y C:\\Users\\ANANU~1\\juego: Ana Núñez en PC-DE-ANA.\n"
            "Sin nombres: señal ñ € 🎮\n")
    assert olm_report_privacy.without_player_names(text, names) == (
        "Ajustes en %USERPROFILE%\\juego y %USERPROFILE%\\juego: %USERNAME% en %COMPUTERNAME%.\n"
        "Sin nombres: señal ñ € 🎮\n")
    # The twin: without names to hide the text stays as it is.
    assert olm_report_privacy.without_player_names(text, olm_report_privacy.PlayerNames((), None, None)) == text
