"""The setup's and the uninstaller's pages as a player walks them under Wine: what every page
says (in "tú", never "usted"), the upgrade's welcome, a stop before and after files were
replaced, the uninstaller's confirm and last pages. Pictures of the pages a player sees most go
to build/screenshots/."""

import re
import shutil
import subprocess
import time
from pathlib import Path

import pytest

from test_setup import (ROOT, UNINSTALL_KEY, engine_running, lay_out_player_files, new_folder, run_setup,  # noqa: F401
                        running_game, snapshot, staged, uninstall_entry)
from wine_session import windows_path
from wizard import CANCEL, NEXT, NO, PROGRESS_BAR, YES, Wizard, Started

VK_RETURN = 0x0D

# The progress page's status line, above the bar.
STATUS_LINE = 1006
# A box's "Reintentar" (IDRETRY).
RETRY = 4

SCREENSHOTS = ROOT / "build" / "screenshots"
# How the stock pages address the player; none of it may show on ours.
USTED = re.compile(r"\b(su|sus|usted|presione|elija|desea|por favor|cierre|seleccione|directorio)\b", re.IGNORECASE)
# The setup tool's own lines in the progress page's details.
STOCK_DETAILS = re.compile(r"Directorio de salida|Extraer|Omitido|Crear acceso|Borrar archivo|Crear carpeta|"
                           r"Creado el desinstalador|Ejecutar|Output folder|Extract|Skipped|Delete file")
DETAILS_LIST, SHOW_DETAILS, BROWSE = 1016, 1027, 1001


def assert_all_in_tu(wizard: Wizard) -> None:
    assert wizard.seen, "no page was read"
    for window in wizard.seen:
        found = USTED.findall(window.text)
        assert not found, f"{found} on the page:\n{window.text}"


def version(setup: Path) -> str:
    return setup.name.split("-")[1]


def set_installed_version(session, text: str) -> None:
    """As an earlier setup left the uninstall entry."""
    subprocess.run(["wine", "reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/t", "REG_SZ", "/d", text, "/f"],
                   env=session.env, stdin=subprocess.DEVNULL, capture_output=True, check=True, timeout=60)


def test_a_first_installation_speaks_tu_on_every_page_and_its_cancel_question(installer_wine, setup_program):
    wizard = Wizard(installer_wine)
    folder = new_folder(installer_wine)
    run = Started(installer_wine, setup_program, f"/D={windows_path(folder)}")
    welcome = wizard.wait_for("Te damos la bienvenida a Velmora")
    assert f"Esto instalará Velmora {version(setup_program)} en tu equipo" in welcome.text
    wizard.capture(SCREENSHOTS / "setup-welcome.png")
    # Cancel asks first; No goes back to the page.
    wizard.click(CANCEL)
    wizard.wait_for("¿Seguro que quieres salir de la instalación de Velmora?")
    wizard.click(NO)
    wizard.wait_for("Te damos la bienvenida a Velmora")
    wizard.click(NEXT)
    chosen = wizard.wait_for("Carpeta de instalación")
    assert "Elige dónde quieres instalar Velmora." in chosen.text
    # No sizes in a decimal point, which Spanish does not write.
    assert not re.search(r"\d\.\d+ ?[KMGT]B", chosen.text), chosen.text
    # "Examinar…" opens the system's folder picker with our own line above its tree.
    wizard.click(BROWSE)
    anywhere = Wizard(installer_wine, title="")
    picker = anywhere.wait_for("Elige la carpeta donde quieres instalar Velmora:")
    anywhere.click(CANCEL)
    wizard.wait_for("Carpeta de instalación")
    wizard.click(NEXT)
    wizard.wait_for("Ya puedes jugar a Velmora")
    wizard.capture(SCREENSHOTS / "setup-finish.png")
    wizard.click(NEXT)
    assert run.exit_code() == 0
    assert (folder / "Velmora.exe").read_bytes() == staged("Velmora.exe")
    assert_all_in_tu(wizard)
    assert not USTED.findall(picker.text), picker.text


def test_cancel_on_the_first_page_installs_nothing(installer_wine, setup_program):
    wizard = Wizard(installer_wine)
    folder = new_folder(installer_wine)
    run = Started(installer_wine, setup_program, f"/D={windows_path(folder)}")
    wizard.wait_for("Te damos la bienvenida a Velmora")
    wizard.click(CANCEL)
    wizard.wait_for("¿Seguro que quieres salir de la instalación de Velmora?")
    wizard.click(YES)
    assert run.exit_code() != 0
    assert not folder.exists()
    assert_all_in_tu(wizard)


def test_an_upgrade_says_so_and_a_stop_before_any_file_was_replaced_says_nothing_changed(installer_wine,
                                                                                      setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    set_installed_version(installer_wine, "0.9.0")
    new = version(setup_program)
    wizard = Wizard(installer_wine)
    with engine_running(installer_wine, folder, [folder / "bin" / "olm_engine.exe"]):
        before = snapshot(folder)
        run = Started(installer_wine, setup_program)
        welcome = wizard.wait_for("Se actualizará")
        assert (f"Se actualizará Velmora 0.9.0 a {new} en {windows_path(folder)}. Tus ajustes, registros y "
                "partidas guardadas se conservan.") in welcome.text
        assert "Para tenerlo en otra carpeta, desinstálalo primero." in welcome.text
        assert welcome.control(NEXT) == "&Actualizar", "the button says what it starts, with its access key"
        wizard.capture(SCREENSHOTS / "setup-welcome-upgrade.png")
        # No folder to choose: the upgrade goes where the game is.
        wizard.click(NEXT)
        wizard.wait_for("está en uso")
        wizard.click(CANCEL)
        stopped = wizard.wait_for("Actualización cancelada", "No se ha cambiado nada: Velmora 0.9.0 sigue en tu equipo como estaba.")
        assert "Actualización cancelada" in stopped.text
        assert "no se completó" not in stopped.text
        # The status line says how it ended, not what it was checking.
        assert stopped.control(STATUS_LINE) == "No se ha cambiado nada: Velmora 0.9.0 sigue en tu equipo como estaba."
        assert stopped.control(PROGRESS_BAR) == "0", "no half-filled bar under \"nothing changed\""
        wizard.click(CANCEL)
        assert run.exit_code() == 2
        assert snapshot(folder) == before
    assert uninstall_entry(installer_wine)["DisplayVersion"] == "0.9.0"
    # With the engine ended, the same upgrade goes through, and its last page says it updated.
    run = Started(installer_wine, setup_program)
    wizard.wait_for("Se actualizará")
    wizard.click(NEXT)
    done = wizard.wait_for("Ya puedes jugar a Velmora")
    assert f"Velmora se ha actualizado a la versión {new}." in done.text
    assert "se ha instalado" not in done.text
    wizard.click(NEXT)
    assert run.exit_code() == 0
    assert uninstall_entry(installer_wine)["DisplayVersion"] == new
    assert_all_in_tu(wizard)


def test_a_stop_after_files_were_replaced_says_the_update_was_interrupted_and_the_next_run_completes_it(
        installer_wine, setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    set_installed_version(installer_wine, "0.9.0")
    (folder / "olm_launcher.py").write_bytes(b"# an older launcher\n")
    # A file where the game's folder out\ belongs: nothing runs, yet out\ cannot be made.
    shutil.rmtree(folder / "out")
    (folder / "out").write_bytes(b"in the way")
    wizard = Wizard(installer_wine)
    run = Started(installer_wine, setup_program)
    wizard.wait_for("Se actualizará Velmora 0.9.0")
    wizard.click(NEXT)
    wizard.wait_for("No se puede escribir el archivo")
    wizard.click(CANCEL)
    # The page sets its text and then its title: both are waited for in one reading.
    wizard.wait_for("Vuelve a ejecutar el instalador para completarla.", "Actualización interrumpida")
    # The details, in our words only, up to where it stopped.
    wizard.click(SHOW_DETAILS)
    details = wizard.wait_for("Quitando los archivos de Velmora 0.9.0").control(DETAILS_LIST)
    assert details.splitlines()[:3] == ["Comprobando que el juego no esté en marcha…",
                                        "Quitando los archivos de Velmora 0.9.0…",
                                        f"Copiando Velmora {version(setup_program)} y los archivos del juego…"]
    assert not STOCK_DETAILS.search(details), details
    wizard.click(CANCEL)
    assert run.exit_code() == 2
    assert (folder / "olm_launcher.py").read_bytes() == staged("olm_launcher.py"), "files were replaced before"
    assert_all_in_tu(wizard)

    (folder / "out").unlink()
    assert run_setup(installer_wine, setup_program, folder) == 0
    assert (folder / "out" / "olm_test" / "boot-linked.bin").read_bytes() == staged("out/olm_test/boot-linked.bin")


@pytest.mark.parametrize("installed, welcome_words, button", [
    ("same", "Se reinstalará Velmora {new} en {folder}. Tus ajustes", "&Reinstalar"),
    ("9.0.0", "Se sustituirá Velmora 9.0.0 por la versión anterior {new} en {folder}.", "&Instalar"),
], ids=["the same version again", "an older version over a newer one"])
def test_the_welcome_says_what_a_setup_over_an_installation_does(installer_wine, setup_program, installed,
                                                                 welcome_words, button):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    new = version(setup_program)
    older = installed != "same"
    if older:
        set_installed_version(installer_wine, installed)
    wizard = Wizard(installer_wine)
    run = Started(installer_wine, setup_program)
    if older:
        # Asked first; "No" ends it with nothing changed, and so does Enter, whose answer is the
        # safe one; "Sí" goes on.
        for answer in (lambda: wizard.click(NO), lambda: wizard.key(VK_RETURN)):
            question = wizard.wait_for("¿Quieres instalar la versión anterior?")
            assert f"Tienes instalado Velmora {installed}, que es más nuevo que esta versión ({new})." in question.text
            answer()
            assert run.exit_code() != 0
            assert uninstall_entry(installer_wine)["DisplayVersion"] == installed
            run = Started(installer_wine, setup_program)
        wizard.wait_for("¿Quieres instalar la versión anterior?")
        wizard.click(YES)
    welcome = wizard.wait_for("Te damos la bienvenida a Velmora")
    assert welcome_words.format(new=new, folder=windows_path(folder)) in welcome.text
    assert "Se actualizará" not in welcome.text
    assert welcome.control(NEXT) == button
    wizard.click(NEXT)
    done = wizard.wait_for("Ya puedes jugar a Velmora")
    assert ("se ha reinstalado" if not older else "en lugar de la versión 9.0.0") in done.text
    wizard.click(NEXT)
    assert run.exit_code() == 0
    assert uninstall_entry(installer_wine)["DisplayVersion"] == new
    assert_all_in_tu(wizard)


def test_a_silent_setup_of_an_older_version_is_refused_and_changes_nothing(installer_wine, setup_program):
    """Nobody can answer the question silently: an older version never replaces a newer one unasked."""
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    set_installed_version(installer_wine, "9.0.0")
    (folder / "Velmora.exe").write_bytes(b"MZ the newer program")
    assert run_setup(installer_wine, setup_program, folder) == 4
    assert uninstall_entry(installer_wine)["DisplayVersion"] == "9.0.0"
    assert (folder / "Velmora.exe").read_bytes() == b"MZ the newer program"
    # The twin: the installed version no newer, the same silent setup goes on.
    set_installed_version(installer_wine, "0.9.0")
    assert run_setup(installer_wine, setup_program, folder) == 0
    assert uninstall_entry(installer_wine)["DisplayVersion"] == version(setup_program)
    assert (folder / "Velmora.exe").read_bytes() == staged("Velmora.exe")


KEPT_WORDS = {
    "olm.ini": "tus ajustes",
    "game_last_run.log": "el registro de la última partida",
    "game_previous_run.log": "el registro de la partida anterior",
    "olm_launcher_error.log": "el informe del último error de la ventana",
    "user\\": "tus partidas guardadas y las cachés del juego",
}


def walk_the_uninstaller(session, folder: Path, pictures: bool = False, dpi: int = 96) -> str:
    """Uninstalls through the pages, the screen at `dpi`; the last page's text."""
    key = r"HKCU\Control Panel\Desktop"
    if dpi != 96:
        session._wine(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"])
    try:
        return uninstall_through_the_pages(session, folder, pictures)
    finally:
        if dpi != 96:
            session._wine(["wine", "reg", "delete", key, "/v", "LogPixels", "/f"], check=False)


def uninstall_through_the_pages(session, folder: Path, pictures: bool) -> str:
    wizard = Wizard(session)
    Started(session, folder / "Desinstalar.exe").exit_code()  # hands over to its copy at once
    confirm = wizard.wait_for("Tus ajustes, registros y partidas guardadas se conservan.")
    assert confirm.control(1000) == windows_path(folder), "the folder, without a trailing backslash"
    # The text is drawn whole, its last line with its descenders, down to the folder's label
    # and field and clear of both.
    text_bottom = confirm.places[1006][3]
    assert text_bottom == min(confirm.places[1029][1], confirm.places[1000][1]), confirm.places
    assert 1006 not in confirm.cut, confirm.places
    if pictures:
        wizard.capture(SCREENSHOTS / "uninstall-confirm.png")
    wizard.click(NEXT)
    last = wizard.wait_for("Velmora se ha desinstalado")
    if pictures:
        wizard.capture(SCREENSHOTS / "uninstall-finish.png")
    wizard.click(NEXT)
    wizard.wait_until_closed()
    assert_all_in_tu(wizard)
    return last.text


@pytest.mark.parametrize("dpi", [96, 144])
def test_the_uninstallers_last_page_lists_every_file_of_the_player_that_stays(installer_wine, setup_program, dpi):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    player_files = lay_out_player_files(folder)
    for name in ("game_previous_run.log", "olm_launcher_error.log"):
        (folder / name).write_bytes(name.encode())
        player_files[name] = name.encode()
    text = walk_the_uninstaller(installer_wine, folder, pictures=dpi == 96, dpi=dpi)
    assert windows_path(folder) + "\r\n" in text
    for name, words in KEPT_WORDS.items():
        assert f"- {name}: {words}" in text, name
    for name, content in player_files.items():
        assert (folder / name).read_bytes() == content, name


@pytest.mark.parametrize("untouched_settings", [True, False], ids=["default olm.ini untouched", "no olm.ini"])
def test_the_uninstallers_last_page_with_nothing_of_the_player_left_and_the_folder_gone(installer_wine,
                                                                                       setup_program,
                                                                                       untouched_settings):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    if not untouched_settings:
        (folder / "olm.ini").unlink()
    (folder / "__pycache__").mkdir()
    (folder / "__pycache__" / "olm_settings.cpython-311.pyc").write_bytes(b"\0bytecode")
    text = walk_the_uninstaller(installer_wine, folder)
    assert "no quedaba en ella ningún archivo tuyo" in text
    assert "olm.ini" not in text
    assert not folder.exists()


def test_the_uninstaller_stopped_by_a_running_game_says_nothing_changed(installer_wine, running_game):
    # With nothing running, the same walk uninstalls (the tests above).
    folder, _ = running_game
    before = snapshot(folder)
    wizard = Wizard(installer_wine)
    Started(installer_wine, folder / "Desinstalar.exe").exit_code()
    wizard.wait_for("Tus ajustes, registros y partidas guardadas se conservan.")
    wizard.click(NEXT)
    wizard.wait_for("está en uso")
    wizard.click(CANCEL)
    stopped = wizard.wait_for("Desinstalación cancelada", "No se ha cambiado nada: Velmora sigue en tu equipo como estaba.")
    assert "Desinstalación cancelada" in stopped.text
    assert stopped.control(PROGRESS_BAR) == "0"
    wizard.click(CANCEL)
    wizard.wait_until_closed()
    assert snapshot(folder) == before
    assert uninstall_entry(installer_wine) != {}
    assert_all_in_tu(wizard)


def test_the_uninstaller_names_the_settings_window_where_it_holds_a_file_and_goes_on_once_closed(installer_wine,
                                                                                                 setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    window = subprocess.Popen(["wine", str(folder / "VelmoraAjustes.exe")], cwd=folder, env=installer_wine.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        Wizard(installer_wine, title="Velmora").wait_for("Límite de fotogramas por segundo")
        wizard = Wizard(installer_wine)
        Started(installer_wine, folder / "Desinstalar.exe").exit_code()
        wizard.wait_for("Tus ajustes, registros y partidas guardadas se conservan.")
        wizard.click(NEXT)
        box = wizard.wait_for("está en uso")
        assert "Cierra la ventana de ajustes de Velmora y pulsa Reintentar" in box.text
        assert "Cierra el juego" not in box.text
    finally:
        window.kill()
        window.wait(timeout=30)
    # The twin: with the window closed, "Reintentar" uninstalls.
    settings_windows = Wizard(installer_wine, title="Velmora")
    deadline = time.monotonic() + 30
    while any(w.title == "Velmora" for w in settings_windows.windows()) and time.monotonic() < deadline:
        time.sleep(0.3)
    wizard.click(RETRY)
    wizard.wait_for("Velmora se ha desinstalado")
    wizard.click(NEXT)
    wizard.wait_until_closed()
    assert not (folder / "VelmoraAjustes.exe").exists()


def test_an_upgrade_given_another_folder_still_goes_where_the_game_is(installer_wine, setup_program):
    folder = new_folder(installer_wine)
    assert run_setup(installer_wine, setup_program, folder) == 0
    (folder / "olm.ini").write_bytes(b"fps_limit=30\r\n")
    set_installed_version(installer_wine, "0.9.0")
    elsewhere = folder.parent / "Juegos" / "Velmora"
    wizard = Wizard(installer_wine)
    run = Started(installer_wine, setup_program, f"/D={windows_path(elsewhere)}")
    welcome = wizard.wait_for("Se actualizará Velmora 0.9.0")
    assert f"en {windows_path(folder)}." in welcome.text
    wizard.click(NEXT)
    wizard.wait_for("Ya puedes jugar a Velmora")
    wizard.click(NEXT)
    assert run.exit_code() == 0
    # One copy of the game, where the entry says, with the player's settings.
    assert not elsewhere.exists()
    assert uninstall_entry(installer_wine)["InstallLocation"] == windows_path(folder)
    assert (folder / "olm.ini").read_bytes() == b"fps_limit=30\r\n"
    assert_all_in_tu(wizard)
