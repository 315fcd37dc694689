"""The two settings windows say the same things in the same words: olm_window_words takes every word
of src/window/window_words.h from the rulebook, under its Python name."""

import re
from pathlib import Path

import olm_window_words

ROOT = Path(__file__).resolve().parents[2]
WORDS_HEADER = ROOT / "src" / "window" / "window_words.h"
# WORD(Name, L"..." L"..."), its literals maybe on lines of their own, each ending in the macro's "\".
ENTRY = re.compile(r'WORD\((\w+),[\s\\]*((?:L"(?:[^"\\]|\\.)*"[\s\\]*)+)\)')


def cpp_words(source: str) -> dict:
    return {olm_window_words.python_name(name): "".join(re.findall(r'L"((?:[^"\\]|\\.)*)"', literals))
            for name, literals in ENTRY.findall(source)}


def test_every_word_of_the_header_reaches_the_python_window_under_its_name():
    cpp = cpp_words(WORDS_HEADER.read_text(encoding="utf-8"))
    python = {name: value for name, value in vars(olm_window_words).items() if name.endswith("_TEXT")}
    assert len(cpp) > 40
    assert python == cpp
    assert olm_window_words.UTF16_NOTICE_TEXT.startswith("El archivo olm.ini está guardado como UTF-16")


def test_the_notices_are_the_settings_modules_own():
    import olm_settings

    assert olm_settings.NOTICES == {"utf-16": olm_window_words.UTF16_NOTICE_TEXT,
                                    "bom": olm_window_words.BOM_NOTICE_TEXT}
