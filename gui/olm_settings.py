"""Velmora's settings file (olm.ini): reading it exactly as Velmora.exe does, and
changing one key without touching a byte of anything else.

The file is bytes, not text: every byte stands for the character of the same
value (Latin-1). Lines end at LF (a CR before it belongs to the line break), a
Ctrl-Z byte ends the file, a NUL ends a line's text, "#" as the first non-blank
starts a comment, the first "=" splits key from value, the first entry of a key
wins and keys compare with A-Z folded to a-z only.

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
import tempfile
import time
from pathlib import Path
from typing import NamedTuple

# The olm.ini the package ships, and the one a missing file is created from on the
# first save. The build takes the package's olm.ini from between these two markers.
DEFAULT_FILE_TEXT = """\
# Ajustes de Velmora. Velmora.exe lee estas cinco claves al iniciar el juego;
# una clave que falta toma el valor por defecto indicado. Las líneas que
# empiezan por # son comentarios. La ventana de Velmora también las cambia.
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
# In Windows' line ends: Notepad before Windows 10 1809 shows a file with LF alone as one line.
DEFAULT_FILE_BYTES = DEFAULT_FILE_TEXT.replace("\n", "\r\n").encode("utf-8")

CTRL_Z = b"\x1a"
LINE_BLANKS = b"\t\n\r "
KEY_BLANKS = b"\t "


# Named tuples, not dataclasses: the window starts without loading the dataclasses module, and
# the Qt binding has loaded typing already.
class Setting(NamedTuple):
    key: str
    label: str
    default: str
    offered: tuple
    explanation: str = ""  # what it changes for the player, in one sentence


# The five keys Velmora.exe reads, the values offered for them and their defaults.
SETTINGS = (
    Setting("fps_limit", "Límite de fotogramas por segundo", "60", ("30", "60"),
            "Cuántas imágenes por segundo dibuja el juego como máximo: 30 gasta menos batería y calienta menos "
            "el equipo, 60 se ve más fluido."),
    Setting("anisotropy", "Filtrado anisotrópico", "8", ("1", "2", "4", "8", "16"),
            "Lo nítidas que se ven las texturas del suelo y las paredes a lo lejos: más alto se ve mejor y "
            "pide algo más a la tarjeta gráfica."),
    Setting("rcas", "Nitidez (RCAS)", "1", ("0", "1"),
            "Afila un poco la imagen; desactívala si ves bordes demasiado marcados."),
    Setting("frames_queued", "Fotogramas en cola", "1", ("1", "2", "3"),
            "Cuántas imágenes prepara el juego por adelantado: 1 responde antes a tus mandos, 2 o 3 pueden "
            "suavizar tirones en equipos lentos."),
    Setting("async_shaders", "Sombreadores asíncronos", "1", ("0", "1"),
            "Prepara los efectos gráficos en segundo plano para evitar parones al verlos por primera vez."),
)
SETTINGS_BY_KEY = {s.key: s for s in SETTINGS}


class SettingsError(Exception):
    """A change that could not be made. The message is for the player, in Spanish; `detail`
    is the system's own text, if any, shown apart from it. `needs_conversion` marks a file that
    must be converted first: the window and the command line each say how."""

    def __init__(self, message: str, detail: str | None = None, needs_conversion: bool = False):
        super().__init__(message)
        self.detail = detail
        self.needs_conversion = needs_conversion


def fold_key(key: str) -> str:
    """Keys compare as the game compares them: A-Z and a-z alike, nothing else folded."""
    return key.translate(_ASCII_LOWER)


_ASCII_LOWER = {c: c + 32 for c in range(65, 91)}


def default_settings_path() -> Path:
    return Path(__file__).resolve().with_name("olm.ini")


# --- reading ------------------------------------------------------------------


class Entry(NamedTuple):
    """Where an entry's value stands in the file's bytes."""

    key: bytes
    value_start: int
    value_end: int


# --- files the game cannot read -----------------------------------------------------

UTF8_BOM = b"\xef\xbb\xbf"
UTF16_BOMS = (b"\xff\xfe", b"\xfe\xff")
# What each problem means to the player.
NOTICES = {
    "utf-16": "El archivo olm.ini está guardado como UTF-16 (Unicode): el juego no puede leerlo y usa los "
              "valores por defecto.",
    "bom": "El archivo olm.ini empieza con una marca BOM de UTF-8: el juego no lee el ajuste de la primera línea.",
}


# Enough of a file to tell UTF-16 without a mark by, and little enough to look at on every read.
UTF16_LOOKED_AT_BYTES = 4096


def utf16_codec(data: bytes) -> str | None:
    """The codec a settings file saved as UTF-16 decodes with, its mark and all; None for single-byte
    text. Without a mark, UTF-16 is told by its NUL bytes: a settings file is mostly ASCII, which
    UTF-16 writes as a NUL beside each character, while single-byte text holds no NUL at all."""
    if data.startswith(UTF16_BOMS):
        return "utf-16"
    units = min(len(data), UTF16_LOOKED_AT_BYTES) // 2
    if units == 0:
        return None
    even_nuls = data[0:2 * units:2].count(0)
    odd_nuls = data[1:2 * units:2].count(0)
    if odd_nuls * 2 > units and even_nuls * 4 < units:
        return "utf-16-le"
    if even_nuls * 2 > units and odd_nuls * 4 < units:
        return "utf-16-be"
    return None


def encoding_problem(data: bytes) -> str | None:
    """"utf-16", "bom" or None: how a file's first bytes keep the game from reading it all. A UTF-8
    mark is a problem only where it hides a setting from the game: before a comment, a blank line
    or a key the game does not know, it costs nothing."""
    if utf16_codec(data) is not None:
        return "utf-16"
    hidden = key_hidden_by_bom(data)
    if hidden is not None and fold_key(hidden) in SETTINGS_BY_KEY:
        return "bom"
    return None


def converted(data: bytes) -> bytes:
    """The same settings as bytes the game reads: UTF-16 becomes UTF-8 text without a BOM, with
    its line ends as they were; a UTF-8 BOM is dropped. Anything else stays as it is."""
    problem = encoding_problem(data)
    if problem == "utf-16":
        try:
            return data.decode(utf16_codec(data)).encode("utf-8")
        except UnicodeDecodeError as error:
            raise SettingsError("El archivo olm.ini parece UTF-16 pero no se puede leer como tal; "
                                "guárdalo de nuevo desde el Bloc de notas como UTF-8.") from error
    if problem == "bom":
        return data[len(UTF8_BOM):]
    return data


def _fold(key: bytes) -> bytes:
    return bytes(c + 32 if 65 <= c <= 90 else c for c in key)


def _key_bytes(key: str) -> bytes | None:
    try:
        return key.encode("latin-1")
    except UnicodeEncodeError:
        return None  # no byte of the file can stand for such a character


def key_hidden_by_bom(data: bytes) -> str | None:
    """The key of the first line's entry, which a UTF-8 BOM in front of it hides from the game;
    None when the file has no BOM or its first line is no entry."""
    if not data.startswith(UTF8_BOM):
        return None
    newline = data.find(b"\n")
    entry = _parse_line(data, len(UTF8_BOM), len(data) if newline < 0 else newline)
    return entry.key.decode("latin-1") if entry is not None and entry.key else None


def visible_part(data: bytes) -> bytes:
    """What the program reads: everything before the first Ctrl-Z."""
    end = data.find(CTRL_Z)
    return data if end < 0 else data[:end]


def iter_entries(data: bytes):
    """Every entry line of the file, in order, with its value's position in `data`."""
    visible = visible_part(data)
    start = 0
    while start < len(visible):
        newline = visible.find(b"\n", start)
        end = len(visible) if newline < 0 else newline
        entry = _parse_line(visible, start, end)
        if entry is not None:
            yield entry
        start = end + 1


def _parse_line(data: bytes, start: int, end: int) -> Entry | None:
    nul = data.find(b"\0", start, end)
    if nul >= 0:
        end = nul
    first = start
    while first < end and data[first] in LINE_BLANKS:
        first += 1
    if first == end or data[first] == ord("#"):
        return None
    equals = data.find(b"=", first, end)
    if equals < 0:
        return None
    key_end = equals
    while key_end > first and data[key_end - 1] in KEY_BLANKS:
        key_end -= 1
    value_start = equals + 1
    while value_start < end and data[value_start] in KEY_BLANKS:
        value_start += 1
    value_end = end
    while value_end > value_start and data[value_end - 1] in LINE_BLANKS:
        value_end -= 1
    return Entry(data[first:key_end], value_start, value_end)


def find_entry(data: bytes, key: str) -> Entry | None:
    wanted = _key_bytes(key)
    if wanted is None:
        return None
    wanted = _fold(wanted)
    for entry in iter_entries(data):
        if _fold(entry.key) == wanted:
            return entry
    return None


def read_value(data: bytes, key: str, default: str) -> str:
    """The value Velmora.exe reads for `key` from these bytes, or `default`."""
    entry = find_entry(data, key)
    if entry is None:
        return default
    return data[entry.value_start : entry.value_end].decode("latin-1")


# --- changing -----------------------------------------------------------------


def _line_break_of(data: bytes) -> bytes:
    if b"\r\n" in data:
        return b"\r\n"
    if b"\n" in data:
        return b"\n"
    return b"\r\n"  # a new file gets the Windows convention


def with_value(data: bytes, key: str, value: str) -> bytes:
    """The file's bytes with `key` set to `value` and nothing else changed.

    The first entry of the key gets the new value in place of the old one; all
    around it (blanks, the key's spelling, the line ending) stays. A missing key
    goes on a line of its own before any Ctrl-Z, so the program sees it.
    """
    encoded_key = _key_bytes(key)
    try:
        encoded_value = value.encode("latin-1")
    except UnicodeEncodeError as error:
        raise SettingsError(f"El valor «{value}» tiene caracteres que el archivo de ajustes no admite.") from error
    if encoded_key is None or any(c in LINE_BLANKS + b"=#\0\x1a" for c in encoded_key) or not encoded_key:
        raise SettingsError(f"La clave «{key}» no se puede escribir en el archivo de ajustes.")
    if any(c in b"\n\r\0\x1a" for c in encoded_value) or encoded_value != encoded_value.strip(b" \t"):
        raise SettingsError(f"El valor «{value}» no se puede escribir en el archivo de ajustes.")

    if encoding_problem(data) == "utf-16":
        # Velmora.exe reads nothing from a UTF-16 file, and single bytes added to it would garble it.
        raise SettingsError("El archivo de ajustes está guardado como UTF-16: conviértelo primero para poder "
                            "cambiarlo.", needs_conversion=True)
    entry = find_entry(data, key)
    if entry is not None:
        changed = data[: entry.value_start] + encoded_value + data[entry.value_end :]
    else:
        visible_end = len(visible_part(data))
        head, tail = data[:visible_end], data[visible_end:]
        line_break = _line_break_of(head or data)
        if head and not head.endswith(b"\n"):
            head += line_break
        changed = head + encoded_key + b"=" + encoded_value + line_break + tail
    if read_value(changed, key, "\0missing") != value:
        raise SettingsError("El archivo de ajustes tiene un formato que no se puede modificar sin dañarlo.")
    return changed


def _reason(error: OSError) -> str:
    """What went wrong, in the player's words."""
    winerror = getattr(error, "winerror", None)
    if isinstance(error, IsADirectoryError):
        return "hay una carpeta con ese nombre en su lugar"
    if winerror in (32, 33):  # sharing and lock violations
        return "otro programa lo tiene abierto y bloqueado; ciérralo y vuelve a intentarlo"
    if error.errno == errno.ENOSPC or winerror in (39, 112):
        return "el disco está lleno"
    if error.errno == errno.EROFS:
        return "el disco o la carpeta son de solo lectura"
    if winerror == 5:
        # On Windows an antivirus, an indexer or a sync tool holding the file looks the same.
        return "otro programa puede tenerlo abierto, o no tienes permiso para escribir ahí"
    if error.errno in (errno.EACCES, errno.EPERM):
        return "no tienes permiso para escribir ahí"
    if isinstance(error, FileNotFoundError):
        return "la carpeta no existe"
    return "el sistema no lo ha permitido"


def _system_text(error: OSError) -> str:
    return error.strerror or str(error)


def _check_replaceable(path: Path) -> None:
    """A folder in the file's place, or a file the player made read-only, is never replaced."""
    try:
        info = path.stat()
    except FileNotFoundError:
        return
    except OSError as error:
        raise SettingsError(f"No se pudo guardar {path}: {_reason(error)}.", _system_text(error)) from error
    if stat.S_ISDIR(info.st_mode):
        raise SettingsError(f"No se pudo guardar {path}: hay una carpeta con ese nombre en su lugar.")
    if not info.st_mode & stat.S_IWUSR:
        raise SettingsError(f"No se pudo guardar {path}: el archivo es de solo lectura. Quítale esa marca en "
                            "sus propiedades si quieres cambiar los ajustes desde aquí.")


def _new_file_mode() -> int:
    """What a file the player made would get: 0644 under the usual umask."""
    umask = os.umask(0)
    os.umask(umask)
    return 0o666 & ~umask


# How long a replace is retried while another program holds the file for a moment.
REPLACE_RETRY_SECONDS = 1.0
REPLACE_RETRY_PAUSE = 0.05


def _is_briefly_busy(error: OSError) -> bool:
    """Access denied (5) or a sharing violation (32): what Windows answers while an antivirus,
    an indexer or a sync tool has the file open for a moment."""
    return isinstance(error, PermissionError) and getattr(error, "winerror", None) in (5, 32)


def replace_retrying(source, target) -> None:
    """os.replace, tried again for about a second while the target is briefly busy."""
    deadline = time.monotonic() + REPLACE_RETRY_SECONDS
    while True:
        try:
            os.replace(source, target)
            return
        except OSError as error:
            if not _is_briefly_busy(error) or time.monotonic() >= deadline:
                raise
        time.sleep(REPLACE_RETRY_PAUSE)


def write_atomically(path: Path, data: bytes) -> None:
    """Replaces the file in one step: a crash or a full disk leaves the old file whole."""
    path = Path(path)
    folder = path.parent if str(path.parent) else Path(".")
    _check_replaceable(path)
    try:
        handle, temporary = tempfile.mkstemp(prefix=".olm-", suffix=".tmp", dir=folder)
    except OSError as error:
        raise SettingsError(f"No se pudo escribir en la carpeta {folder}: {_reason(error)}.",
                            _system_text(error)) from error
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
        raise SettingsError(f"No se pudo guardar {path}: {_reason(error)}.", _system_text(error)) from error


def validate(key: str, value: str) -> None:
    """Only the five keys (in any letter case), and for each only the values offered for it."""
    setting = SETTINGS_BY_KEY.get(fold_key(key))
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
            raise SettingsError(f"No se pudo leer {self.path}: {_reason(error)}.", _system_text(error)) from error

    def problem(self) -> str | None:
        """"utf-16", "bom" or None (see encoding_problem)."""
        return encoding_problem(self._readable_bytes())

    def convert(self) -> str | None:
        """Rewrites the file in the form the game reads; returns the problem it mended, if any."""
        data = self.read_bytes()
        problem = encoding_problem(data)
        if problem is not None:
            write_atomically(self.path, converted(data))
        return problem

    def get(self, key: str) -> tuple:
        """(value, source): source is "archivo" or "por defecto"."""
        key = fold_key(key)
        setting = SETTINGS_BY_KEY[key]
        data = self._readable_bytes()
        entry = find_entry(data, key)
        if entry is None:
            return setting.default, "por defecto"
        return data[entry.value_start : entry.value_end].decode("latin-1"), "archivo"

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

    def _readable_bytes(self) -> bytes:
        # Like the program, an unreadable file counts as an empty one.
        try:
            return self.read_bytes()
        except SettingsError:
            return b""


# --- what the game makes of a value ------------------------------------------------


def game_value(key: str, value: str) -> str:
    """The value the game uses: fps_limit is checked against 30 and 60, the rest go as they are."""
    if key == "fps_limit" and value not in ("30", "60"):
        return "60"
    return value


def value_note(key: str, value: str, source: str) -> str:
    """Where a value comes from and, for an odd one, what the game does with it."""
    if source != "archivo":
        return "por defecto"
    if value in SETTINGS_BY_KEY[key].offered:
        return "archivo"
    if key == "fps_limit":
        return f"en el archivo; el juego usa {game_value(key, value)}"
    return "valor del archivo"


def shown_value(value: str) -> str:
    return value if value else "(vacío)"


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
        key = fold_key(rest[0])
        if key not in SETTINGS_BY_KEY:
            print(f"Clave desconocida: {rest[0]}. Claves válidas: {', '.join(SETTINGS_BY_KEY)}.", file=err)
            return 2
        print(settings.get(key)[0], file=out)
        return 0
    if command == "set":
        key, value = fold_key(rest[0]), rest[1]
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
