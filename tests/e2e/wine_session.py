"""Drives the real Velmora.exe under Wine: one prefix, one persistent wineserver
and one Xvfb display per test session.

How the tests observe the program:
- exit codes: a tiny Windows starter (runner.exe) starts Velmora.exe with an
  exact command line and environment and writes the full 32-bit exit code;
- Windows calls: relay tracing limited to calls made from Velmora.exe gives the
  exact arguments of MessageBoxW, CreateProcessW, SetEnvironmentVariableW and
  SetDllDirectoryW;
- message boxes are dismissed with xdotool as they appear;
- started programs: the stand-in probe.exe records its own start.

Every wait is bounded; a hang fails the test with a message instead of hanging.
"""

from __future__ import annotations

import dataclasses
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import threading
import time
from pathlib import Path

RELAY_FUNCTIONS = [
    "user32.MessageBoxW",
    "kernel32.CreateProcessW",
    "kernelbase.CreateProcessW",
    "kernel32.SetEnvironmentVariableW",
    "kernelbase.SetEnvironmentVariableW",
    "kernel32.SetDllDirectoryW",
    "kernelbase.SetDllDirectoryW",
    "shell32.ShellExecuteW",
    "shell32.ShellExecuteA",
    "kernel32.SetErrorMode",
    "kernelbase.SetErrorMode",
]

RUN_TIMEOUT_SECONDS = 60
RECORD_TIMEOUT_SECONDS = 15


class HarnessError(RuntimeError):
    """The test harness itself failed (Wine, Xvfb, a hung box): not a finding about the program."""


def windows_path(path: Path | str) -> str:
    """Unix /tmp/x is Z:\\tmp\\x inside Wine."""
    return "Z:" + str(path).replace("/", "\\")


@dataclasses.dataclass
class Call:
    function: str
    args: list  # each an int, a str (from L"...") or None for a null string pointer

    def int_arg(self, index: int, bits: int = 32) -> int:
        value = self.args[index]
        return value & ((1 << bits) - 1) if isinstance(value, int) else 0


@dataclasses.dataclass
class RunResult:
    exit_code: int
    calls: list
    stderr: str
    boxes_dismissed: int
    # With `hold`: what a reader sharing only reading met meanwhile ("opened" or "error N").
    hold_reader: str | None = None
    # With `leak_event`: "reset" when a process that inherited the event reset it, else "kept".
    leaked_event: str | None = None

    def called(self, function: str) -> list:
        return [c for c in self.calls if c.function.lower().endswith("." + function.lower())]

    @property
    def message_boxes(self) -> list:
        """(text, caption, flags) of every MessageBoxW call."""
        return [(c.args[1], c.args[2], c.int_arg(3)) for c in self.called("MessageBoxW")]

    @property
    def process_starts(self) -> list:
        """Every CreateProcessW call as a dict."""
        starts = []
        for c in self.called("CreateProcessW"):
            starts.append(
                {
                    "application": c.args[0],
                    "command_line": c.args[1],
                    "inherit": c.int_arg(4),
                    "flags": c.int_arg(5),
                    "environment": c.int_arg(6, 64),
                    "cwd": c.args[7],
                }
            )
        return starts

    @property
    def environment_changes(self) -> list:
        """(name, value or None) of every SetEnvironmentVariableW call, in order."""
        return [(c.args[0], c.args[1] if isinstance(c.args[1], str) else None) for c in self.called("SetEnvironmentVariableW")]

    @property
    def dll_directories(self) -> list:
        return [c.args[0] for c in self.called("SetDllDirectoryW")]


_CALL_LINE = re.compile(r"^[0-9a-f]+:Call ([\w.]+)\((.*)\) ret=[0-9a-f]+$")


class CutText(str):
    """A string Wine's relay trace cut short: it shows a few hundred characters at most, leaving
    out stretches it marks with "..." and the end. Equal to any text that starts with the first
    piece shown and holds the others in order. The unit tests hold the whole texts."""

    def __eq__(self, other):
        if not isinstance(other, str):
            return False
        first, *rest = str(self).split("...")
        if not other.startswith(first):
            return False
        position = len(first)
        for piece in rest:
            position = other.find(piece, position)
            if position < 0:
                return False
            position += len(piece)
        return True

    def __ne__(self, other):
        return not self.__eq__(other)

    __hash__ = str.__hash__


def _parse_wide_string(text: str, start: int) -> tuple[str, int]:
    """Decodes Wine's L"..." debug string starting at text[start] == 'L' (or its "..." of an ANSI
    string, starting at the quotation mark)."""
    assert text[start : start + 2] == 'L"' or text[start] == '"'
    i = start + (2 if text[start] == "L" else 1)
    out = []
    while i < len(text):
        c = text[i]
        if c == '"':
            if text[i + 1 : i + 4] == "...":
                if len(out) < 80:
                    raise HarnessError("relay trace cut a string short: " + "".join(out))
                return CutText("".join(out)), i + 4
            return "".join(out), i + 1
        if c == "\\":
            nxt = text[i + 1]
            simple = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}
            if nxt in simple:
                out.append(simple[nxt])
                i += 2
                continue
            if nxt == "x":
                out.append(chr(int(text[i + 2 : i + 4], 16)))
                i += 4
                continue
            out.append(chr(int(text[i + 1 : i + 5], 16)))
            i += 5
            continue
        out.append(c)
        i += 1
    raise HarnessError("unterminated string in relay trace")


def parse_relay_calls(stderr: str) -> list:
    calls = []
    for line in stderr.splitlines():
        match = _CALL_LINE.match(line)
        if not match:
            continue
        body = match.group(2)
        args = []
        i = 0
        while i < len(body):
            number = re.match(r"[0-9a-f]+", body[i:])
            if not number:
                raise HarnessError("cannot read relay line: " + line)
            value = int(number.group(0), 16)
            i += number.end()
            if body[i : i + 3] == ' L"' or body[i : i + 2] == ' "':
                string, i = _parse_wide_string(body, i + 1)
                args.append(string)
            else:
                args.append(value)
            if i < len(body):
                if body[i] != ",":
                    raise HarnessError("cannot read relay line: " + line)
                i += 1
        calls.append(Call(match.group(1), args))
    return calls


def snapshot_of_build(build_dir: Path, into: Path) -> Path:
    """The build's programs copied into a folder of the session's, in the build's own layout (the
    programs and the rulebook at the top, the stand-ins in tests/probes, the unit tests in
    tests/unit). A build that relinks a program while tests run writes it in place: a test that
    started it then met half a program ("start failed 193", or the runner itself not starting).
    Copies keep every run of the session on the programs it began with."""
    for folder, patterns in ((Path("."), ("*.exe", "*.dll")), (Path("tests") / "probes", ("*.exe", "*.dll")),
                             (Path("tests") / "probes" / "newer", ("*.dll",)), (Path("tests") / "probes" / "crash", ("*.exe", "*.dll")),
                             (Path("tests") / "unit", ("*.exe",))):
        (into / folder).mkdir(parents=True, exist_ok=True)
        for pattern in patterns:
            for program in (build_dir / folder).glob(pattern):
                shutil.copy2(program, into / folder / program.name)
    return into


# What Wine writes when it could not make a process's address space (STATUS_CONFLICTING_ADDRESSES).
WINE_COULD_NOT_START = "failed to map the shared user data"


class WineSession:
    def __init__(self, build_dir: Path):
        for program in (Path(build_dir) / "Velmora.exe", Path(build_dir) / "tests" / "probes" / "probe.exe",
                        Path(build_dir) / "tests" / "probes" / "runner.exe"):
            if not program.exists():
                raise HarnessError(f"{program} is missing: build the windows preset first")
        self.work = Path(tempfile.mkdtemp(prefix="vm-e2e-", dir="/tmp"))
        self.build_dir = snapshot_of_build(Path(build_dir), self.work / "build")
        self.velmora = self.build_dir / "Velmora.exe"
        self.probes = self.build_dir / "tests" / "probes"
        self.prefix = self.work / "prefix"
        self.env = dict(os.environ)
        self.env.update(
            {
                "WINEPREFIX": str(self.prefix),
                # No Mono or Gecko installers; no menu entries on this machine for shortcuts made inside.
                "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
                "WINEDEBUG": "-all",
                "WINEARCH": "win64",
            }
        )
        self.xvfb = None
        self.runs = 0

    # --- set-up and tear-down -------------------------------------------------

    def __enter__(self) -> "WineSession":
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *_) -> None:
        self.stop()

    def start(self) -> None:
        self._start_display()
        self._create_prefix()
        # One persistent server: every later start takes a fraction of a second.
        subprocess.Popen(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).wait(timeout=30)
        key = r"HKCU\Software\Wine\Debug"
        self._wine(["wine", "reg", "delete", key, "/v", "RelayFromExclude", "/f"], check=False)
        # olm.exe too: a copy of the program under the engine's name must show its own calls.
        self._wine(["wine", "reg", "add", key, "/v", "RelayFromInclude", "/t", "REG_SZ", "/d", "Velmora.exe;olm.exe",
                    "/f"])
        self._wine(["wine", "reg", "add", key, "/v", "RelayInclude", "/t", "REG_SZ", "/d",
                    ";".join(RELAY_FUNCTIONS), "/f"])
        (self.work / "cwd").mkdir()

    def stop(self) -> None:
        try:
            subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        except subprocess.TimeoutExpired:
            pass
        if self.xvfb is not None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    def _create_prefix(self) -> None:
        # A fresh prefix now and then fails to boot ("could not load kernel32.dll"); a second try works.
        for attempt in range(3):
            try:
                self._wine(["wineboot", "-i"], timeout=180)
                return
            except HarnessError:
                if attempt == 2:
                    raise
                subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
                shutil.rmtree(self.prefix, ignore_errors=True)
                time.sleep(1)

    def _start_display(self) -> None:
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        deadline = time.monotonic() + 30
        number = b""
        os.set_blocking(read_end, False)
        while time.monotonic() < deadline and not number.endswith(b"\n"):
            try:
                chunk = os.read(read_end, 16)
            except BlockingIOError:
                time.sleep(0.05)
                continue
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise HarnessError("Xvfb did not report a display within 30 s")
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def _wine(self, command: list, timeout: int = 60, check: bool = True) -> None:
        log = self.work / "setup.log"
        with open(log, "ab") as output:
            try:
                result = subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=output,
                                        stderr=output, timeout=timeout)
            except subprocess.TimeoutExpired as error:
                raise HarnessError(f"{' '.join(command)} did not finish within {timeout} s") from error
        if check and result.returncode != 0:
            raise HarnessError(f"{' '.join(command)} failed with {result.returncode}: see {log}")

    # --- running the program ----------------------------------------------------

    def run(self, program: Path | str, arguments: str = "", *, set_env: dict | None = None,
            unset_env: list | None = None, argv0: str | None = None, cwd: Path | str | None = None,
            end_when: Path | list | None = None, end_code: int = 1, ctrl_c_when: Path | None = None,
            stdin: Path | None = None, trace: bool = True, answer: str = "no",
            hold: Path | None = None, hold_read: Path | None = None, hold_share_read: Path | None = None,
            leak_event: bool = False, no_stdin: bool = False,
            shortcut: str | None = None, box_title: str = "Velmora") -> RunResult:
        """Starts `program` with the raw argument text `arguments` after its quoted path. `program`
        and `cwd` are Unix paths, or Windows paths given as text.

        Once the file `end_when` (or every file of a list) exists the program is ended from
        outside with `end_code`. `stdin` is a file the program gets as its standard input.
        With `ctrl_c_when`, the starter runs in a console of its own (Wine makes one only on a
        terminal, so under `script`), and presses Ctrl+C there once that file exists; the
        program shares that console. Without `trace` no Windows call is recorded (relay
        tracing cuts long strings short). A Yes/No box gets `answer` ("no" or "yes"); an OK box is
        closed either way. `hold` is a file the starter keeps open for writing, sharing everything,
        while the program runs; `hold_read` one it keeps open for reading, sharing reading and writing
        but not deleting, as the C runtime's fopen(..., "r") does. With `leak_event` the starter hands the program an inheritable event
        and names its value in VELMORA_TEST_LEAKED_HANDLE. `shortcut` is the path of a .lnk the
        program is started from, as Windows' shell starts a shortcut's target. Boxes are found by
        their caption's start, `box_title` (the game's name a program was built for).
        """
        self.runs += 1
        run_dir = self.work / f"run{self.runs}"
        run_dir.mkdir()
        app = program if isinstance(program, str) else windows_path(program)
        folder = cwd if isinstance(cwd, str) else windows_path(cwd or self.work / "cwd")
        command_line = (argv0 if argv0 is not None else f'"{app}"')
        if arguments:
            command_line += " " + arguments
        lines = [
            f"app={app}",
            f"cmdline={command_line}",
            f"cwd={folder}",
            f"result={windows_path(run_dir / 'exit-code')}",
        ]
        if end_when is not None:
            paths = end_when if isinstance(end_when, list) else [end_when]
            lines += [f"end_when={'|'.join(windows_path(p) for p in paths)}", f"end_code={end_code}"]
        if stdin is not None:
            lines.append(f"stdin={windows_path(stdin)}")
        if ctrl_c_when is not None:
            lines.append(f"ctrl_c_when={windows_path(ctrl_c_when)}")
        if hold is not None:
            lines.append(f"hold={windows_path(hold)}")
        if hold_read is not None:
            lines.append(f"hold_read={windows_path(hold_read)}")
        if no_stdin:
            lines.append("no_stdin=1")
        if hold_share_read is not None:
            lines.append(f"hold_share_read={windows_path(hold_share_read)}")
        if leak_event:
            lines.append("leak_event=VELMORA_TEST_LEAKED_HANDLE")
        if shortcut is not None:
            lines.append(f"title={shortcut}")
        lines += [f"set={name}={value}" for name, value in (set_env or {}).items()]
        lines += [f"unset={name}" for name in (unset_env or [])]
        (run_dir / "spec").write_text("\n".join(lines) + "\n", encoding="utf-8")

        env = dict(self.env, WINEDEBUG="+relay" if trace else "-all")
        stderr_path = run_dir / "stderr"
        command = ["wine", str(self.probes / "runner.exe"), windows_path(run_dir / "spec")]
        if ctrl_c_when is not None:
            command = ["script", "-qec", shlex.join(command), "/dev/null"]
        for attempt in range(2):
            with open(stderr_path, "wb") as err, open(run_dir / "stdout", "wb") as out:
                process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                           start_new_session=True)
                dismisser = _BoxDismisser(self.env, answer, box_title)
                dismisser.start()
                try:
                    process.wait(timeout=RUN_TIMEOUT_SECONDS)
                except subprocess.TimeoutExpired as error:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait(timeout=10)
                    raise HarnessError(f"the program did not end within {RUN_TIMEOUT_SECONDS} s "
                                       f"(a box nobody could dismiss?): {run_dir}") from error
                finally:
                    dismisser.stop()
            stderr = stderr_path.read_text(encoding="utf-8", errors="replace")
            result_text = (run_dir / "exit-code").read_text() if (run_dir / "exit-code").exists() else ""
            # Now and then Wine cannot make the runner's process at all: the address it keeps for
            # the shared user data is taken (Linux laid something there first, more often on a busy
            # machine). Nothing of the test ran, not even the runner, so the run is made once more.
            if result_text or WINE_COULD_NOT_START not in stderr or attempt:
                break
        if not result_text.isdigit():
            # The run's folder goes with the session: what Wine said goes with the failure.
            raise HarnessError(f"runner.exe could not start the program ({result_text or 'no result'}, wine's exit "
                               f"code {process.returncode}): {run_dir}; its error output ends:\n{stderr[-3000:]}")
        calls = parse_relay_calls(stderr) if trace else []

        def report(suffix: str) -> str | None:
            path = run_dir / f"exit-code{suffix}"
            return path.read_text() if path.exists() else None

        return RunResult(int(result_text), calls, stderr, dismisser.dismissed, report(".hold"), report(".leak"))

    def process_ended(self, pid: int, within_ms: int) -> bool:
        """Whether the Windows process `pid` has ended, waiting up to `within_ms` for it."""
        return self._process_tool("ended", str(pid), str(within_ms)) == 0

    def end_process(self, pid: int) -> None:
        self._process_tool("end", str(pid))

    def _process_tool(self, *arguments: str) -> int:
        command = ["wine", str(self.probes / "process_tool.exe"), *arguments]
        try:
            return subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT_SECONDS).returncode
        except subprocess.TimeoutExpired as error:
            raise HarnessError(f"process_tool {' '.join(arguments)} did not finish") from error


class _BoxDismisser(threading.Thread):
    """Answers every window whose title starts with `title` ("Velmora") until stopped: "n" answers
    No in a Yes/No box and does nothing in an OK box, which the Return after it closes; Return alone
    takes a Yes/No box's default, "Sí"."""

    def __init__(self, env: dict, answer: str = "no", title: str = "Velmora"):
        super().__init__(daemon=True)
        if answer not in ("no", "yes"):
            raise ValueError(answer)
        self.env = env
        self.keys = ["n", "Return"] if answer == "no" else ["Return"]
        self.dismissed = 0
        self.pattern = "^" + re.escape(title)
        self._stopping = threading.Event()

    def stop(self) -> None:
        self._stopping.set()
        self.join(timeout=30)

    def run(self) -> None:
        pressed: dict = {}
        while not self._stopping.wait(0.1):
            try:
                found = subprocess.run(["xdotool", "search", "--name", self.pattern], env=self.env,
                                       stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=5)
            except subprocess.TimeoutExpired:
                continue
            for window in found.stdout.split():
                # A box gets its key again only if it is still there a second later.
                if time.monotonic() - pressed.get(window, 0) < 1.0:
                    continue
                if window not in pressed:
                    self.dismissed += 1
                pressed[window] = time.monotonic()
                try:
                    subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", *self.keys], env=self.env,
                                   stdin=subprocess.DEVNULL, capture_output=True, timeout=5)
                except subprocess.TimeoutExpired:
                    pass


class Installation:
    """A folder laid out as an installation of the game, with stand-ins."""

    LAUNCHER_SCRIPTS = ("olm_launcher.pyw", "olm_launcher.py", "olm_settings.py")

    def __init__(self, session: WineSession, folder: Path):
        self.session = session
        self.folder = folder
        folder.mkdir(parents=True)
        shutil.copy(session.velmora, folder / "Velmora.exe")

    @property
    def win(self) -> str:
        return windows_path(self.folder)

    @property
    def exe(self) -> Path:
        return self.folder / "Velmora.exe"

    def add_probe(self, relative: str, exit_code: int | None = None, *, sleep_ms: int | None = None,
                  spawn: str | list | None = None, say: str | None = None, hold: bool = False) -> Path:
        """probe.exe as `relative`; it stays `sleep_ms`, or with `hold` until release_probe(relative),
        starts the command line `spawn` (or each of a list; one starting "breakaway:" leaves the job)
        and writes `say` to its output if asked."""
        target = self.folder / relative
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(self.session.probes / "probe.exe", target)
        if isinstance(spawn, list):
            spawn = "\n".join(spawn)
        for suffix, value in ((".exitcode", exit_code), (".sleep", sleep_ms), (".spawn", spawn), (".say", say),
                              (".hold", "1" if hold else None)):
            if value is not None:
                Path(str(target) + suffix).write_text(str(value), encoding="utf-8")
        return target

    def release_probe(self, relative: str) -> None:
        """Lets a probe added with `hold` end."""
        Path(str(self.folder / relative) + ".release").write_text("", encoding="utf-8")

    def spawned(self, relative: str) -> list:
        """What the probe `relative` reported of its own starts: a pid, or the error number as a negative."""
        path = Path(str(self.folder / relative) + ".spawned")
        if not wait_for_file(path):
            raise HarnessError(f"{path} did not appear: the probe never got to its starts")
        out = []
        for line in path.read_text(encoding="utf-8").splitlines():
            word, _, number = line.partition(" ")
            out.append(int(number) if word == "started" else -int(number))
        return out

    def finished(self, relative: str) -> bool:
        """Whether a sleeping probe stayed its whole time."""
        return Path(str(self.folder / relative) + ".finished").exists()

    def recorded_pids(self) -> list:
        """Every process id a probe in this installation recorded."""
        pids = []
        for path in self.folder.rglob("*.jsonl"):
            for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
                try:
                    pids.append(json.loads(line)["pid"])
                except (json.JSONDecodeError, KeyError):
                    continue
        return pids

    def end_leftovers(self) -> None:
        """Ends, by process id, any probe of this installation still running."""
        for pid in self.recorded_pids():
            self.session.end_process(pid)

    def add_launcher_scripts(self, *names: str) -> None:
        for name in names or self.LAUNCHER_SCRIPTS:
            (self.folder / name).write_text("# stand-in\n")

    def write_settings(self, content: bytes) -> None:
        (self.folder / "olm.ini").write_bytes(content)

    def records(self, relative: str) -> list:
        return probe_records(self.folder / relative)

    def wait_for_records(self, relative: str, count: int = 1) -> list:
        return wait_for_probe_records(self.folder / relative, count)

    def run(self, arguments: str = "", **kwargs) -> RunResult:
        return self.session.run(self.exe, arguments, **kwargs)


def wait_for_file(path: Path, seconds: float = 20) -> bool:
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if path.exists():
            return True
        time.sleep(0.1)
    return False


def probe_records(probe: Path) -> list:
    """What the probe copied in as `probe` recorded, one dict a start."""
    path = Path(str(probe) + ".jsonl")
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text(encoding="utf-8").splitlines() if line.strip()]


def wait_for_probe_records(probe: Path, count: int = 1) -> list:
    """For programs started without waiting: their record may come after the program ended."""
    deadline = time.monotonic() + RECORD_TIMEOUT_SECONDS
    while time.monotonic() < deadline:
        try:
            records = probe_records(probe)
        except json.JSONDecodeError:
            records = []
        if len(records) >= count:
            return records
        time.sleep(0.05)
    raise HarnessError(f"{probe} left no record within {RECORD_TIMEOUT_SECONDS} s: the program under test "
                       "may never have started it, or may have ended or blocked it")


def environment_of(record: dict) -> dict:
    """The environment block of a probe record as a dict (names as written)."""
    env = {}
    for entry in record["env"]:
        name, _, value = entry[1:].partition("=") if entry.startswith("=") else entry.partition("=")
        env[("=" + name) if entry.startswith("=") else name] = value
    return env


def lookup(env: dict, name: str):
    """Windows variable names are case-insensitive."""
    for key, value in env.items():
        if key.upper() == name.upper():
            return value
    return None
