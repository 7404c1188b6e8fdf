"""Takes a game through its life with the real launcher: install, launch, update, repair and uninstall."""

import argparse
import contextlib
import os
import random
import shutil
import sys
import time
from pathlib import Path

from .launcher import (
    DIALOG,
    FOLDER_PANE,
    MAIN,
    OK,
    Step,
    YES,
    Game,
    Launcher,
)
from .machine import BUILD, fresh_prefix, virtual_screen
from .publisher import Publisher, faults, login

SCREENSHOTS = BUILD / "demo"
DATA_FILE = Path("demo", "world.pak")  # what the update changes, in any game
DATA_SIZE = 12 << 20
DOWNLOAD_SECONDS = 4  # the publisher holds back, or there would be nothing to see
VIEWING_SECONDS = 1.5  # for the viewer, and for the windows to draw themselves before a picture


class Demo:
    def __init__(self, launcher: Launcher, game: Game, is_sample: bool, watched: bool):
        self.launcher, self.game, self.publisher = launcher, game, launcher.publisher
        self.is_sample, self.watched = is_sample, watched
        self.pictures = 0

    def look(self, name: str) -> None:
        """Gives the viewer a moment, or else leaves a screenshot."""
        time.sleep(VIEWING_SECONDS)
        if not self.watched:
            self.pictures += 1
            self.launcher.prefix.screenshot(SCREENSHOTS / f"{self.pictures}-{name}.png")

    def expect(self, holds: bool, what: str) -> None:
        if not holds:
            sys.exit(f"FAILED: {what}\n{self.launcher.describe()}")
        print(f"   ok: {what}")

    def finish(self, run, step: Step, what: str) -> None:
        self.expect(self.launcher.finish(run) == 0 and self.launcher.steps()[-1] == step, what)
        self.expect(not self.game.differences(), "every file is as the publisher released it")

    def quit_game(self, picture: str | None = None) -> None:
        if picture:
            self.look(picture)
        self.launcher.prefix.run("taskkill", "/f", "/im", Path(self.game.description["executable_file_name"]).name)

    def throttle(self, path: str, size: int) -> None:
        faults.clear_faults(self.publisher)
        faults.inject(self.publisher, path, "slow", rate=size // DOWNLOAD_SECONDS + 1)

    def install(self) -> None:
        print("1. A launch finds the game missing, and installs it")
        self.game.publish_package()
        self.throttle("/package/*.z*", sum(path.stat().st_size for path in self.game.source.rglob("*")))
        run = self.launcher.start("-mode:launch", self.game.switch, f"-token:{login.PASSPORT}")
        self.launcher.wait_for(FOLDER_PANE)
        self.look("folder")
        self.launcher.press(FOLDER_PANE, "btn_confirm")
        self.launcher.wait_for(MAIN)
        self.look("installing")
        self.launcher.wait_for(MAIN, "Installed")
        self.look("installed")

        print("2. The launcher logs the player in and starts the game")
        self.launcher.press(MAIN, "btn_start")
        self.finish(run, Step.InstallGameStarted, "the game has started")
        self.expect(bool(login.login_requests(self.publisher)), "the passport went to the login server")
        if self.is_sample:
            self.expect(login.GAME_TOKEN in self.game.starts()[0]["command_line"], "the game got its token")
        self.quit_game("game")

    def update(self) -> None:
        print("3. The game checks itself against the first release, and so signs up for updates")
        run = self.launcher.start("-mode:smallpatch", self.game.switch, f"-patchurl:{self.game.publish_release()}")
        self.finish(run, Step.PatchGameStarted, "the game has been checked")
        self.quit_game()

        print("4. The publisher releases an update, and the next launch patches by delta")
        with open(self.game.source / DATA_FILE, "r+b") as data:
            data.seek(DATA_SIZE // 2)
            data.write(random.Random(2).randbytes(DATA_SIZE // 20))
        if self.is_sample:
            self.game.write_sample("1.1", stay=True)
        self.game.publish_release()
        self.throttle(f"/patch/*{DATA_FILE.name}*", DATA_SIZE // 20)
        run = self.launcher.start("-mode:launch", self.game.switch)
        self.launcher.wait_for(MAIN)
        self.look("updating")
        self.finish(run, Step.UpdateGameStarted, "the game has been updated")
        fetched = {request.path for request in self.publisher.requests() if DATA_FILE.name in request.path}
        self.expect(len(fetched) == 1 and not min(fetched).endswith(".gz"), f"only a delta was fetched: {min(fetched)}")
        self.quit_game("updated-game")

    def repair(self) -> None:
        print("5. A file gets damaged, and a restore repairs it")
        (self.game.folder() / DATA_FILE).write_bytes(b"damaged")
        self.game.offer_restore(f"{self.publisher.url}/patch")
        self.throttle(f"/patch/*{DATA_FILE.name}*", DATA_SIZE)
        run = self.launcher.start("-mode:restore", self.game.switch)
        self.launcher.wait_for(MAIN)
        self.look("repairing")
        self.finish(run, Step.RestoreGameStarted, "the game has been repaired")
        self.quit_game()

    def uninstall(self) -> None:
        print("6. The player uninstalls the game")
        folder = self.game.folder()
        run = self.launcher.start("-mode:uninstall", self.game.switch)
        self.launcher.wait_for(DIALOG)
        self.look("uninstall")
        self.launcher.press(DIALOG, YES)
        self.launcher.press(DIALOG, OK)
        self.expect(self.launcher.finish(run) == 0 and not folder.exists(), "the game's folder is gone")
        self.expect(self.launcher.registry(self.game.key) is None, "so are its records")


def prepare_game(launcher: Launcher, folder: Path | None, executable: str | None) -> Game:
    game = Game(launcher)
    if folder:
        shutil.copytree(folder, game.source, dirs_exist_ok=True)
        game.describe(executable_file_name=executable.replace("/", "\\"), command_line_info="%ARG%")
    else:
        game.write_sample(stay=True)
    (game.source / DATA_FILE).parent.mkdir(exist_ok=True)
    (game.source / DATA_FILE).write_bytes(random.Random(1).randbytes(DATA_SIZE))
    return game


def main() -> None:
    parser = argparse.ArgumentParser(prog="./dev demo", description=__doc__)
    parser.add_argument("--game", type=Path, metavar="DIR", help="a folder to publish in place of the sample game")
    parser.add_argument("--exe", metavar="NAME", help="its 64-bit program, relative to that folder")
    options = parser.parse_args()
    if options.game:
        options.game = Path(os.environ.get("QEL_CALLER_FOLDER", "."), options.game)
    if bool(options.game) != bool(options.exe) or options.game and not (options.game / options.exe).is_file():
        parser.error("--game and --exe go together, and must name a program")

    own_display = os.environ.get("DISPLAY")
    shutil.rmtree(SCREENSHOTS, ignore_errors=True)
    screen = contextlib.nullcontext(own_display) if own_display else virtual_screen()
    with screen as display, fresh_prefix(display) as prefix, Publisher() as publisher:
        print(f"A publisher listens at {publisher.url}, and a new Windows machine has the launcher.")
        launcher = Launcher(prefix, publisher, BUILD / "x64")
        login.point_at(publisher, prefix)
        demo = Demo(launcher, prepare_game(launcher, options.game, options.exe), not options.game, bool(own_display))
        demo.install()
        demo.update()
        demo.repair()
        demo.uninstall()
    print("Done." if own_display else f"Done. The screenshots are in {SCREENSHOTS}.")


if __name__ == "__main__":
    main()
