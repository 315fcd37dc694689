"""What the program's boxes say, and with which flags, as the end-to-end tests expect them."""

MB_ICONERROR = 0x10
MB_YESNO = 0x4
MB_SETFOREGROUND = 0x10000
ERROR_BOX = MB_ICONERROR | MB_SETFOREGROUND
# "Sí" is the default: MB_DEFBUTTON1 is 0.
QUESTION_BOX = MB_YESNO | MB_ICONERROR | MB_SETFOREGROUND

LAUNCHER_CAPTION = "Velmora - Launcher"
LAUNCHER_QUESTION = (
    "No se pudo abrir el launcher. Comprueba que olm_launcher.py y olm_launcher.pyw y olm_settings.py "
    "esten junto al ejecutable y que Python con PySide6 este instalado y disponible en PATH.\n\n"
    "Para tener la ventana de ajustes, instala Python 3 desde python.org y después escribe en una consola: "
    "py -m pip install PySide6\n\n¿Quieres jugar ahora con los ajustes guardados?"
)
LAUNCHER_BOX = (LAUNCHER_QUESTION, LAUNCHER_CAPTION, QUESTION_BOX)

NO_ENGINE_BOX = ("No se encontro bin\\olm_engine.exe ni olm.exe.\n\nReinstala el juego para recuperarlo.",
                 "Velmora - Motor", ERROR_BOX)

START_FAILURE_CAPTION = "Velmora - Error de inicio"


def start_failure_text(engine: str, error: int, hint: str | None = None) -> str:
    text = f"No se pudo iniciar el motor del juego en:\n{engine}\n\nError de Windows: {error}"
    return text + (f"\n\n{hint}" if hint else "")

CRASH_CAPTION = "Velmora - El juego se cerró"
# The box of a game Windows could not start.
START_CRASH_CAPTION = "Velmora - El juego no pudo iniciarse"


def crash_text(meaning: str, code: int, log: str) -> str:
    return (f"El juego se cerró de forma inesperada: {meaning}.\n\nCódigo del error: 0x{code:08X}\n\n"
            f"Lo que el juego escribió está en:\n{log}\n\n¿Quieres abrir el registro ahora?")
