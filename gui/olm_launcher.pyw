"""Velmora's graphical launcher, started through pythonw (no console window).
The application itself is olm_launcher.py beside this file."""

import sys

# Nothing of ours is left beside the game: no __pycache__ for the uninstaller to trip over.
sys.dont_write_bytecode = True

from olm_launcher import main  # noqa: E402 - after the line above, which must come first

sys.exit(main())
