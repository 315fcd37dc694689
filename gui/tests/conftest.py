import os
import subprocess
import sys
import time
import traceback
from pathlib import Path

import pytest

GUI = Path(__file__).resolve().parents[1]
ROOT = GUI.parent
sys.path.insert(0, str(GUI))
sys.path.insert(0, str(ROOT / "tests" / "data"))
# The window tests need no display.
os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")


def _native_rulebook() -> Path:
    """The rulebook built from the core's sources as they are now, for this machine."""
    if not (ROOT / "build" / "native" / "build.ninja").is_file():
        subprocess.run(["cmake", "--preset", "native"], cwd=ROOT, check=True, capture_output=True)
    subprocess.run(["cmake", "--build", "--preset", "native", "--target", "olm_rules"], cwd=ROOT, check=True,
                   capture_output=True)
    return ROOT / "build" / "native" / "libolm_rules.so"


os.environ.setdefault("VELMORA_RULES_LIBRARY", str(_native_rulebook()))

# How long a window test may leave a question open before nobody is taken to answer it.
UNANSWERED_QUESTION_SECONDS = 60


@pytest.fixture(autouse=True)
def _no_question_waits_forever():
    """A window that asks a question no test answers waits in Qt's own loop, where no Python timer
    signal reaches it, and would hang the whole run. Past the limit every open box is closed (as
    its close button would) and the test fails with the stack it waited in; the run goes on."""
    qt = sys.modules.get("olm_qt")
    app = qt.QtWidgets.QApplication.instance() if qt is not None else None
    if app is None:
        yield
        return
    QtCore, QtWidgets = qt.QtCore, qt.QtWidgets  # noqa: N806 - Qt's names
    deadline = time.monotonic() + UNANSWERED_QUESTION_SECONDS
    waited = []

    def close_unanswered():
        if time.monotonic() < deadline:
            return
        for widget in QtWidgets.QApplication.topLevelWidgets():
            if widget.isVisible() and widget.isModal():
                text = widget.text() if hasattr(widget, "text") else widget.windowTitle()
                frames = [frame for frame in traceback.extract_stack()[:-1]
                          if "_pytest" not in frame.filename and "pluggy" not in frame.filename]
                waited.append((text, "".join(traceback.format_list(frames))))
                if isinstance(widget, QtWidgets.QDialog):
                    widget.reject()
                else:
                    widget.close()

    watchdog = QtCore.QTimer()
    watchdog.timeout.connect(close_unanswered)
    watchdog.start(200)
    yield
    watchdog.stop()
    if waited:
        text, stack = waited[0]
        pytest.fail(f"a question waited {UNANSWERED_QUESTION_SECONDS} s for an answer nobody gave: {text!r}\n"
                    f"where it waited:\n{stack}", pytrace=False)
