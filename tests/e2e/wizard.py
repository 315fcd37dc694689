"""Windows as a player sees them (the setup's and the uninstaller's pages, the settings window and
their boxes): their texts read from the windows' controls, their buttons clicked, their lists
chosen from, keys pressed, their pictures taken, through window_text.exe."""

import struct
import subprocess
import threading
import time
import zlib
from dataclasses import dataclass
from pathlib import Path

from wine_session import WINE_COULD_NOT_START, HarnessError, windows_path

WAIT_SECONDS = 60
# How long a click waits for its control to take input.
CLICK_WAIT_SECONDS = 10
# Control ids: the wizard's Next/Install/Finish/Close, Cancel, Back; a message box's answers.
NEXT, CANCEL, BACK = 1, 2, 3
YES, NO = 6, 7
# The progress page's bar: window_text gives its position as its text.
PROGRESS_BAR = 1004


@dataclass
class Window:
    title: str
    enabled: bool
    controls: list  # (id, class, text)
    places: dict = None  # id -> (left, top, right, bottom) on the screen
    enabled_controls: set = None  # ids of the controls that take input
    focused: int | None = None  # the id of the control with the keyboard focus
    drawn: list = None  # each control's text as it draws it (a label's "&&" as "&", a lone "&" gone)
    origin: tuple = (0, 0)  # where the client area, which a capture takes, lies on the screen
    cut: set = None  # ids of the labels whose text needs more room than they have (cut, or ended with "…")

    @property
    def text(self) -> str:
        """Every control's text, one a line."""
        return "\n".join(text for _, _, text in self.controls if text)

    @property
    def drawn_text(self) -> str:
        """Every control's text as the player reads it on the screen, one a line."""
        return "\n".join(drawn for (_, _, text), drawn in zip(self.controls, self.drawn) if text)

    def control(self, control_id: int) -> str:
        return next(text for i, _, text in self.controls if i == control_id)


def _unescape(text: str) -> str:
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"r": "\r", "n": "\n", "t": "\t", "\\": "\\"}[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


class Wizard:
    """The windows whose title holds `title` ("de Velmora": the setup's and the uninstaller's
    captions, "Instalación de Velmora" and "Desinstalación de Velmora", and their boxes')."""

    def __init__(self, session, title: str = "de Velmora"):
        self.session = session
        self.title = title
        self.tool = session.probes / "window_text.exe"
        self.seen: list = []  # every page and box read, for the checks on all of them

    def _tool(self, *arguments: str) -> int:
        # Never a pipe for its output: the wine server it may start would hold the pipe open for good.
        # Its error output goes to a file, for what Wine says when it could not make the process at
        # all (WINE_COULD_NOT_START, on a busy machine): nothing ran, and it is run once more.
        errors = self.session.work / "window-text-errors.txt"
        for attempt in range(2):
            try:
                with errors.open("wb") as error_output:
                    done = subprocess.run(["wine", str(self.tool), *arguments], env=self.session.env,
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=error_output,
                                          timeout=60)
            except subprocess.TimeoutExpired as error:
                raise HarnessError(f"window_text {arguments[0]} did not finish") from error
            said = errors.read_text(encoding="utf-8", errors="replace")
            if done.returncode == 0 or WINE_COULD_NOT_START not in said or attempt:
                break
        self.last_error = f"exit code {done.returncode}; wine said: {said[-500:]}"
        return done.returncode

    def windows(self) -> list:
        out = self.session.work / "window-text.txt"
        # A reading changes nothing, so one that fails (under Wine, now and then, a run of the tool
        # ends with 1 and says nothing) is made again before the test is failed for it.
        for attempt in range(3):
            out.unlink(missing_ok=True)
            if self._tool("read", windows_path(out), self.title) == 0 and out.exists():
                break
            if attempt == 2:
                raise HarnessError(f"window_text could not read the windows ({self.last_error})")
            time.sleep(0.5)
        windows = []
        for line in out.read_text(encoding="utf-8").splitlines():
            kind, *fields = line.split("\t")
            if kind == "window":
                origin = tuple(int(n) for n in fields[4].split(",")) if len(fields) > 4 else (0, 0)
                windows.append(Window(_unescape(fields[3]), fields[1] == "1", [], {}, set(), drawn=[], origin=origin,
                                      cut=set()))
            elif windows:
                windows[-1].controls.append((int(fields[0]), _unescape(fields[1]), _unescape(fields[2])))
                windows[-1].places[int(fields[0])] = tuple(int(n) for n in fields[3].split(","))
                if len(fields) > 4 and fields[4] == "1":
                    windows[-1].enabled_controls.add(int(fields[0]))
                if len(fields) > 5 and fields[5] == "1":
                    windows[-1].focused = int(fields[0])
                windows[-1].drawn.append(_unescape(fields[6]) if len(fields) > 6 else _unescape(fields[2]))
                if len(fields) > 7 and fields[7] == "0":
                    windows[-1].cut.add(int(fields[0]))
        return windows

    def wait_for(self, *showing: str) -> Window:
        """The enabled window once its texts hold every one of `showing` (a page sets its texts one
        after another: a page read between two of them is not yet the page waited for)."""
        deadline = time.monotonic() + WAIT_SECONDS
        last = []
        while time.monotonic() < deadline:
            last = self.windows()
            for window in last:
                if window.enabled and all(text in window.text for text in showing):
                    self.seen.append(window)
                    return window
            time.sleep(0.3)
        raise HarnessError(f"no page showed {showing!r} within {WAIT_SECONDS} s; last seen: "
                           f"{[(w.title, w.text) for w in last]}")

    def wait_until(self, holds, what: str) -> Window:
        """The enabled window once `holds(window)` is true of one reading of it. A window changes a
        text and then a control's state, and a reading can fall between the two: a test that needs
        both waits for both at once rather than reading one after the other."""
        deadline = time.monotonic() + WAIT_SECONDS
        last = []
        while time.monotonic() < deadline:
            last = self.windows()
            for window in last:
                if window.enabled and holds(window):
                    self.seen.append(window)
                    return window
            time.sleep(0.3)
        raise HarnessError(f"no page showed {what} within {WAIT_SECONDS} s; last seen: "
                           f"{[(w.title, w.text, w.enabled_controls) for w in last]}")

    def wait_until_closed(self) -> None:
        deadline = time.monotonic() + WAIT_SECONDS
        while self.windows():
            if time.monotonic() > deadline:
                raise HarnessError(f"the windows did not close within {WAIT_SECONDS} s")
            time.sleep(0.3)

    def click(self, control_id: int) -> None:
        """Clicks a control of the enabled window once it takes input: a page enables its buttons
        a moment after its texts are set, later on a busy machine, as a player waits for them."""
        deadline = time.monotonic() + CLICK_WAIT_SECONDS
        while self._tool("click", self.title, str(control_id)) != 0:
            if time.monotonic() > deadline:
                raise HarnessError(f"no enabled control {control_id} to click ({self.last_error})")
            time.sleep(0.3)

    def select(self, control_id: int, index: int) -> None:
        """Chooses item `index` of the drop-down list `control_id`."""
        if self._tool("select", self.title, str(control_id), str(index)) != 0:
            raise HarnessError(f"no enabled list {control_id} with an item {index}")

    def key(self, virtual_key: int) -> None:
        """Presses a key where the enabled window's keyboard focus is."""
        if self._tool("key", self.title, str(virtual_key)) != 0:
            raise HarnessError("no enabled window to press a key in")

    def focus(self, control_id: int) -> None:
        """Moves the enabled window's keyboard focus to a control, as Tab does."""
        if self._tool("focus", self.title, str(control_id)) != 0:
            raise HarnessError(f"no enabled control {control_id} to move the focus to ({self.last_error})")

    def type(self, control_id: int, text: str) -> None:
        """Puts `text` in the field `control_id` of the enabled window, over what it held."""
        if self._tool("type", self.title, str(control_id), text) != 0:
            raise HarnessError(f"no enabled field {control_id} to type in")

    def close(self) -> None:
        """The enabled window's close button."""
        if self._tool("close", self.title) != 0:
            raise HarnessError("no enabled window to close")

    def capture(self, png: Path | None = None) -> "Picture":
        """The enabled window's picture (its client area), kept as a PNG where `png` is given."""
        bmp = self.session.work / "window.bmp"
        if self._tool("capture", self.title, windows_path(bmp)) != 0:
            raise HarnessError("window_text could not take the picture")
        data = bmp.read_bytes()
        if png is not None:
            png.parent.mkdir(parents=True, exist_ok=True)
            png.write_bytes(png_of_bmp(data))
        return Picture(data)


class Picture:
    """A window's client area as window_text took it: a 24-bit bottom-up BMP."""

    def __init__(self, data: bytes):
        self.data = data
        self.offset = struct.unpack_from("<I", data, 10)[0]
        self.width, self.height, _, bits = struct.unpack_from("<iiHH", data, 18)
        if bits != 24 or self.height <= 0:
            raise HarnessError("not a 24-bit bottom-up BMP")
        self.stride = (self.width * 3 + 3) // 4 * 4

    def brightness(self, x: int, y: int) -> int:
        """0 (black) to 255 (white), the mean of the three colours."""
        at = self.offset + (self.height - 1 - y) * self.stride + x * 3
        return sum(self.data[at:at + 3]) // 3

    def ink_columns(self, left: int, top: int, right: int, bottom: int, darker_than: int = 110) -> list:
        """The columns of the area (right and bottom excluded) that hold a dark pixel: text's ink."""
        return [x for x in range(max(left, 0), min(right, self.width))
                if any(self.brightness(x, y) < darker_than for y in range(max(top, 0), min(bottom, self.height)))]


def png_of_bmp(data: bytes) -> bytes:
    """A 24-bit bottom-up BMP as a PNG."""
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or height <= 0:
        raise HarnessError("not a 24-bit bottom-up BMP")
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride:offset + (height - 1 - y) * stride + width * 3]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::3], row[1::3], row[0::3]
        rows.append(b"\0" + bytes(rgb))

    def chunk(kind: bytes, body: bytes) -> bytes:
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


class Started(threading.Thread):
    """A program started through the session while a test walks its pages; `result` once joined."""

    def __init__(self, session, program: Path, arguments: str = ""):
        super().__init__(daemon=True)
        self.session, self.program, self.arguments = session, program, arguments
        self.result = None
        self.error = None
        self.start()

    def run(self) -> None:
        try:
            self.result = self.session.run(self.program, self.arguments, trace=False)
        except Exception as error:  # noqa: BLE001 - handed to the test by exit_code()
            self.error = error

    def exit_code(self) -> int:
        self.join(timeout=WAIT_SECONDS)
        if self.error is not None:
            raise self.error
        if self.result is None:
            raise HarnessError("the program did not end")
        return self.result.exit_code
