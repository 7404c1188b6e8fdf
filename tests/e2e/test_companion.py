"""A launcher under the companion app, which shows everything in its place."""

import time

import pytest

from sandbox import vint
from sandbox.launcher import Step
from sandbox.machine import wait_until
from sandbox.publisher import faults, games
from sandbox.vint import Companion

INSTALL = 2
POINTER_COMMAND = 4
PATCH_PROGRESS, INSTALL_PROGRESS, STEP, DIALOG, MAINTENANCE = 0, 1, 2, 3, 8


def follow_activation_link(launcher, token: str) -> int:
    # A browser quotes the link; Wine does so only for an argument with a blank.
    return launcher.prefix.run(launcher.folder / "QEL.exe", f"qel://ZorunComTPAAuth/?token={token} ").returncode


def test_an_attached_companion_chooses_the_folder_and_follows_an_install_that_shows_nothing(
    launcher, game, prefix, build
):
    companion = Companion(prefix, build, reply=r"C:\Chosen").start()
    faults.inject(launcher.publisher, "/package/*.zip", "stall", after=100, method="GET")
    run = launcher.start("-mode:launch", game.switch, "-token:secret")
    wait_until(lambda: companion.events(INSTALL_PROGRESS), "progress")

    assert companion.wait_for("announcement")["text"] == '{"zorun_sn": 0, "tvw": "secret"}'
    assert companion.wait_for("run_request") == {"kind": "run_request", "game_code": game.code, "mode": INSTALL}
    assert launcher.windows() == []
    assert companion.send(game.code, POINTER_COMMAND, data=0x10) == 0
    assert companion.send(game.code, vint.IS_CONNECTED) == 1

    faults.clear_faults(launcher.publisher)
    assert launcher.finish(run) == 0
    assert game.folder() == prefix.host_path(r"C:\Chosen\Sample Game")
    assert game.differences() == []
    told = dict.fromkeys(event["status"] for event in companion.events(STEP))
    assert (
        [step for step in told if step in launcher.steps()]
        == launcher.steps()
        == [Step.InstallBegun, Step.InstallWindowShown, Step.InstallDone, Step.InstallDoneWithoutLaunch]
    )


@pytest.mark.parametrize("release", [vint.RESUME, vint.CANCEL])
def test_a_paused_patch_waits_for_a_resume_or_a_cancel(launcher, game, prefix, build, release):
    companion = Companion(prefix, build, answers=vint.YES).start()
    game.plant()
    game.write_sample("1.1")
    faults.inject(launcher.publisher, "/patch/*game.json*", "silence")
    run = launcher.start("-mode:patch", game.switch, f"-patchurl:{game.publish_release()}")
    wait_until(lambda: any("game.json" in request.path for request in launcher.publisher.requests()), "the download")

    assert companion.send(game.code, vint.PAUSE) == 1
    faults.clear_faults(launcher.publisher)

    # A second launcher takes two seconds to give way: ample time for a patch that wasn't held.
    assert launcher.run("-mode:launch", game.switch) == 0
    assert companion.wait_for("come_forward")["game_code"] == game.code
    assert companion.events(PATCH_PROGRESS)[-1]["percentage"] < 100
    assert game.differences() == ["game.json"]
    assert launcher.windows() == []

    companion.send(game.code, release)
    launcher.finish(run)
    if release == vint.RESUME:
        assert (launcher.steps(), game.differences()) == (
            [Step.PatchBegun, Step.PatchJobStarted, Step.PatchDone, Step.PatchGameStarted],
            [],
        )
    else:
        assert launcher.steps() == [Step.PatchBegun, Step.PatchJobStarted, Step.PatchEnded]


def test_a_run_ends_soon_while_the_companion_takes_its_time_to_come_forward(launcher, game, prefix, build):
    prefix.close_windows_at_once()
    companion = Companion(prefix, build, answers=vint.YES, hold_come_forward=60_000).start()
    game.plant()
    game.write_sample("1.1")
    faults.inject(launcher.publisher, "/patch/*game.json*", "silence")
    run = launcher.start("-mode:patch", game.switch, f"-patchurl:{game.publish_release()}")
    wait_until(lambda: any("game.json" in request.path for request in launcher.publisher.requests()), "the download")

    assert launcher.run("-mode:launch", game.switch) == 0
    companion.wait_for("come_forward")
    companion.send(game.code, vint.CANCEL)
    cancelled = time.monotonic()
    launcher.finish(run)
    assert time.monotonic() - cancelled < 2
    assert launcher.steps() == [Step.PatchBegun, Step.PatchJobStarted, Step.PatchEnded]


def test_notices_go_to_the_companion(launcher, game, prefix, build):
    companion = Companion(prefix, build, answers=vint.NO).start()
    game.plant()
    launcher.run("-mode:patch", game.switch, f"-patchurl:{launcher.publisher.url}/missing")
    assert companion.events(DIALOG)[0]["details"]["message"]

    games.start_maintenance(launcher.publisher, game.code, reason="New maps")
    launcher.run("-mode:launch", game.switch)
    assert wait_until(lambda: companion.events(MAINTENANCE))[0]["reason"] == "New%20maps"
    assert game.starts(0) == []


def test_a_companion_can_take_a_run_over_and_gets_activation_links(launcher, game, prefix, build):
    companion = Companion(prefix, build, run=vint.TAKEN_OVER).start()
    game.plant()
    assert launcher.run("-mode:launch", game.switch) == 0
    assert companion.journal("run_request") and launcher.steps() == []
    assert launcher.log() == "", "a run that the companion app takes over ends as any other that recorded no error"

    assert follow_activation_link(launcher, "abc123") == 0
    assert companion.wait_for("token")["text"] == "abc123"


def test_an_impostor_is_told_nothing(launcher, game, prefix, build):
    Companion(prefix, build)
    impostor = Companion(prefix, build, folder=r"C:\Impostor", run=vint.TAKEN_OVER).start()
    game.plant()
    assert launcher.run("-mode:launch", game.switch, "-token:secret") == 0
    assert follow_activation_link(launcher, "secret") == 0
    assert game.starts()
    assert [impostor.journal(kind) for kind in ("announcement", "run_request", "token")] == [[], [], []]
