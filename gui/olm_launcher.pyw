"""Velmora's graphical launcher, started through pythonw (no console window).
The application itself is olm_launcher.py beside this file."""

import sys

# Python keeps the compiled scripts in __pycache__ beside them: compiling them again on every
# start would cost the window about a tenth of its time to the first paint. The uninstaller
# removes __pycache__ with the program, and no package carries one.
from olm_launcher import main

sys.exit(main())
