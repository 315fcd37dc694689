"""Velmora's graphical launcher, started through pythonw (no console window).
The application itself is olm_launcher.py beside this file."""

import sys

from olm_launcher import main

sys.exit(main())
