"""Launching a game that is installed."""

import time

import pytest

from sandbox.launcher import EXTRA_FILE_LIST, MESSAGE_BOX, Step
from sandbox.machine import SLOWDOWN, wait_until
from sandbox.publisher import faults, files, games, login, reports

FOLDER = r"C:\My Games\샘플 게임"


def test_the_game_gets_its_exact_command_line_also_while_the_publisher_is_down(launcher, game, publisher):
    game.plant(FOLDER)
    switches = ("-mode:launch", game.switch, "-token:s3cret", "-sid:42", "-passarg:'-level 7'")
    assert launcher.run(*switches) == 0
    assert launcher.steps() == [Step.LaunchGameStarted]
    assert launcher.log() == ""

    faults.inject(publisher, "*", "drop")
    assert launcher.run(*switches) == 0
    for start in game.starts(2):
        assert start["command_line"] == rf'"{FOLDER}\SampleGame.exe" -passport:s3cret -sid:42 -locale:KR -level 7'
        assert start["folder"] == FOLDER


def test_a_launch_starts_the_game_soon_while_the_list_server_is_silent(launcher, game, publisher):
    game.plant()
    assert launcher.run("-mode:patch", game.switch, f"-patchurl:{game.publish_release()}") == 0  # now it checks
    faults.inject(publisher, "/patch/files.nfo2", "silence")

    asked = time.monotonic()
    run = launcher.start("-mode:launch", game.switch)
    game.starts(2)
    assert time.monotonic() - asked < (15 if SLOWDOWN == "1" else 60)  # the server would be waited for minutes
    assert launcher.finish(run) == 0
    assert publisher.requests("/patch/files.nfo2")


def test_a_passport_is_traded_for_a_game_token_and_neither_is_logged_or_reported(launcher, game, publisher, prefix):
    folder = game.plant()
    login.point_at(publisher, prefix)
    switches = ("-mode:launch", game.switch, f"-token:{login.PASSPORT}")
    assert launcher.run(*switches) == 0
    assert f"-passport:{login.GAME_TOKEN} " in game.starts()[0]["command_line"]

    # Only a failure keeps the log, and sends it to the publisher.
    (folder / "SampleGame.exe").write_text("no program")
    assert launcher.run(*switches, "-stealth") == 1
    written = launcher.log() + repr(reports.step_reports(publisher))
    assert "SampleGame.exe" in launcher.log()
    assert "sandbox-passport" not in written and "sandbox-game-token" not in written


def test_a_few_games_get_their_token_in_a_file(launcher, game):
    game.describe(game_code=589825)
    game.plant()
    assert launcher.run("-mode:launch", "-game:589825", "-token:s3cret") == 0
    (file,) = (launcher.folder / "Temp").iterdir()
    assert file.read_text() == "s3cret"
    assert f"-passport:MPF:{file.stem} " in game.starts()[0]["command_line"]


def test_maintenance_stops_the_launch_and_a_second_launcher_gives_way(launcher, game, publisher):
    game.plant()
    games.start_maintenance(publisher, game.code)
    first = launcher.start("-mode:launch", game.switch)
    launcher.wait_for("qel_pane_game_maintenance")

    assert launcher.run("-mode:launch", game.switch) == 0
    assert first.poll() is None

    launcher.press("qel_pane_game_maintenance", "btn_confirm")
    assert launcher.finish(first) == 1
    assert launcher.steps() == [Step.LaunchStoppedByMaintenance]
    assert game.starts(0) == []


def test_a_waiting_game_is_handed_the_arguments(launcher, game):
    game.write_sample(stay=True, wait_as=game.code)
    game.plant()
    assert launcher.run("-mode:launch", game.switch) == 0
    game.starts()
    assert launcher.run("-mode:launch", game.switch, "-passarg:again") == 0
    assert game.starts(2)[1]["arguments"].endswith("again")
    assert launcher.steps() == [
        Step.LaunchGameStarted,
        Step.None_,
        Step.LaunchGameStarted,
    ]  # the hand-over is reported as a stage


def test_extra_files_are_synced_but_only_inside_their_folders(launcher, game, publisher, prefix):
    game.plant()
    data = prefix.host_path(r"C:\ProgramData")
    for name in ("stale", "short", "gone", "old", "../canary"):
        (data / name).write_text("before")
    url = files.serve(publisher, "/extra", b"afterwards")
    entries = [
        f'LocalPath="short" size="99" RemoteFilePath="{url}" IgnoreFail="TRUE"',
        f'LocalPath="stale" size="10" RemoteFilePath="{url}"',
        'LocalPath="gone" Delete="true"',
        'LocalPath="old" Deprecate="true"',
        r'LocalPath="..\canary" Delete="true"',
    ]
    listing = "".join(f'<File LocalFolder="0x23" {entry}/>' for entry in entries)
    files.serve(publisher, EXTRA_FILE_LIST, f"<Files>{listing}</Files>".encode())

    assert launcher.run("-mode:launch", game.switch) == 0
    found = {path.name: path.read_text() for path in data.iterdir() if path.is_file()}
    assert found == {"stale": "afterwards", "short": "before", "old.bak": "before"}
    assert (data / "../canary").exists()

    # Windows takes both for one file, so neither is done.
    changed = files.serve(publisher, "/changed", b"changed")
    entries = [f'LocalPath="stale" size="7" RemoteFilePath="{changed}"', 'LocalPath="STALE" Delete="true"']
    listing = "".join(f'<File LocalFolder="0x23" {entry}/>' for entry in entries)
    files.serve(publisher, EXTRA_FILE_LIST, f"<Files>{listing}</Files>".encode())
    assert launcher.run("-mode:launch", game.switch) == 0
    assert (data / "stale").read_text() == "afterwards"


@pytest.mark.parametrize("scheme", ["qel", "QEL"])
def test_a_hostile_link_runs_ends_and_deletes_nothing(launcher, game, prefix, scheme):
    game.write_sample(stay=True)
    game.plant()
    assert launcher.run("-mode:launch", game.switch) == 0
    victim = game.starts()[0]["process_id"]
    url = game.publish_release()
    canary = prefix.host_path(r"C:\Documents\data\세계.pak")
    canary.parent.mkdir(parents=True)
    canary.write_text("mine")

    def open_link(switches: str) -> int:
        return launcher.finish(launcher.start_link(f"-mode:patch {game.switch} {switches}", scheme=scheme))

    for switches in (
        rf"-patchurl:{url} -patchdir:C:\Documents -stealth",
        rf"-patchurl:{url} -patchcmd:'cmd.exe /c mkdir C:\Ran'",
        rf"-patchurl:{url} -patchcmd:'C:\Games\Sample Game\..\..\windows\notepad.exe'",
        f"-patchurl:'{url};http://evil.example/{url}'",
    ):
        # Each is refused before anything is patched, and the player told.
        run = launcher.start_link(f"-mode:patch {game.switch} {switches}", scheme=scheme)
        launcher.press(MESSAGE_BOX, "btn_close")
        assert launcher.finish(run) == 1
    assert launcher.steps() == [Step.LaunchGameStarted] + [Step.None_] * 4

    game.describe(duplicate_game_execution=True)
    assert open_link(f"-patchurl:{url} -procid:{victim}") == 0
    game.starts(2)
    wait_until(lambda: sum(window.startswith("SampleGame") for window in launcher.windows()) == 2, "both games")
    assert canary.read_text() == "mine"
    assert not prefix.host_path(r"C:\Ran").exists()
