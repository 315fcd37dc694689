"""Velmora's settings file (olm.ini): reading it exactly as Velmora.exe does, and
changing one key without touching a byte of anything else.

How the file reads and how a change is made are the rulebook's (olm_rules, Velmora's own core):
this module reads and writes the file, says what went wrong in the player's words, and is the
command line.

Command line (--file may stand anywhere):
    python olm_settings.py [--file PATH] list
    python olm_settings.py [--file PATH] get KEY
    python olm_settings.py [--file PATH] set KEY VALUE
    python olm_settings.py [--file PATH] convert
"""

from __future__ import annotations

import errno
import os
import stat
import sys
import time
from pathlib import Path
from typing import NamedTuple

from olm_rules import FILE_FAILURES, RulebookMissing, rulebook

# The olm.ini the package ships, and the one a missing file is created from on the
# first save. The build takes it from between these two markers, with the game's name in
# place of @VELMORA_GAME_NAME@; the window takes the build's from the rulebook.
DEFAULT_FILE_TEXT = """\
# Ajustes de @VELMORA_GAME_NAME@. Velmora.exe lee estas cinco claves al iniciar
# el juego; una clave que falta toma el valor por defecto indicado. Las líneas
# que empiezan por # son comentarios. La ventana de ajustes del juego también
# las cambia.
#
# fps_limit      límite de fotogramas por segundo: 30 o 60 (por defecto 60;
#                cualquier otro valor cuenta como 60)
# anisotropy     filtrado anisotrópico: 1, 2, 4, 8 o 16 (por defecto 8)
# rcas           nitidez RCAS: 0 desactivada, 1 activada (por defecto 1)
# frames_queued  fotogramas preparados por adelantado: 1, 2 o 3 (por defecto 1)
# async_shaders  compilar sombreadores en segundo plano: 0 o 1 (por defecto 1)
fps_limit=60
anisotropy=8
rcas=1
frames_queued=1
async_shaders=1
"""  # end of the default olm.ini


# Named tuples, not dataclasses: the window starts without loading the dataclasses module, and
# the Qt binding has loaded typing already.
class Setting(NamedTuple):
    key: str
    label: str
    default: str
    offered: tuple
    explanation: str = ""  # what it changes for the player, in one sentence


def _rules():
    """The rulebook; run as the command line without it, a sentence and exit code 1, never a traceback."""
    try:
        return rulebook()
    except RulebookMissing as missing:
        if __name__ != "__main__":
            raise
        print(f"olm_settings.py: no se pueden leer los ajustes sin las reglas del juego: {missing}", file=sys.stderr)
        sys.exit(1)


# The five keys Velmora.exe reads, the values offered for them and their defaults.
SETTINGS = tuple(Setting(*choice) for choice in _rules().setting_choices())
# The default file as the build made it: in Windows' line ends (Notepad before Windows 10 1809
# shows a file with LF alone as one line), naming the game the rulebook was built for.
DEFAULT_FILE_BYTES = _rules().default_settings_file()
SETTINGS_BY_KEY = {s.key: s for s in SETTINGS}


class SettingsError(Exception):
    """A change that could not be made. The message is for the player, in Spanish; `detail`
    is the system's own text, if any, shown apart from it. `needs_conversion` marks a file that
    must be converted first: the window and the command line each say how."""

    def __init__(self, message: str, detail: str | None = None, needs_conversion: bool = False):
        super().__init__(message)
        self.detail = detail
        self.needs_conversion = needs_conversion


def setting_key(key: str) -> str | None:
    """The key of the setting `key` names, in any letter case as the game compares keys; None for
    a key the game does not read."""
    return rulebook().setting_key(key)


def default_settings_path() -> Path:
    return Path(__file__).resolve().with_name("olm.ini")


# --- reading and changing, by the rulebook ------------------------------------------------

# What each problem means to the player.
NOTICES = {"utf-16": rulebook().words("Utf16NoticeText"), "bom": rulebook().words("BomNoticeText")}


def encoding_problem(data: bytes) -> str | None:
    """"utf-16", "bom" or None: how a file's first bytes keep the game from reading it all. A UTF-8
    mark is a problem only where it hides a setting from the game."""
    return rulebook().settings_problem(data)


def converted(data: bytes) -> bytes:
    """The same settings as bytes the game reads: UTF-16 becomes UTF-8 text without a BOM, with
    its line ends as they were; a UTF-8 BOM is dropped. Anything else stays as it is."""
    result = rulebook().settings_converted(data)
    if result is None:
        raise SettingsError(rulebook().words("UndecodableUtf16Text"))
    return result


def key_hidden_by_bom(data: bytes) -> str | None:
    """The key of the first line's entry, which a UTF-8 BOM in front of it hides from the game;
    None when the file has no BOM or its first line is no entry."""
    return rulebook().key_hidden_by_bom(data)


def read_value(data: bytes, key: str, default: str) -> str:
    """The value Velmora.exe reads for `key` from these bytes, or `default`."""
    value = rulebook().settings_value(data, key)
    return default if value is None else value


# Why a change cannot be made, by the rulebook's numbers: a UTF-16 file must be converted first.
_UTF16_FILE = 3


def with_value(data: bytes, key: str, value: str) -> bytes:
    """The file's bytes with `key` set to `value` and nothing else changed: the first entry of the
    key gets the new value in place of the old one, all around it staying; a missing key goes on a
    line of its own before any Ctrl-Z, so the program sees it."""
    changed, error = rulebook().settings_with_value(data, key, value)
    if error:
        raise SettingsError(rulebook().settings_edit_failure(error, key, value), needs_conversion=error == _UTF16_FILE)
    return changed


# The system's errors off Windows, as the Windows error numbers the rulebook's words are for: the
# window's tests on Linux meet these.
_WINDOWS_ERROR_OF_ERRNO = {errno.ENOSPC: 112, errno.EROFS: 19, errno.EACCES: 5, errno.EPERM: 5, errno.ENOENT: 3}


def _windows_error(error: OSError) -> int:
    winerror = getattr(error, "winerror", None)
    if winerror is not None:
        return winerror
    return _WINDOWS_ERROR_OF_ERRNO.get(error.errno, 0)


def _failure(kind: str, path, error: OSError | None = None) -> str:
    """The sentence of a failure, in the rulebook's words; a save over a folder where the file
    should be is said so, however the system reported it."""
    if kind == "save" and isinstance(error, IsADirectoryError):
        kind = "folder_in_place"
    return rulebook().file_failure(FILE_FAILURES[kind], str(path), 0 if error is None else _windows_error(error))


def _system_text(error: OSError) -> str:
    return error.strerror or str(error)


def _check_replaceable(path: Path) -> None:
    """A folder in the file's place, or a file the player made read-only, is never replaced."""
    try:
        info = path.stat()
    except FileNotFoundError:
        return
    except OSError as error:
        raise SettingsError(_failure("save", path, error), _system_text(error)) from error
    if stat.S_ISDIR(info.st_mode):
        raise SettingsError(_failure("folder_in_place", path))
    if not info.st_mode & stat.S_IWUSR:
        raise SettingsError(_failure("read_only", path))


def _new_file_mode() -> int:
    """What a file the player made would get: 0644 under the usual umask."""
    umask = os.umask(0)
    os.umask(umask)
    return 0o666 & ~umask


def replace_retrying(source, target) -> None:
    """os.replace, tried again as the rulebook says while another program holds the target a
    moment (an antivirus, an indexer, a sync tool)."""
    attempt = 1
    while True:
        try:
            os.replace(source, target)
            return
        except OSError as error:
            # Only Windows' own numbers: off Windows nothing holds a file that way.
            pause = rulebook().replace_retry_pause(getattr(error, "winerror", None) or 0, attempt)
            if pause == 0:
                raise
        time.sleep(pause)
        attempt += 1


def write_atomically(path: Path, data: bytes) -> None:
    """Replaces the file in one step: a crash or a full disk leaves the old file whole."""
    path = Path(path)
    folder = path.parent if str(path.parent) else Path(".")
    _check_replaceable(path)
    try:
        import tempfile  # only to save: the window's first paint never needs it

        handle, temporary = tempfile.mkstemp(prefix=".olm-", suffix=".tmp", dir=folder)
    except OSError as error:
        raise SettingsError(_failure("folder", folder, error), _system_text(error)) from error
    try:
        with os.fdopen(handle, "wb") as output:
            output.write(data)
            output.flush()
            os.fsync(output.fileno())
        # The mode of the file it replaces, or that of a new file (mkstemp's own is 0600). On
        # Windows the new file takes the folder's inherited permissions anyway.
        if os.name != "nt":
            try:
                os.chmod(temporary, path.stat().st_mode & 0o7777 if path.exists() else _new_file_mode())
            except OSError:
                pass
        replace_retrying(temporary, path)
    except OSError as error:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise SettingsError(_failure("save", path, error), _system_text(error)) from error


def validate(key: str, value: str) -> None:
    """Only the five keys (in any letter case), and for each only the values offered for it."""
    setting = SETTINGS_BY_KEY.get(setting_key(key))
    if setting is None:
        raise SettingsError(f"Clave desconocida: {key}. Claves válidas: {', '.join(SETTINGS_BY_KEY)}.")
    if value not in setting.offered:
        raise SettingsError(f"Valor no válido para {key}: «{value}». Valores posibles: {', '.join(setting.offered)}.")


class SettingsFile:
    """olm.ini on disk: read fresh on every question, changed one key at a time."""

    def __init__(self, path: Path | str | None = None):
        self.path = Path(path) if path is not None else default_settings_path()

    def exists(self) -> bool:
        return self.path.is_file()

    def read_bytes(self) -> bytes:
        try:
            return self.path.read_bytes()
        except FileNotFoundError:
            return b""
        except OSError as error:
            raise SettingsError(_failure("read", self.path, error), _system_text(error)) from error

    def problem(self) -> str | None:
        """"utf-16", "bom" or None (see encoding_problem)."""
        return encoding_problem(self.readable_bytes())

    def unreadable(self) -> bool:
        """There, but not to be read: another program holds it, or the player may not read it."""
        if not self.path.is_file():
            return False
        try:
            self.read_bytes()
        except SettingsError:
            return True
        return False

    def convert(self) -> str | None:
        """Rewrites the file in the form the game reads; returns the problem it mended, if any."""
        data = self.read_bytes()
        problem = encoding_problem(data)
        if problem is not None:
            write_atomically(self.path, converted(data))
        return problem

    def get(self, key: str) -> tuple:
        """(value, source): source is "archivo" or "por defecto"."""
        setting = SETTINGS_BY_KEY[setting_key(key)]
        value = rulebook().settings_value(self.readable_bytes(), setting.key)
        return (setting.default, "por defecto") if value is None else (value, "archivo")

    def values(self) -> dict:
        return {s.key: self.get(s.key) for s in SETTINGS}

    def set(self, key: str, value: str) -> None:
        self.set_many({key: value})

    def set_many(self, changes: dict) -> None:
        """Applies all changes in one atomic write; nothing is written when any fails. A missing
        file is made from the commented default one first."""
        for key, value in changes.items():
            validate(key, value)
        if not changes:
            return
        _check_replaceable(self.path)
        data = self.read_bytes() if self.path.exists() else DEFAULT_FILE_BYTES
        for key, value in changes.items():
            data = with_value(data, key, value)
        write_atomically(self.path, data)

    def readable_bytes(self) -> bytes:
        """The file's bytes, or none where it cannot be read: as the program, an unreadable file counts
        as an empty one."""
        try:
            return self.read_bytes()
        except SettingsError:
            return b""


# --- what the game makes of a value ------------------------------------------------


def value_note(key: str, value: str, source: str) -> str:
    """Where a value comes from and, for an odd one, what the game does with it."""
    return rulebook().value_note(key, value, source == "archivo")


# --- command line ---------------------------------------------------------------


PROGRAM = "olm_settings.py"
USAGE = f"uso: {PROGRAM} [--file ARCHIVO] {{list | get CLAVE | set CLAVE VALOR | convert}}"
HELP = f"""{USAGE}

Ajustes de Velmora (olm.ini), leídos con las mismas reglas que Velmora.exe.

órdenes:
  list               muestra cada ajuste, su valor y de dónde viene
  get CLAVE          muestra el valor de un ajuste
  set CLAVE VALOR    cambia un ajuste a uno de los valores que ofrece el juego
  convert            convierte un olm.ini guardado como UTF-16 o con BOM en el formato que lee el juego

opciones:
  --file ARCHIVO     el archivo de ajustes (por defecto, olm.ini junto a este script)
  -h, --help         muestra esta ayuda

claves: {", ".join(SETTINGS_BY_KEY)} (en mayúsculas o minúsculas)
"""
ARITY = {"list": 0, "get": 1, "set": 2, "convert": 0}


class UsageError(Exception):
    pass


def parse_arguments(argv: list) -> tuple:
    """(file or None, command, its arguments); --file may stand before or after the command."""
    file = None
    words = []
    i = 0
    while i < len(argv):
        word = argv[i]
        if word in ("-h", "--help"):
            raise UsageError("")
        if word == "--file":
            if i + 1 >= len(argv):
                raise UsageError("--file necesita el nombre de un archivo")
            file = argv[i + 1]
            i += 2
            continue
        if word.startswith("--file="):
            file = word[len("--file="):]
        elif word.startswith("-") and word != "-":
            raise UsageError(f"opción desconocida: {word}")
        else:
            words.append(word)
        i += 1
    if not words:
        raise UsageError("falta la orden (list, get, set o convert)")
    command, rest = words[0], words[1:]
    if command not in ARITY:
        raise UsageError(f"orden desconocida: {command}")
    wanted = ARITY[command]
    if len(rest) > wanted:
        extra = ", ".join(f"«{word}»" for word in rest[wanted:])
        raise UsageError(f"{command} {_count_words(wanted)}: sobra {extra}" if len(rest) == wanted + 1
                         else f"{command} {_count_words(wanted)}: sobran {extra}")
    if len(rest) < wanted:
        needed = {"get": "la clave", "set": "la clave y el valor"}[command]
        raise UsageError(f"{command} necesita {needed}")
    return file, command, rest


def _count_words(count: int) -> str:
    return {0: "no lleva argumentos", 1: "lleva un argumento (la clave)",
            2: "lleva dos argumentos (la clave y el valor)"}[count]


def convert_hint(file: str | None) -> str:
    """The command that converts this same file."""
    if file is None:
        return f"{PROGRAM} convert"
    quoted = f'"{file}"' if any(c in file for c in ' \t"') else file
    return f"{PROGRAM} --file {quoted} convert"


def run_command(settings: SettingsFile, command: str, rest: list, file: str | None = None,
                done: list | None = None) -> int:
    """Runs one command; `done` gets "saved" once the file has been changed."""
    out, err = sys.stdout, sys.stderr
    done = [] if done is None else done
    if command == "list":
        if settings.path.is_dir():
            print(f"En lugar del archivo {settings.path} hay una carpeta: estos son los valores por defecto.",
                  file=err)
        elif not settings.exists():
            print(f"El archivo {settings.path} no existe: estos son los valores por defecto.", file=err)
        elif settings.problem():
            print(f"Aviso: {NOTICES[settings.problem()]} Conviértelo con: {convert_hint(file)}", file=err)
        for key, (value, source) in settings.values().items():
            print(f"{key}={value} ({value_note(key, value, source)})", file=out)
        return 0
    if command == "get":
        key = setting_key(rest[0])
        if key is None:
            print(f"Clave desconocida: {rest[0]}. Claves válidas: {', '.join(SETTINGS_BY_KEY)}.", file=err)
            return 2
        print(settings.get(key)[0], file=out)
        return 0
    if command == "set":
        key, value = setting_key(rest[0]) or rest[0], rest[1]
        try:
            validate(key, value)
        except SettingsError as error:
            print(error, file=err)
            return 2
        settings.set(key, value)
        done.append("saved")
        print(f"{key}={value} guardado en {settings.path}", file=out)
        return 0
    mended = settings.convert()
    if mended is not None:
        done.append("saved")
    if mended is None:
        print(f"{settings.path} ya está en el formato que lee el juego: no se ha cambiado nada.", file=out)
    else:
        kind = "UTF-16" if mended == "utf-16" else "UTF-8 con BOM"
        print(f"{settings.path} estaba guardado como {kind}; ahora el juego lo lee entero.", file=out)
    return 0


def tolerate_unencodable_output() -> None:
    """A console or a redirected output on Windows takes only its code page, strictly: a path with
    a letter outside it would end the command with an error after the work was done. What cannot
    be shown becomes "?" instead."""
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.reconfigure(errors="replace")
        except (AttributeError, ValueError):
            pass


def main(argv: list | None = None) -> int:
    tolerate_unencodable_output()
    argv = sys.argv[1:] if argv is None else argv
    try:
        file, command, rest = parse_arguments(argv)
    except UsageError as error:
        if not str(error):
            print(HELP, end="")
            return 0
        print(USAGE, file=sys.stderr)
        print(f"{PROGRAM}: error: {error}", file=sys.stderr)
        return 2
    settings = SettingsFile(file)
    done: list = []
    try:
        return run_command(settings, command, rest, file, done)
    except SettingsError as error:
        hint = f" Conviértelo con: {convert_hint(file)}" if error.needs_conversion else ""
        print(f"{error}{hint}", file=sys.stderr)
        return 1
    except Exception as error:  # noqa: BLE001 - a player never gets a traceback
        what = ("el archivo sí se guardó" if done else "no se ha cambiado nada")
        print(f"{PROGRAM}: error inesperado ({type(error).__name__}); {what}.", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
