"""Drives the built launcher from outside, as a publisher and a player would: for the tests and the demo."""

import re
import shutil
import subprocess
import tempfile
from pathlib import Path
from urllib.parse import quote

from tools import names

from . import sample_game
from .machine import PATIENCE, Prefix, never_started, wait_until
from .publisher import Publisher, files, games, packages, patch_url, releases, reports, settings

DATA_FOLDER = r"C:\ProgramData\Zorun\QEL"
EXTRA_FILE_LIST = "/QEL/XML/ExtraFiles.xml"
Step = reports.Step

# Windows, by their layouts.
MAIN, MINI = "qel_main_pane", "qel_pane_minimode"
FOLDER_PANE, MESSAGE_BOX, DIALOG = "qel_pane_setup_path_change", "qel_pane_messagebox", "#32770"
OK, YES, NO = "1", "6", "7"  # the buttons of a plain dialog


class Launcher:
    """A launcher in its data folder on a machine, with all its settings pointing at `publisher`."""

    def __init__(self, prefix: Prefix, publisher: Publisher, build: Path):
        self.prefix, self.publisher, self.build = prefix, publisher, build
        self.last_run: Run | None = None
        self.folder = prefix.host_path(DATA_FOLDER)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.take_files_from(build / "bin")
        settings.point_at(publisher, prefix)
        files.serve(publisher, EXTRA_FILE_LIST, b"<ExtraFiles></ExtraFiles>")

    def take_files_from(self, folder: Path) -> None:
        for name in ("QEL.exe", "QELDll.dll", "QELResource.dll"):
            shutil.copy(folder / name, self.folder)

    def start(self, *switches: str, program: Path | None = None) -> "Run":
        quiet = dict.fromkeys(("stdout", "stderr"), subprocess.DEVNULL)
        words = " ".join(switches).split(" ") if switches else []  # or Wine would quote a switch that holds a blank
        return self._begin(lambda: self.prefix.start(program or self.folder / "QEL.exe", *words, **quiet))

    def start_link(self, switches: str, scheme: str = "qel", program: Path | None = None) -> "Run":
        """Starts the launcher, or another `program` of ours, as the shell does for a browser that follows a link with
        these switches."""
        # The blank makes Wine quote the argument, as the registered command does.
        link = f"{scheme}:// " + quote(switches)
        return self._begin(lambda: self.prefix.start(program or self.folder / "QEL.exe", link))

    def finish(self, run: "Run") -> int:
        """Waits for a run to end, and gives its exit code."""
        try:
            return run.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"the launcher is still running\n{self.describe()}") from None

    def run(self, *switches: str) -> int:
        return self.finish(self.start(*switches))

    def wait_for(self, layout: str, title: str = "") -> None:
        self._play("wait", layout, title)

    def press(self, layout: str, control: str, title: str = "") -> None:
        """Waits for a window that takes input, and clicks on one of its controls."""
        self._play("press", layout, title, control)

    def shows_or_ends(self, run: "Run", layout: str) -> bool:
        """Waits until `run` shows a window of `layout` or ends, and tells which; a start that Wine lost is made again.
        For a run that may as well succeed at once, where `wait_for` would wait for a window that never comes."""

        def shown_or_ended():
            if run.poll() is not None and self._lost_start():
                run.start_again()
            return run.poll() is not None or any(line.split("\t")[0] == layout for line in self.windows())

        try:
            wait_until(shown_or_ended, f"a window {layout} or the run's end")
        except TimeoutError as error:
            raise TimeoutError(f"{error}\n{self.describe()}") from None
        return run.poll() is None

    def windows(self) -> list[str]:
        return self._play("list").splitlines()

    def log(self) -> str:
        """Empty after a run without an error."""
        path = self.folder / "QEL.log"
        return path.read_text(encoding="utf-8-sig") if path.exists() else ""

    def describe(self) -> str:
        ended = (
            f"ended with {self.last_run.poll()}" if self.last_run and self.last_run.poll() is not None else "running"
        )
        return f"windows: {self.windows()}\nsteps: {self.steps()}\nlast run: {ended}\n{self.log()}"

    def steps(self) -> list[Step]:
        """But for the local server's failure: all prefixes share this machine's ports, so any run may meet it."""
        return [report.step for report in reports.step_reports(self.publisher) if report.step != Step.LocalServerFailed]

    def wait_for_step(self, step: Step) -> None:
        try:
            wait_until(lambda: step in self.steps(), f"step {step!r}")
        except TimeoutError as error:
            raise TimeoutError(f"{error}\n{self.describe()}") from None

    def registry(self, key: str) -> dict[str, str] | None:
        """The text values of a key of the 32-bit view; None when there is no such key."""
        with tempfile.TemporaryDirectory() as folder:
            file = Path(folder, "key.reg")
            wow64 = re.sub(r"(?i)^HKLM\\Software", r"HKLM\\Software\\Wow6432Node", key)
            self.prefix.run_tool("reg", "export", wow64, self.prefix.windows_path(file))
            if not file.exists():
                return None
            values = re.findall(r'^"(.*)"="(.*)"$', file.read_text(encoding="utf-16"), re.MULTILINE)
        return {name: re.sub(r"\\(.)", r"\1", value) for name, value in values}

    def set_registry(self, key: str, name: str, value: str) -> None:
        self.prefix.run_tool("reg", "add", key, "/v", name, "/d", value, "/f", "/reg:32").check_returncode()

    def _begin(self, start) -> "Run":
        self.last_run = Run(start, steps_before=len(self.steps()))
        return self.last_run

    def _lost_start(self) -> bool:
        """Whether Wine lost the last run's start, as `never_started` tells of a program that would say why it failed:
        the run ended with 1 before it recorded a single step."""
        run = self.last_run
        return run is not None and run.poll() == 1 and len(self.steps()) == run.steps_before

    def _play(self, *words: str) -> str:
        result = self.prefix.run(self.build / "sandbox" / "Player.exe", *words)
        if never_started(result):
            result = self.prefix.run(self.build / "sandbox" / "Player.exe", *words)
        elif result.returncode != 0 and self._lost_start():
            self.last_run.start_again()
            result = self.prefix.run(self.build / "sandbox" / "Player.exe", *words)
        if result.returncode != 0:
            said = result.stdout.strip() or f"exit code {result.returncode}"
            seen = "" if "list" in words else f"\n{self.describe()}"
            raise TimeoutError(f"the player could not {' '.join(words)}: {said}{seen}")
        return result.stdout


class Run:
    """A run of the launcher, which can be started again when Wine lost its start."""

    def __init__(self, start, steps_before: int):
        self._start, self.steps_before = start, steps_before
        self.process: subprocess.Popen = start()

    def start_again(self) -> None:
        self.process = self._start()

    def wait(self, timeout: float | None = None) -> int:
        return self.process.wait(timeout)

    def poll(self) -> int | None:
        return self.process.poll()

    def kill(self) -> None:
        self.process.kill()


class Game:
    """A game that the publisher offers. `source` holds the files of its next release."""

    def __init__(self, launcher: Launcher, name: str = "Sample Game", code: int = sample_game.GAME_CODE):
        self.launcher, self.publisher, self.name, self.code = launcher, launcher.publisher, name, code
        self.source = self.publisher.new_folder()
        self.switch = f"-game:{code}"
        self.description = games.describe_game(code, name, use_qel_uninstall=True, get_user_install_path=True)
        self.key = self.description["registry_root_key"]

    def write_sample(self, version: str = "1.0", stay: bool = False, **options) -> None:
        sample_game.write_files(self.source, self.launcher.build, version, stay=stay, **options)

    def describe(self, **members) -> None:
        """Changes and publishes the game's description."""
        self.description |= members
        games.publish_game(self.publisher, self.description)

    def publish_package(self) -> None:
        """Offers `source` for installs."""
        folder = self.publisher.new_folder()
        packages.pack_package(self.publisher, self.source, folder / "game.zip")
        self.describe(setup_file_url=f"{files.serve_folder(self.publisher, '/package', folder)}/game.nfo")

    def publish_release(self) -> str:
        """Offers `source` for patches and repairs, and gives the patch location."""
        url = releases.publish_release(self.publisher, "/patch", self.source).url
        patch_url.set_patch_url(self.publisher, self.code, url)
        return url

    def offer_restore(self, location: str) -> None:
        files.serve(self.publisher, "/package/restore.xml", f"<restore><url>{location}</url></restore>".encode())

    def plant(self, folder: str | None = None) -> Path:
        """Puts `source` on the machine as if it had been installed, without the launcher."""
        folder = folder or rf"C:\Games\{self.name}"
        target = shutil.copytree(self.source, self.launcher.prefix.host_path(folder))
        self.launcher.set_registry(self.key, "RootPath", folder)
        self.launcher.set_registry(self.key, "Executable", rf"{folder}\{self.description['executable_file_name']}")
        return target

    def folder(self) -> Path:
        """Where the registry says that the game is."""
        return self.launcher.prefix.host_path(self.launcher.registry(self.key)["RootPath"])

    def differences(self) -> list[str]:
        """The files of `source` that the installed game lacks, or has otherwise."""
        folder = self.folder()
        names = [path.relative_to(self.source) for path in self.source.rglob("*") if path.is_file()]
        return [
            str(name)
            for name in names
            if not (folder / name).is_file() or (folder / name).read_bytes() != (self.source / name).read_bytes()
        ]

    def strays(self) -> list[str]:
        """The files in the installed game's folder that are neither its release's nor among the launcher's own names:
        one that the launcher wrote there without reserving its name."""
        folder = self.folder()
        released = {
            names.windows_key(str(path.relative_to(self.source)).replace("/", "\\")) for path in self.source.rglob("*")
        }
        found = (str(path.relative_to(folder)).replace("/", "\\") for path in folder.rglob("*") if path.is_file())
        return [
            name
            for name in found
            if names.windows_key(name) not in released and not names.is_launchers(name, self.code)
        ]

    def starts(self, count: int = 1) -> list[dict]:
        """Waits until the sample game has been started that often, and gives what it noted."""

        def so_far():
            events = sample_game.journal(self.launcher.prefix)
            return events if len(events) >= count else None

        return wait_until(so_far, "the game") if count else sample_game.journal(self.launcher.prefix)
