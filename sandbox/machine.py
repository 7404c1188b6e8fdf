"""A throwaway Windows machine: a Wine prefix of its own and, where wanted, a virtual screen.

Everything lives under the build folder. The user's own prefix and home folders are never touched.
"""

import contextlib
import fcntl
import functools
import hashlib
import os
import shutil
import subprocess
import tempfile
import time
from collections.abc import Callable, Iterator
from pathlib import Path, PureWindowsPath
from typing import TypeVar

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build"
WORK = BUILD / "wine"

WINE = Path("/usr/lib/wine")
LOCALE = "ko_KR.UTF-8"  # gives code page 949, as on the players' machines
# How many times slower than a real PC this one is. The programs in a prefix see it too.
SLOWDOWN = os.environ.get("QEL_SLOWDOWN", "1")
PATIENCE = 120 * float(SLOWDOWN)  # seconds; only something that has failed takes this long

# What `reg add` sets in every prefix. The launcher's face comes only with Windows, so a free one with Hangul stands in.
SETTINGS = [(r"HKCU\Software\Wine\Fonts\Replacements", "Malgun Gothic", "NanumGothic")]

T = TypeVar("T")


def wait_until(condition: Callable[[], T], what: str = "a condition", patience: float = PATIENCE) -> T:
    """Polls `condition` until it gives something true, and returns that."""
    deadline = time.monotonic() + patience
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise TimeoutError(f"gave up waiting for {what}")
        time.sleep(0.02)
    return result


def never_started(result: subprocess.CompletedProcess) -> bool:
    """Whether a program that always says why it fails ended with 1 and said nothing.

    Now and then, on a busy machine, Wine ends a program so before a line of it has run. Such a run may be tried again.
    """
    return result.returncode == 1 and not result.stdout.strip()


@functools.cache
def runs_32_bit_programs() -> bool:
    """Whether 32-bit Wine is installed and this kernel can start it."""
    try:
        return subprocess.run([WINE / "wine", "--version"], capture_output=True).returncode == 0
    except OSError:
        return False


def bound_to_us(*command: str | Path) -> list[str]:
    """The command, wrapped so that it ends when this process does, however that happens."""
    return ["setpriv", "--pdeathsig", "TERM", *map(str, command)]


@contextlib.contextmanager
def virtual_screen() -> Iterator[str]:
    """Runs an X server without a monitor, and gives its DISPLAY."""
    command = bound_to_us("Xvfb", "-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-noreset")
    with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True) as server:
        try:
            number = server.stdout.readline().strip()
            if not number:
                raise RuntimeError("Xvfb did not start")
            yield f":{number}"
        finally:
            server.terminate()


class Prefix:
    """A Wine prefix, and the programs that run in it."""

    def __init__(self, folder: Path, display: str | None):
        self.folder = folder
        self.drive_c = folder / "drive_c"
        self.display = display
        self.environment = {
            "PATH": os.defpath,
            "USER": "player",
            "HOME": str(WORK / "home"),
            "LOCPATH": str(WORK / "locales"),
            "LC_ALL": LOCALE,
            "WINEPREFIX": str(folder),
            "WINESERVER": str(WINE / "wineserver64"),
            "WINEDEBUG": os.environ.get("WINEDEBUG", "-all"),
            "QEL_SLOWDOWN": SLOWDOWN,
            # No offers to download runtimes, no desktop menu entries, and a crash ends the program without a dialog.
            "WINEDLLOVERRIDES": "mscoree=;mshtml=;winemenubuilder.exe=d;winedbg.exe=d",
        }
        if display:
            self.environment["DISPLAY"] = display
            self.environment["XAUTHORITY"] = os.environ.get("XAUTHORITY", str(Path.home() / ".Xauthority"))

    def start(self, program: str | Path, *arguments: str, env: dict | None = None, **options) -> subprocess.Popen:
        """Starts a program, named by its path here or in the prefix."""
        name = self.windows_path(program) if isinstance(program, Path) else program
        options = {"cwd": self.drive_c, "stdin": subprocess.DEVNULL, **options}
        return subprocess.Popen([WINE / "wine64", name, *arguments], env=self.environment | (env or {}), **options)

    def run(self, program: str | Path, *arguments: str, timeout: float = PATIENCE, **options):
        """Runs a program to its end, and gives its exit code and output as a `subprocess.CompletedProcess`."""
        # A file, since Wine's background processes would inherit a pipe and keep it open.
        with tempfile.TemporaryFile() as output:
            process = self.start(program, *arguments, stdout=output, stderr=output, **options)
            try:
                process.wait(timeout)
                ending = ""
            except subprocess.TimeoutExpired:
                ending = f"\n{program} was still running after {timeout} s"
            finally:
                process.kill()
            output.seek(0)
            text = output.read().decode(errors="replace").replace("\r\n", "\n")
        return subprocess.CompletedProcess(process.args, process.wait(), text + ending)

    def is_running(self, name: str) -> bool:
        """Whether a program of this prefix whose command line holds `name` runs."""
        for process in Path("/proc").iterdir():
            try:
                command = (process / "cmdline").read_bytes().decode(errors="replace")
                environment = (process / "environ").read_bytes().split(b"\0")
            except OSError:
                continue
            if name.lower() in command.lower() and f"WINEPREFIX={self.folder}".encode() in environment:
                return True
        return False

    def run_tool(self, program: str, *arguments: str, **options):
        """As `run`, for a tool of Wine's such as reg whose work can be done twice. On a busy machine Wine now and then
        fails to start a program at all, or ends it before it began; a run that failed is made once more, so that
        only a real failure, which fails again, is reported."""
        result = self.run(program, *arguments, **options)
        return self.run(program, *arguments, **options) if result.returncode != 0 else result

    def close_windows_at_once(self) -> None:
        """Without a window manager on the screen, Wine waits up to 2 s for one to let go of each window that closes.
        For tests that time the end of a run."""
        self.run_tool(
            "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N", "/f"
        ).check_returncode()

    def windows_path(self, path: Path) -> str:
        """What programs in the prefix call `path`."""
        if path.is_relative_to(self.drive_c):
            return str(PureWindowsPath("C:/", path.relative_to(self.drive_c)))
        return str(PureWindowsPath("Z:/", path.relative_to("/")))

    def host_path(self, path: str) -> Path:
        """Where a path of the prefix lies on this machine. Letter case is taken as it stands."""
        windows = PureWindowsPath(path)
        return (self.folder / "dosdevices" / windows.drive.lower()).resolve().joinpath(*windows.parts[1:])

    def screenshot(self, target: Path) -> None:
        """Saves the whole screen as a PNG file."""
        from PIL import ImageGrab

        target.parent.mkdir(parents=True, exist_ok=True)
        ImageGrab.grab(xdisplay=self.display).save(target)

    def server(self, option: str) -> None:
        """Gives Wine's server an order: -pN stay for N seconds when idle, -k end every program, -w wait for the end."""
        quiet = dict.fromkeys(("stdin", "stdout", "stderr"), subprocess.DEVNULL)
        subprocess.run([self.environment["WINESERVER"], option], env=self.environment, check=False, **quiet)

    def restore_files(self) -> None:
        """Puts drive C back as it was in a new prefix, but for the Windows folder."""
        for entry in self.drive_c.iterdir():
            if entry.name != "windows":
                _remove(entry)
        shutil.copytree(
            template() / "drive_c",
            self.drive_c,
            ignore=lambda folder, _: ["windows"] if Path(folder).name == "drive_c" else [],
            copy_function=os.link,
            dirs_exist_ok=True,
        )


@contextlib.contextmanager
def fresh_prefix(display: str | None = None) -> Iterator[Prefix]:
    """A new prefix; on leaving, its programs are ended and its files removed."""
    source = template()
    prefix = Prefix(Path(tempfile.mkdtemp(prefix="prefix-", dir=WORK)), display)
    try:
        # Hard links make the clone instant. They share their content, so the registry files are real copies.
        subprocess.run(["cp", "-al", source / "drive_c", source / "dosdevices", prefix.folder], check=True)
        for name in ("system.reg", "user.reg", "userdef.reg", ".update-timestamp"):
            shutil.copy(source / name, prefix.folder)
        prefix.server(f"-p{PATIENCE}")
        yield prefix
    finally:
        prefix.server("-k")
        prefix.server("-w")
        _remove(prefix.folder)


def template() -> Path:
    """The prefix that all others are cloned from, made on first use and again when its recipe changes."""
    recipe = repr((LOCALE, SETTINGS, runs_32_bit_programs()))
    folder = WORK / f"template-{hashlib.sha1(recipe.encode()).hexdigest()[:8]}"
    if not folder.exists():
        (WORK / "home").mkdir(parents=True, exist_ok=True)
        with open(WORK / "template.lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not folder.exists():
                _make_template(folder)
    return folder


def _make_template(folder: Path) -> None:
    (WORK / "locales").mkdir(exist_ok=True)
    language, charset = LOCALE.split(".")
    subprocess.run(["localedef", "-i", language, "-f", charset, WORK / "locales" / LOCALE], check=True)

    prefix = Prefix(folder.with_suffix(".partial"), display=None)
    _remove(prefix.folder)
    prefix.folder.mkdir()
    try:
        prefix.run("wineboot", "--init", cwd=WORK, timeout=10 * PATIENCE).check_returncode()
        prefix.run("winecfg", "-v", "win10").check_returncode()
        for key, name, value in SETTINGS:
            prefix.run_tool("reg", "add", key, "/v", name, "/d", value).check_returncode()
        prefix.server("-w")
    finally:
        prefix.server("-k")

    # Wine links Desktop, Documents and the like to the home folder, where all prefixes would share them.
    for link in [path for path in (prefix.drive_c / "users").rglob("*") if path.is_symlink()]:
        link.unlink()
        link.mkdir()
    prefix.folder.rename(folder)


def _remove(path: Path) -> None:
    """Removes a file or a tree, also one that a test has made read-only. Links are not followed."""
    if path.is_dir() and not path.is_symlink():
        try:
            shutil.rmtree(path)
        except PermissionError:
            subprocess.run(["chmod", "-R", "u+rwX", path], check=True)
            shutil.rmtree(path)
    else:
        path.unlink(missing_ok=True)
