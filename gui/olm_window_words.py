"""What the settings windows say, word for word, as FOO_TEXT: the rulebook's words (kFooText of
Velmora's own window, src/window/window_words.h), taken from it when this module loads. Access keys
are no part of the words."""

import re

from olm_rules import rulebook


def python_name(name: str) -> str:
    """The core's "Utf16NoticeText" as UTF16_NOTICE_TEXT."""
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).upper()


globals().update({python_name(name): text for name, text in rulebook().window_words().items()})
