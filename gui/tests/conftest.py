import os
import sys
from pathlib import Path

GUI = Path(__file__).resolve().parents[1]
ROOT = GUI.parent
sys.path.insert(0, str(GUI))
sys.path.insert(0, str(ROOT / "tests" / "data"))
# The window tests need no display.
os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
