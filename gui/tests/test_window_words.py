"""The two settings windows say the same things in the same words: each FOO_TEXT of
gui/olm_window_words.py is kFooText of src/window/window_words.h, and the other way round; the
reasons a save fails, which the C++ window writes, are the settings module's own."""

import re
from pathlib import Path

import olm_window_words

ROOT = Path(__file__).resolve().parents[2]
WORDS_HEADER = ROOT / "src" / "window" / "window_words.h"
SETTINGS_FILE_SOURCE = ROOT / "src" / "window" / "settings_file.cpp"
ENTRY = re.compile(r'inline constexpr wchar_t k(\w+)\[\] =\s*((?:L"(?:[^"\\]|\\.)*"\s*)+);')


def cpp_text(literals: str) -> str:
    """The text of adjacent wide string literals (this header uses no escapes)."""
    return "".join(re.findall(r'L"((?:[^"\\]|\\.)*)"', literals))


def python_name(cpp_name: str) -> str:
    """kUtf16NoticeText's name, Utf16NoticeText, as UTF16_NOTICE_TEXT."""
    return re.sub(r"(?<!^)(?=[A-Z])", "_", cpp_name).upper()


def cpp_words(source: str) -> dict:
    return {python_name(name): cpp_text(literals) for name, literals in ENTRY.findall(source)}


def python_words(module) -> dict:
    return {name: value for name, value in vars(module).items() if name.endswith("_TEXT")}


def test_each_word_of_one_window_is_the_same_word_of_the_other():
    cpp = cpp_words(WORDS_HEADER.read_text(encoding="utf-8"))
    python = python_words(olm_window_words)
    assert len(cpp) > 40
    assert sorted(cpp) == sorted(python)
    for name, text in cpp.items():
        assert python[name] == text, name


def test_the_reading_of_the_header_sees_a_word_changed():
    source = WORDS_HEADER.read_text(encoding="utf-8")
    changed = source.replace('L"Cambios sin guardar"', 'L"Cambios no guardados"')
    assert changed != source
    assert cpp_words(changed)["UNSAVED_TEXT"] != olm_window_words.UNSAVED_TEXT
    assert cpp_words(source)["UNSAVED_TEXT"] == olm_window_words.UNSAVED_TEXT


def test_every_reason_a_save_fails_is_the_settings_modules_own():
    source = SETTINGS_FILE_SOURCE.read_text(encoding="utf-8")
    reasons = re.findall(r'return L"([^"]+)";', source)
    assert len(reasons) >= 6
    settings = (ROOT / "gui" / "olm_settings.py").read_text(encoding="utf-8")
    for reason in reasons:
        assert f'"{reason}"' in settings, reason
    for sentence in ("hay una carpeta con ese nombre en su lugar.", "el archivo es de solo lectura. Quítale esa marca"):
        assert sentence in source and sentence in settings


def test_the_notices_are_the_settings_modules_own():
    import olm_settings

    assert olm_settings.NOTICES == {"utf-16": olm_window_words.UTF16_NOTICE_TEXT,
                                    "bom": olm_window_words.BOM_NOTICE_TEXT}
