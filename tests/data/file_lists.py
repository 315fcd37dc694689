"""The list of a game's files, olm_files.sha256, as the packaging writes it, for fixtures."""

import hashlib
from pathlib import Path


def file_list(folder: Path, names: list) -> bytes:
    """Each of `names` (relative, with "/"), with its size comment and its checksum line."""
    text = "# Los archivos del juego: en su carpeta, sha256sum -c olm_files.sha256 los comprueba.\n"
    for name in names:
        data = (folder / name).read_bytes()
        text += f"# {len(data)} {name}\n{hashlib.sha256(data).hexdigest()}  {name}\n"
    return text.encode("utf-8")


def write_file_list(folder: Path, names: list) -> None:
    (folder / "olm_files.sha256").write_bytes(file_list(folder, names))
