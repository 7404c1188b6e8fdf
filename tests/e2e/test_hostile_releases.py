"""A release that names the launcher's files, or one file twice, met by every run of a player's launcher after it: the
patch, the repair and the launch each refuse it and say so, and the uninstall entry takes the game's own files alone.

What a run fetches depends on the game's kind alone, not on which carrier met the release first: a list game's runs
fetch the file list at the patch location or the repair's, a manifest game's the manifest that its description names.
So each row is met once by each kind."""

import re
import shutil
from urllib.parse import urlsplit

import pytest

from sandbox.launcher import DATA_FOLDER, DIALOG, MESSAGE_BOX, OK, YES, Step
from sandbox.publisher import files, manifests, patch_url, releases
from support.hostile_names import FOLDER, ROWS, THE_GAMES_OWN, files_below, holding_released, make_links, release, write

UNINSTALL_ENTRY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\SampleGame"
KINDS = ["list", "manifest"]


class Player:
    """The sample game installed in the rows' folder, as a list game or a manifest game."""

    def __init__(self, launcher, game, kind: str):
        self.launcher, self.game, self.kind = launcher, game, kind
        (game.source / "data" / "세계.pak").unlink()  # a manifest holds Latin-1 names
        game.describe(default_install_root_path=FOLDER)
        self.publish(game.source, "first")
        assert launcher.run("-mode:install", game.switch, "-stealth") == 0, launcher.describe()
        if kind == "list":  # a game takes part in the update check from its first patch on
            assert launcher.run("-mode:patch", game.switch, f"-patchurl:{self.location}") == 0, launcher.describe()
        self.folder = game.folder()

    def publish(self, folder, name: str) -> None:
        """Offers `folder` as the newest release, for patches, for the launch's update check and for repairs. A
        repair's location is a list's for either kind (it checks that the list is there), and a manifest game repairs
        from its manifest."""
        publisher = self.launcher.publisher
        self.location = releases.publish_release(publisher, "/patch", folder, games_folder=False).url
        if self.kind == "list":
            patch_url.set_patch_url(publisher, self.game.code, self.location)
        else:
            url = manifests.publish_manifest(publisher, "/objects", folder, name, games_folder=False)
            self.game.describe(setup_file_url=url, manifest_name=name)
        # The repair's location is asked for beside the game's install location.
        beside = urlsplit(self.game.description["setup_file_url"]).path.rpartition("/")[0]
        files.serve(publisher, f"{beside}/restore.xml", f"<restore><url>{self.location}</url></restore>".encode())

    def refuses(self, mode: str) -> str:
        """Runs a mode that fetches the release, which it must refuse with a box; gives the run's log."""
        switches = [f"-mode:{mode}", self.game.switch]
        if mode == "patch":
            switches.append(f"-patchurl:{self.location}")
        run = self.launcher.start(*switches)
        assert self.launcher.shows_or_ends(run, MESSAGE_BOX), f"{mode}: took the release\n{self.launcher.describe()}"
        self.launcher.press(MESSAGE_BOX, "btn_close")
        assert self.launcher.finish(run) == 1, self.launcher.describe()
        return self.launcher.log()

    def uninstall(self) -> None:
        """As the player does it, by the entry that the install wrote."""
        command = self.launcher.registry(UNINSTALL_ENTRY)["UninstallString"]
        _, program, switches = command.split('"', 2)
        run = self.launcher.start(switches.strip(), program=self.launcher.prefix.host_path(program))
        self.launcher.press(DIALOG, YES)
        self.launcher.press(DIALOG, OK)
        self.launcher.finish(run)
        self.launcher.wait_for_step(Step.UninstallDone)


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("case", ROWS)
def test_every_run_after_a_hostile_release_refuses_it_and_the_uninstall_takes_only_the_games(
    launcher, game, prefix, tmp_path, kind, case
):
    row = ROWS[case]
    player = Player(launcher, game, kind)
    folder = player.folder
    make_links(prefix.drive_c, folder, row)
    modules = {name: (folder / name).read_bytes() for name in ("QEL.exe", "QELDll.dll")}
    data = prefix.host_path(DATA_FOLDER)
    journal = prefix.host_path(r"C:\SampleGameJournal.jsonl")
    leave_out = (prefix.drive_c / "windows", prefix.drive_c / "users", folder, data, journal)
    outside = files_below(prefix.drive_c, leave_out)
    shortcuts = [path for path in outside if path.name == f"{game.name}.lnk"]  # the game's, which its uninstall takes

    hostile = write(shutil.copytree(game.source, tmp_path / "hostile"), release(row.release))
    player.publish(hostile, "hostile")

    def sound() -> list:
        """What is wrong so far: a file that took a release's bytes, or a change outside the game's folder."""
        everything = files_below(prefix.drive_c, (prefix.drive_c / "windows",))
        now = files_below(prefix.drive_c, leave_out)
        changed = [path for path in now.keys() | outside.keys() if now.get(path) != outside.get(path)]
        return holding_released(everything) + [path for path in changed if path not in shortcuts]

    for mode in ("patch", "restore", "launch"):
        log = player.refuses(mode)
        assert re.search(r" names (a file|one file twice)", log), f"{mode}: the log doesn't say what was refused\n{log}"
        assert sound() == [], mode
        assert {name: (folder / name).read_bytes() for name in modules} == modules, mode

    player.uninstall()
    assert sound() == []
    assert list(files_below(folder)) == []
    assert launcher.registry(game.key) is None


@pytest.mark.parametrize("kind", KINDS)
def test_the_games_own_names_beside_the_launchers_pass_every_run(launcher, game, kind):
    player = Player(launcher, game, kind)
    write(game.source, release(THE_GAMES_OWN))
    player.publish(game.source, "own")
    assert launcher.run("-mode:patch", game.switch, f"-patchurl:{player.location}") == 0, launcher.describe()
    assert game.differences() == []

    # The patch's downloads go below Download, and a repair's too: the game's own file there is the game's to repair.
    (player.folder / "Download" / "readme.txt").write_bytes(b"damaged")
    assert launcher.run("-mode:restore", game.switch) == 0, launcher.describe()
    assert launcher.run("-mode:launch", game.switch) == 0, launcher.describe()
    assert game.differences() == []

    player.uninstall()
    assert list(files_below(player.folder)) == []
