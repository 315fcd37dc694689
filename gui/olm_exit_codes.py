"""What the exit code of a game that ended badly means to a player.

Velmora.exe's box for a crash after a start from a shortcut says the same of every crash code: a
test holds this table and src/engine/crash_report.cpp together."""

from __future__ import annotations

# Windows ends a process that dies of an exception, or cannot load, with an NTSTATUS error from
# this range, with one of the processor's exceptions of the table below (0x80000001 to
# 0x80000004), or with the code of a software exception its runtime raised (C++, .NET and
# others). Every other code is the game's own.
FIRST_CRASH_CODE = 0xC0000000
LAST_CRASH_CODE = 0xCFFFFFFF
FIRST_SOFTWARE_EXCEPTION = 0xE0000000
LAST_SOFTWARE_EXCEPTION = 0xEFFFFFFF
# From here up, a code that is no crash is the game's own negative number (`return -1`, -257,
# -1000), shown as the game returned it.
FIRST_NEGATIVE_CODE = 0x80000000

# Each meaning follows "El juego terminó con el código …:", or the box's "El juego se cerró de
# forma inesperada:", so none says again that the game closed.
CRASH_MEANINGS = {
    0xC0000005: "intentó usar memoria que no era suya (violación de acceso)",
    0xC00000FD: "agotó su pila (desbordamiento de pila)",
    0xC000001D: "usó una instrucción que el procesador de este equipo no tiene",
    0xC0000409: "detectó un fallo en sí mismo y se detuvo por seguridad",
    0xC0000374: "su memoria se dañó (montón dañado)",
    0xC0000017: "no había memoria suficiente: cierra otros programas y vuelve a intentarlo",
    0xC000013A: "lo cerraron desde fuera (Ctrl+C o al cerrar su consola)",
    0xE06D7363: "un error interno del juego (una excepción de C++) quedó sin tratar",
    0xE0434352: "un error interno del juego (una excepción de .NET) quedó sin tratar",
    0x80000001: "tocó una zona de memoria protegida (una página de guarda)",
    0x80000002: "leyó o escribió datos mal alineados en la memoria",
    0x80000003: "se detuvo en un punto de interrupción (una comprobación interna falló)",
    0x80000004: "se detuvo tras un paso de depuración (ejecución paso a paso)",
}

# The crash codes of a game Windows could not even load: it never ran.
START_CRASH_MEANINGS = {
    0xC0000135: "falta un archivo DLL que necesita",
    0xC000007B: "un archivo DLL que necesita no es de la versión correcta (32 o 64 bits)",
    0xC0000142: "un archivo DLL que necesita no pudo iniciarse",
}
REINSTALL_ADVICE = ("Reinstala el juego para recuperarlo; si vuelve a pasar, instala los componentes de Visual C++ "
                    "(Microsoft Visual C++ Redistributable).")

# Any other crash code: a software exception of another runtime, or any other error.
SOFTWARE_EXCEPTION_MEANING = "un error interno del juego (una excepción) quedó sin tratar"
GENERAL_CRASH_MEANING = "sufrió un error grave y Windows lo cerró"

# A game's own codes with a meaning. 1 reaches here only from a game that ran: Velmora.exe's own
# failures leave the log as it was.
GAME_CODE_MEANINGS = {
    1: "informó de un error; las últimas líneas de su registro, arriba, pueden decir por qué",
}


def is_crash_code(code: int) -> bool:
    code &= 0xFFFFFFFF
    return (FIRST_CRASH_CODE <= code <= LAST_CRASH_CODE or FIRST_SOFTWARE_EXCEPTION <= code <= LAST_SOFTWARE_EXCEPTION
            or code in CRASH_MEANINGS or code in START_CRASH_MEANINGS)


def crash_meaning(code: int) -> str:
    code &= 0xFFFFFFFF
    if code in CRASH_MEANINGS:
        return CRASH_MEANINGS[code]
    if FIRST_SOFTWARE_EXCEPTION <= code <= LAST_SOFTWARE_EXCEPTION:
        return SOFTWARE_EXCEPTION_MEANING
    return GENERAL_CRASH_MEANING


def start_crash_line(code: int) -> str:
    """A game that never started, without the advice to reinstall."""
    code &= 0xFFFFFFFF
    return f"El juego no pudo iniciarse (código 0x{code:08X}): {START_CRASH_MEANINGS[code]}."


def exit_code_line(code: int) -> str:
    """One line a player can read, and quote to support: a game's own code in decimal (a negative
    one as the game returned it), a crash code in hex as Windows and every support page write it,
    with what it means."""
    code &= 0xFFFFFFFF
    if code in START_CRASH_MEANINGS:
        return f"{start_crash_line(code)} {REINSTALL_ADVICE}"
    if is_crash_code(code):
        return f"El juego terminó con el código 0x{code:08X}: {crash_meaning(code)}."
    shown = code - 0x100000000 if code >= FIRST_NEGATIVE_CODE else code
    meaning = GAME_CODE_MEANINGS.get(code)
    line = f"El juego terminó con el código {shown}"
    return f"{line}: {meaning}." if meaning else f"{line}."
