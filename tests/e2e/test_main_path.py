"""A game's life on a player's machine."""

import pytest

from sandbox.launcher import DIALOG, FOLDER_PANE, MAIN, OK, YES, Step
from sandbox.machine import BUILD
from sandbox.publisher import login

pytestmark = pytest.mark.x86

UNINSTALL_ENTRIES = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"


def test_a_launch_installs_then_updates_and_the_recorded_command_uninstalls(launcher, game, prefix):
    login.point_at(launcher.publisher, prefix)
    run = launcher.start("-mode:launch", game.switch, f"-token:{login.PASSPORT}")
    launcher.press(FOLDER_PANE, "btn_confirm")
    launcher.press(MAIN, "btn_start", title="Installed")
    assert launcher.finish(run) == 0
    assert launcher.steps() == [Step.InstallBegun, Step.InstallWindowShown, Step.InstallDone, Step.InstallGameStarted]
    # Whatever else the launcher leaves in the game's folder goes by one of its own names.
    assert (game.differences(), game.strays()) == ([], [])
    assert login.GAME_TOKEN in game.starts()[0]["command_line"]
    shortcuts = list(prefix.drive_c.rglob("Sample Game.lnk"))
    assert len(shortcuts) == 2

    # A game takes part in the update check from its first patch on.
    assert launcher.run("-mode:patch", game.switch, f"-patchurl:{game.publish_release()}") == 0
    game.write_sample("1.1")
    game.publish_release()
    assert launcher.run("-mode:launch", game.switch) == 0, launcher.describe()
    assert launcher.steps()[4:] == [
        Step.PatchBegun,
        Step.PatchJobStarted,
        Step.PatchDone,
        Step.PatchGameStarted,
        Step.UpdateBegun,
        Step.UpdateJobStarted,
        Step.UpdateDone,
        Step.UpdateGameStarted,
    ]
    assert game.starts(3)[2]["version"] == "1.1"
    assert (game.differences(), game.strays()) == ([], [])

    folder = game.folder()
    sibling = folder.with_name(folder.name + "2")
    sibling.mkdir()
    (sibling / "save.dat").write_text("mine")
    (folder / "linked").symlink_to(sibling)
    launcher.set_registry(rf"{UNINSTALL_ENTRIES}\Other", "DisplayName", "Another program")

    command = launcher.registry(rf"{UNINSTALL_ENTRIES}\SampleGame")["UninstallString"]
    _, program, switches = command.split('"', 2)
    assert launcher.finish(launcher.start(switches.strip(), program=prefix.host_path(program))) == 0
    launcher.press(DIALOG, YES)
    launcher.press(DIALOG, OK)
    launcher.wait_for_step(Step.UninstallDone)

    assert [path.name for path in folder.glob("*") if not path.is_symlink()] == []
    assert not any(shortcut.exists() for shortcut in shortcuts)
    assert launcher.registry(game.key) is None
    assert launcher.registry(rf"{UNINSTALL_ENTRIES}\SampleGame") is None
    assert launcher.registry(rf"{UNINSTALL_ENTRIES}\Other") == {"DisplayName": "Another program"}
    assert (sibling / "save.dat").read_text() == "mine"


def test_the_build_under_test_and_the_x64_build_read_each_others_files(launcher, game, build):
    """Registry records, the game information's cache and the cached file list."""
    assert launcher.run("-mode:install", game.switch, "-stealth") == 0
    assert launcher.run("-mode:patch", game.switch, f"-patchurl:{game.publish_release()}") == 0

    for count, (other, version) in enumerate([(BUILD / "x64", "2.0"), (build, "3.0")], 2):
        launcher.take_files_from(other / "bin")
        game.write_sample(version)
        game.publish_release()
        asked = len(launcher.publisher.requests("/game-info/*"))
        assert launcher.run("-mode:launch", game.switch, "-use_local_dll") == 0, launcher.describe()
        assert game.starts(count)[-1]["version"] == version
        assert len(launcher.publisher.requests("/game-info/*")) == asked
