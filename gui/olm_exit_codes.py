"""What the exit code of a game that ended badly means to a player.

Velmora.exe's box for a crash after a start from a shortcut says the same of the codes from
0xC0000000 on: a test holds this table and src/engine/crash_report.cpp together."""

from __future__ import annotations

VISUAL_CPP = "los componentes de Visual C++ (Microsoft Visual C++ Redistributable)"

# Windows gives a process that dies of an exception, or cannot load, a code from here on.
FIRST_CRASH_CODE = 0xC0000000

EXIT_CODE_MEANINGS = {
    # 1 reaches here only from a game that ran: Velmora.exe's own failures leave the log as it was.
    1: "el juego informó de un error; las últimas líneas de su registro, abajo, pueden decir por qué",
    0xC0000005: "el juego intentó usar memoria que no era suya (violación de acceso) y se cerró",
    0xC00000FD: "el juego agotó su pila (desbordamiento de pila) y se cerró",
    0xC0000135: f"falta un archivo DLL: reinstala el juego o instala {VISUAL_CPP}",
    0xC000007B: f"un archivo DLL no es de la versión correcta (32 o 64 bits): reinstala el juego o {VISUAL_CPP}",
    0xC0000142: f"un archivo DLL del juego no pudo iniciarse: reinstala el juego o {VISUAL_CPP}",
    0xC000001D: "el juego usó una instrucción que el procesador de este equipo no tiene",
    0xC0000409: "el juego detectó un fallo en sí mismo y se detuvo por seguridad",
    0xC0000374: "la memoria del juego se dañó (montón dañado) y se cerró",
    0xC0000017: "no había memoria suficiente: cierra otros programas y vuelve a intentarlo",
    0xC000013A: "el juego se cerró desde fuera (Ctrl+C o al cerrar su consola)",
}

# Any other crash code.
GENERAL_CRASH_MEANING = "el juego sufrió un error grave y Windows lo cerró"


def exit_code_line(code: int) -> str:
    """One line a player can read, and quote to support: a game's own code in decimal, a crash
    code in hex as Windows and every support page write it, with what it means."""
    code &= 0xFFFFFFFF
    if code >= FIRST_CRASH_CODE:
        return f"El juego terminó con el código 0x{code:08X}: {EXIT_CODE_MEANINGS.get(code, GENERAL_CRASH_MEANING)}."
    meaning = EXIT_CODE_MEANINGS.get(code)
    line = f"El juego terminó con el código {code}"
    return f"{line}: {meaning}." if meaning else f"{line}."
