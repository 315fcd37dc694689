"""Velmora's settings file (olm.ini): reading it exactly as Velmora.exe does, and
changing one key without touching a byte of anything else.

The file is bytes, not text: every byte stands for the character of the same
value (Latin-1). Lines end at LF (a CR before it belongs to the line break), a
Ctrl-Z byte ends the file, a NUL ends a line's text, "#" as the first non-blank
starts a comment, the first "=" splits key from value, the first entry of a key
wins and keys compare with A-Z folded to a-z only.

Command line:
    python olm_settings.py [--file PATH] list
    python olm_settings.py [--file PATH] get KEY
    python olm_settings.py [--file PATH] set KEY VALUE
"""

from __future__ import annotations

import argparse
import dataclasses
import os
import sys
import tempfile
from pathlib import Path

CTRL_Z = b"\x1a"
LINE_BLANKS = b"\t\n\r "
KEY_BLANKS = b"\t "


@dataclasses.dataclass(frozen=True)
class Setting:
    key: str
    label: str
    default: str
    offered: tuple


# The five keys Velmora.exe reads, the values offered for them and their defaults.
SETTINGS = (
    Setting("fps_limit", "Límite de fotogramas por segundo", "60", ("30", "60")),
    Setting("anisotropy", "Filtrado anisotrópico", "8", ("1", "2", "4", "8", "16")),
    Setting("rcas", "Nitidez (RCAS)", "1", ("0", "1")),
    Setting("frames_queued", "Fotogramas en cola", "1", ("1", "2", "3")),
    Setting("async_shaders", "Sombreadores asíncronos", "1", ("0", "1")),
)
SETTINGS_BY_KEY = {s.key: s for s in SETTINGS}


class SettingsError(Exception):
    """A change that could not be made; the message is for the player, in Spanish."""


def default_settings_path() -> Path:
    return Path(__file__).resolve().with_name("olm.ini")


# --- reading ------------------------------------------------------------------


@dataclasses.dataclass(frozen=True)
class Entry:
    """Where an entry's value stands in the file's bytes."""

    key: bytes
    value_start: int
    value_end: int


def _fold(key: bytes) -> bytes:
    return bytes(c + 32 if 65 <= c <= 90 else c for c in key)


def _key_bytes(key: str) -> bytes | None:
    try:
        return key.encode("latin-1")
    except UnicodeEncodeError:
        return None  # no byte of the file can stand for such a character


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

    if data.startswith((b"\xff\xfe", b"\xfe\xff")):
        # Velmora.exe reads nothing from a UTF-16 file, and single bytes added to it would garble it.
        raise SettingsError("El archivo de ajustes está guardado como UTF-16; guárdalo como texto ANSI o UTF-8 "
                            "sin BOM para poder cambiarlo.")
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


def write_atomically(path: Path, data: bytes) -> None:
    """Replaces the file in one step: a crash or a full disk leaves the old file whole."""
    path = Path(path)
    folder = path.parent if str(path.parent) else Path(".")
    try:
        handle, temporary = tempfile.mkstemp(prefix=".olm-", suffix=".tmp", dir=folder)
    except OSError as error:
        raise SettingsError(f"No se pudo escribir en la carpeta {folder}: {error.strerror or error}") from error
    try:
        with os.fdopen(handle, "wb") as output:
            output.write(data)
            output.flush()
            os.fsync(output.fileno())
        if path.exists():
            try:
                os.chmod(temporary, path.stat().st_mode & 0o7777)
            except OSError:
                pass
        os.replace(temporary, path)
    except OSError as error:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise SettingsError(f"No se pudo guardar {path}: {error.strerror or error}") from error


def validate(key: str, value: str) -> None:
    """Only the five keys, and for each only the values offered for it."""
    setting = SETTINGS_BY_KEY.get(key)
    if setting is None:
        raise SettingsError(f"Clave desconocida: {key}. Claves válidas: {', '.join(SETTINGS_BY_KEY)}.")
    if value not in setting.offered:
        raise SettingsError(f"Valor no válido para {key}: «{value}». Valores posibles: {', '.join(setting.offered)}.")


class SettingsFile:
    """olm.ini on disk: read fresh on every question, changed one key at a time."""

    def __init__(self, path: Path | str | None = None):
        self.path = Path(path) if path is not None else default_settings_path()

    def read_bytes(self) -> bytes:
        try:
            return self.path.read_bytes()
        except FileNotFoundError:
            return b""
        except OSError as error:
            raise SettingsError(f"No se pudo leer {self.path}: {error.strerror or error}") from error

    def get(self, key: str) -> tuple:
        """(value, source): source is "archivo" or "por defecto"."""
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
        """Applies all changes in one atomic write; nothing is written when any fails."""
        for key, value in changes.items():
            validate(key, value)
        if not changes:
            return
        data = self.read_bytes()
        for key, value in changes.items():
            data = with_value(data, key, value)
        write_atomically(self.path, data)

    def _readable_bytes(self) -> bytes:
        # Like the program, an unreadable file counts as an empty one.
        try:
            return self.read_bytes()
        except SettingsError:
            return b""


# --- command line ---------------------------------------------------------------


def main(argv: list | None = None) -> int:
    parser = argparse.ArgumentParser(prog="olm_settings.py", description="Ajustes de Velmora (olm.ini).")
    parser.add_argument("--file", help="archivo de ajustes (por defecto, olm.ini junto a este script)")
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("list", help="muestra cada clave, su valor y de dónde viene")
    get = commands.add_parser("get", help="muestra el valor de una clave")
    get.add_argument("key")
    change = commands.add_parser("set", help="cambia el valor de una clave")
    change.add_argument("key")
    change.add_argument("value")
    args = parser.parse_args(argv)

    settings = SettingsFile(args.file)
    try:
        if args.command == "list":
            for key, (value, source) in settings.values().items():
                print(f"{key}={value} ({source})")
        elif args.command == "get":
            if args.key not in SETTINGS_BY_KEY:
                print(f"Clave desconocida: {args.key}. Claves válidas: {', '.join(SETTINGS_BY_KEY)}.",
                      file=sys.stderr)
                return 2
            print(settings.get(args.key)[0])
        else:
            try:
                validate(args.key, args.value)
            except SettingsError as error:
                print(error, file=sys.stderr)
                return 2
            settings.set(args.key, args.value)
    except SettingsError as error:
        print(error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
