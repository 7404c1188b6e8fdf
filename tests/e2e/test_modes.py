"""Each mode's main path, a cancel and a failure."""

import shutil
import time
from urllib.parse import quote

import pytest

from sandbox import vint
from sandbox.launcher import DIALOG, FOLDER_PANE, MAIN, MESSAGE_BOX, MINI, NO, OK, YES, Game, Step
from sandbox.machine import SLOWDOWN, wait_until
from sandbox.publisher import faults, files, packages, resource_list


def dismiss_error(launcher) -> None:
    launcher.press(MESSAGE_BOX, "btn_close")


def cancel_job(launcher, window: str = MAIN) -> None:
    launcher.press(window, "btn_close")
    launcher.press(MESSAGE_BOX, "btn_black_yes")


def test_an_install_can_be_left_cancelled_or_fail_and_then_still_succeed(launcher, game, publisher):
    def install():
        return launcher.start("-mode:install", game.switch)

    run = install()
    launcher.press(FOLDER_PANE, "btn_cancel")
    launcher.press(MESSAGE_BOX, "btn_black_yes")
    assert (launcher.finish(run), launcher.steps()[-1]) == (1, Step.ExplicitInstallEnded)

    faults.inject(publisher, "/package/*.zip", "stall", after=100, method="GET")
    run = install()
    launcher.press(FOLDER_PANE, "btn_confirm")
    cancel_job(launcher)
    assert (launcher.finish(run), launcher.steps()[-1]) == (1, Step.ExplicitInstallEnded)

    faults.clear_faults(publisher)
    shutil.rmtree(launcher.prefix.host_path(r"C:\Zorun"), ignore_errors=True)
    faults.inject(publisher, "/package/*.zip", "corrupt", after=100)
    run = install()
    launcher.press(FOLDER_PANE, "btn_confirm")
    dismiss_error(launcher)
    assert (launcher.finish(run), launcher.steps()[-1]) == (1, Step.ExplicitInstallFailed)
    assert launcher.registry(game.key) is None

    faults.clear_faults(publisher)
    assert launcher.run("-mode:install", game.switch, "-stealth") == 0
    assert launcher.steps()[-2:] == [Step.ExplicitInstallDone, Step.ExplicitInstallDoneWithoutLaunch]
    assert game.differences() == []
    assert game.starts(0) == []


def test_an_install_shows_its_window_at_once_while_the_list_server_is_silent(launcher, game, publisher):
    launcher.prefix.close_windows_at_once()
    run = launcher.start("-mode:install", game.switch)
    launcher.wait_for(FOLDER_PANE)
    faults.inject(publisher, "/package/*", "silence")
    asked_before = len(publisher.requests("/package/*"))
    confirmed = time.monotonic()
    launcher.press(FOLDER_PANE, "btn_confirm")
    launcher.wait_for(MAIN)
    assert time.monotonic() - confirmed < (2 if SLOWDOWN == "1" else 10)

    wait_until(lambda: len(publisher.requests("/package/*")) > asked_before, "the release's time to be asked for")
    cancel_job(launcher)
    cancelled = time.monotonic()
    assert (launcher.finish(run), launcher.steps()[-1]) == (1, Step.ExplicitInstallEnded)
    assert time.monotonic() - cancelled < 2


def test_a_new_reinstall_version_replaces_the_game(launcher, game):
    (game.plant() / "leftover").write_text("old")
    game.describe(reinstall_version=2, use_qel_uninstall=False)
    run = launcher.start("-mode:launch", game.switch)
    launcher.press(MESSAGE_BOX, "btn_confirm_only")
    launcher.press(FOLDER_PANE, "btn_confirm")
    launcher.press(MESSAGE_BOX, "btn_yes")
    launcher.press(MAIN, "btn_start", title="Installed")
    assert launcher.finish(run) == 0
    assert not (game.folder() / "leftover").exists()

    assert launcher.run("-mode:launch", game.switch) == 0
    assert launcher.steps() == [
        Step.InstallBegun,
        Step.InstallWindowShown,
        Step.InstallDone,
        Step.InstallGameStarted,
        Step.LaunchGameStarted,
    ]


def test_a_small_patch_runs_the_callers_command_in_its_own_folder(launcher, game):
    game.plant(r"C:\Games\Sample")
    game.write_sample("2.0")
    command = r"C:\Games\Sample\SampleGame.exe -patched"
    assert (
        launcher.run("-mode:smallpatch", game.switch, f"-patchurl:{game.publish_release()}", f"-patchcmd:'{command}'")
        == 0
    )
    (start,) = game.starts()
    assert (start["version"], start["command_line"], start["folder"]) == ("2.0", command, r"C:\Games\Sample")
    assert launcher.steps() == [Step.PatchBegun, Step.PatchJobStarted, Step.PatchDone, Step.PatchGameStarted]


@pytest.mark.parametrize(("mode", "window"), [("patch", MAIN), ("smallpatch", MINI)])
def test_a_cancelled_patch_starts_no_game_and_the_next_launch_finishes_it(launcher, game, publisher, mode, window):
    game.plant()
    game.write_sample("2.0")
    url = game.publish_release()
    faults.inject(publisher, "/patch/*game.json*", "silence")
    run = launcher.start(f"-mode:{mode}", game.switch, f"-patchurl:{url}")
    cancel_job(launcher, window)
    assert (launcher.finish(run), launcher.steps()) == (1, [Step.PatchBegun, Step.PatchJobStarted, Step.PatchEnded])
    assert game.starts(0) == []

    faults.clear_faults(publisher)
    assert launcher.run("-mode:launch", game.switch) == 0
    assert launcher.steps()[3:] == [Step.UpdateBegun, Step.UpdateJobStarted, Step.UpdateDone, Step.UpdateGameStarted]
    assert game.starts()[0]["version"] == "2.0"


@pytest.mark.parametrize("locale", ["KR", "JP"])
def test_a_release_removes_what_it_drops_from_a_game_installed_from_a_package(launcher, game, publisher, locale):
    """Nothing records a release after a package, nor after a patch outside the KR region."""
    resource_list.publish_resources(publisher, (launcher.folder / "QELResource.dll").read_bytes())
    (game.source / "data" / "old.pak").write_bytes(b"stale")
    (game.source / "maps").mkdir()
    (game.source / "maps" / "1.map").write_bytes(b"map")
    game.publish_package()
    assert launcher.run("-mode:install", game.switch, "-stealth") == 0
    folder = game.folder()
    (folder / "notes.txt").write_text("mine")
    (folder / "maps" / "mine.map").write_text("mine")

    (game.source / "data" / "old.pak").unlink()
    shutil.rmtree(game.source / "maps")
    url = game.publish_release()
    files.serve(publisher, "/patch/delete-files.nfo2", b"data\\old.pak\r\nmaps\\1.map\r\nmaps\r\n")
    assert launcher.run("-mode:patch", game.switch, f"-patchurl:{url}", f"-locale:{locale}") == 0, launcher.describe()

    assert not (folder / "data" / "old.pak").exists()
    assert not (folder / "maps" / "1.map").exists()
    assert (folder / "maps" / "mine.map").read_text() == "mine"
    assert (folder / "notes.txt").read_text() == "mine"
    assert game.differences() == []
    assert (folder / f"{game.code}_QEL_v2").exists() == (locale == "KR")


def test_a_release_that_no_answer_dates_deletes_once_however_often_the_game_is_launched(launcher, game, publisher):
    """Behind a proxy that drops Last-Modified, a release is known by its list's bytes."""
    (game.source / "data" / "config.ini").write_text("the release's")
    game.plant()
    url = game.publish_release()
    assert launcher.run("-mode:patch", game.switch, f"-patchurl:{url}") == 0, launcher.describe()

    (game.source / "data" / "config.ini").unlink()
    game.publish_release()
    files.serve(publisher, "/patch/delete-files.nfo2", b"data\\config.ini\r\n")
    faults.inject(publisher, "/patch/*", "undated")
    config = game.folder() / "data" / "config.ini"
    updates = []
    for launch in range(1, 4):
        assert launcher.run("-mode:launch", game.switch) == 0, launcher.describe()
        game.starts(launch)
        updates.append(launcher.steps().count(Step.UpdateBegun))
        if launch == 1:
            assert not config.exists()
        config.write_text("the player's")  # as the game writes its settings again
    assert updates == [1, 1, 1]
    assert config.read_text() == "the player's"


def test_a_patch_shows_its_window_at_once_while_the_list_server_is_silent(launcher, game, publisher):
    launcher.prefix.close_windows_at_once()
    folder = game.plant()
    planted = {path: path.read_bytes() for path in folder.rglob("*") if path.is_file()}
    game.write_sample("2.0")
    url = game.publish_release()
    faults.inject(publisher, "/patch/files.nfo2", "silence")

    run = launcher.start("-mode:patch", game.switch, f"-patchurl:{url}")
    wait_until(lambda: publisher.requests("/patch/files.nfo2"), "the list to be asked for")
    asked = time.monotonic()
    launcher.wait_for(MAIN)
    assert time.monotonic() - asked < (1 if SLOWDOWN == "1" else 5)

    cancel_job(launcher)
    cancelled = time.monotonic()
    assert (launcher.finish(run), launcher.steps()) == (1, [Step.PatchBegun, Step.PatchJobStarted, Step.PatchEnded])
    assert time.monotonic() - cancelled < 2
    assert {path: path.read_bytes() for path in planted} == planted  # beside them lies only the mark to resume by


def test_an_emergency_patch_is_tried_until_it_has_worked_once(launcher, game, publisher):
    game.plant()
    game.write_sample("2.0")
    game.describe(emergency_patch_version=1, emergency_patch_url=game.publish_release())
    faults.inject(publisher, "/patch/*", "status", status=404)
    run = launcher.start("-mode:launch", game.switch)
    dismiss_error(launcher)
    assert (launcher.finish(run), launcher.steps()) == (
        1,
        [Step.EmergencyPatchBegun, Step.EmergencyPatchJobStarted, Step.EmergencyPatchFailed],
    )
    assert game.starts(0) == []

    faults.clear_faults(publisher)
    assert launcher.run("-mode:launch", game.switch) == 0
    assert launcher.run("-mode:launch", game.switch) == 0
    assert launcher.steps()[3:] == [
        Step.EmergencyPatchBegun,
        Step.EmergencyPatchJobStarted,
        Step.EmergencyPatchDone,
        Step.EmergencyPatchGameStarted,
        Step.LaunchGameStarted,
    ]
    assert game.differences() == []


def test_a_restore_repairs_from_the_published_location_and_fails_without_one(launcher, game):
    (game.plant() / "data" / "세계.pak").write_text("damaged")
    run = launcher.start("-mode:restore", game.switch)
    dismiss_error(launcher)
    assert (launcher.finish(run), launcher.steps()) == (1, [Step.RestoreBegun, Step.RestoreFailed])

    game.offer_restore(game.publish_release())
    assert launcher.run("-mode:restore", game.switch) == 0
    assert launcher.steps()[2:] == [
        Step.RestoreBegun,
        Step.RestoreJobStarted,
        Step.RestoreDone,
        Step.RestoreGameStarted,
    ]
    assert (game.differences(), game.strays()) == ([], [])


@pytest.mark.parametrize("release_is_sound", [True, False])
def test_a_broken_executable_costs_one_restart(launcher, game, release_is_sound):
    (game.plant() / "SampleGame.exe").write_text("no program")
    if not release_is_sound:
        (game.source / "SampleGame.exe").write_text("no program either")
    game.publish_release()

    launcher.run("-mode:launch", game.switch)
    if not release_is_sound:
        dismiss_error(launcher)
    launcher.wait_for_step(last := Step.RestoreGameStarted if release_is_sound else Step.RestoreStartFailed)
    assert launcher.steps() == [
        Step.LaunchStartFailed,
        Step.RestoreBegun,
        Step.RestoreJobStarted,
        Step.RestoreDone,
        last,
    ]


def test_recover_registers_a_copy_that_it_is_shown(launcher, game, prefix):
    shutil.copytree(game.source, prefix.host_path(r"C:\Backup\Game"))
    run = launcher.start("-mode:recover", game.switch, "-stealth", r"-gamedir:C:\Backup")
    launcher.press(MESSAGE_BOX, "btn_confirm_only")
    assert (launcher.finish(run), launcher.steps()) == (1, [Step.RecoverBegun, Step.RecoverFailed])

    launcher.start("-mode:recover", game.switch, r"-gamedir:C:\Backup\Game")
    launcher.press("qel_pane_recover_confirm", "btn_recover_confirm")
    launcher.wait_for_step(Step.LaunchGameStarted)
    assert launcher.steps()[2:] == [Step.RecoverBegun, Step.RecoverDone, Step.LaunchGameStarted]
    assert game.starts()[0]["folder"] == r"C:\Backup\Game"


def test_a_declined_uninstall_leaves_the_game(launcher, game):
    game.plant()
    run = launcher.start("-mode:uninstall", game.switch)
    launcher.press(DIALOG, NO)
    assert (launcher.finish(run), launcher.steps()) == (1, [Step.UninstallBegun, Step.UninstallEnded])
    assert game.differences() == []


def test_an_uninstall_leaves_the_file_that_a_link_in_the_games_folder_leads_to(launcher, game, prefix):
    # Wine lists a link to a file as that file, and deleting it by its name deletes the file behind it.
    folder = game.plant()
    settings = prefix.drive_c / "users" / "player" / "my_settings.cfg"
    settings.parent.mkdir(parents=True, exist_ok=True)
    settings.write_text("the player's")
    (folder / "data" / "linked.cfg").symlink_to(settings)

    run = launcher.start("-mode:uninstall", game.switch)
    launcher.press(DIALOG, YES)
    launcher.press(DIALOG, OK)
    launcher.finish(run)
    launcher.wait_for_step(Step.UninstallDone)
    assert settings.read_text() == "the player's"
    assert (folder / "data" / "linked.cfg").is_symlink()


def test_the_launcher_uninstalls_itself_through_a_copy(launcher, game):
    game.plant()
    assert launcher.run("-mode:uninstall", "-game:0") == 0
    launcher.press(DIALOG, YES)
    wait_until(lambda: not launcher.folder.exists(), "the launcher's folder to go")
    launcher.press(DIALOG, OK)
    launcher.wait_for_step(Step.UninstallDone)
    assert game.differences() == []


def test_the_launcher_stays_while_another_of_its_runs_waits(launcher, game):
    waiting = launcher.start("-mode:install", game.switch)
    launcher.wait_for(FOLDER_PANE)
    assert launcher.run("-mode:uninstall", "-game:0") == 0
    launcher.press(DIALOG, YES)
    launcher.press(MESSAGE_BOX, "btn_confirm_only")
    launcher.wait_for_step(Step.UninstallEnded)
    assert (launcher.folder / "QEL.exe").exists()
    assert launcher.steps()[-2:] == [Step.UninstallBegun, Step.UninstallEnded]

    launcher.press(FOLDER_PANE, "btn_cancel")
    launcher.press(MESSAGE_BOX, "btn_black_yes")
    assert launcher.finish(waiting) == 1


def make_setup_program(launcher, game, kind: str):
    """Takes the launcher off the machine, and packs it with the game's information, which is its cache."""
    # A run of mode none only fetches that cache, and ends with 1 as a start that Wine lost does: the cache tells them apart.
    for _ in range(2):
        if not any(launcher.folder.glob(f"{game.code}*.dat")):
            launcher.run("-mode:none", game.switch)
    assert any(launcher.folder.glob(f"{game.code}*.dat")), "the launcher fetched no information of the game"
    carried = launcher.publisher.new_folder() / "launcher"
    shutil.move(launcher.folder, carried)
    setup = launcher.prefix.host_path(r"C:\Downloads\Setup.exe")
    setup.parent.mkdir()
    host, source = launcher.build / "bin/QELSetup.exe", None if kind == "web_install" else game.source
    packages.pack_setup_program(launcher.publisher, host, setup, game.code, carried, source, kind=kind)
    return setup


@pytest.mark.parametrize("kind", ["game", "separate_parts", "web_install"])
def test_a_setup_program_installs_the_launcher_and_the_game(launcher, game, kind):
    game.describe(execute_after_localinstall=True)
    setup = make_setup_program(launcher, game, kind)
    run = launcher.start(program=setup)
    launcher.press(FOLDER_PANE, "btn_confirm")
    launcher.press(MAIN, "btn_start", title="Installed")
    launcher.press(MESSAGE_BOX, "btn_confirm")
    assert launcher.finish(run) == 0
    assert game.differences() == []
    game.starts()
    if kind != "web_install":
        assert launcher.steps() == [Step.SetupBegun, Step.SetupWindowShown, Step.SetupDone, Step.SetupGameStarted]

    assert launcher.run("-mode:launch", game.switch) == 0


def test_a_setup_program_that_is_left_or_damaged_installs_nothing(launcher, game):
    setup = make_setup_program(launcher, game, "separate_parts")
    run = launcher.start(program=setup)
    launcher.press(FOLDER_PANE, "btn_close")
    launcher.press(MESSAGE_BOX, "btn_black_yes")
    assert (launcher.finish(run), launcher.steps()) == (1, [Step.SetupBegun, Step.SetupEnded])

    (part,) = setup.parent.glob("*.zip")
    part.write_bytes(part.read_bytes()[:-100])
    run = launcher.start(program=setup)
    launcher.press(FOLDER_PANE, "btn_confirm")
    dismiss_error(launcher)
    assert (launcher.finish(run), launcher.steps()[-1]) == (1, Step.SetupFailed)
    assert launcher.registry(game.key) is None


def test_a_web_setup_that_cant_begin_its_install_says_why_and_keeps_its_log(launcher, game):
    game.describe(default_install_root_path=r"Games\Sample Game")  # relative: the game has no folder
    setup = make_setup_program(launcher, game, "web_install")
    run = launcher.start(program=setup)
    dismiss_error(launcher)
    assert launcher.finish(run) == 1
    log = setup.parent / "QEL.log"
    assert "The run failed : error -40, result 902" in log.read_text(encoding="utf-8-sig")


def test_a_setup_program_that_gets_a_links_command_line_keeps_its_windows(launcher, game):
    setup = make_setup_program(launcher, game, "game")
    # As Windows hands it to an elevated program: in a new environment, so with the link's mark in the command line alone.
    run = launcher.start_link("-stealth", program=setup)
    launcher.press(FOLDER_PANE, "btn_close")
    launcher.press(MESSAGE_BOX, "btn_black_yes")
    assert (launcher.finish(run), launcher.steps()) == (1, [Step.SetupBegun, Step.SetupEnded])
    assert launcher.registry(game.key) is None


def test_a_manual_patch_is_unpacked_beside_the_downloads_and_leaves_the_game_alone(launcher, game, prefix):
    game.plant()
    run = launcher.start(program=make_setup_program(launcher, game, "manual_patch"))
    launcher.press(MAIN, "btn_close_2", title="Installed")
    assert launcher.finish(run) == 0
    assert prefix.host_path(rf"C:\Zorun\Download\{game.code}\manual\game.json").exists()
    assert game.differences() == []


def test_an_uninstall_of_a_game_that_is_not_there_fails(launcher, game):
    run = launcher.start("-mode:uninstall", game.switch)
    launcher.press(DIALOG, YES)
    launcher.press(DIALOG, OK)
    assert (launcher.finish(run), launcher.steps()) == (1, [Step.UninstallBegun, Step.UninstallFailed])


def test_a_launch_through_the_companion_app_installs_that_first(launcher, game, build):
    companion = Game(launcher, "ZorunVint", code=65538)
    shutil.copy(build / "sandbox" / vint.EXECUTABLE, companion.source)
    (companion.source / "script.json").write_text("{}")
    companion.describe(executable_file_name=vint.EXECUTABLE, command_line_info="%ARG%", use_qel_uninstall=False)
    companion.publish_package()

    assert launcher.run("-mode:vintlaunch", game.switch) == 0
    assert (launcher.steps()[0], launcher.steps()[-1]) == (Step.CompanionBegun, Step.CompanionGameStarted)
    journal = companion.folder() / "journal.jsonl"
    wait_until(lambda: journal.exists() and f"-gamecode:{game.code} -launchgame" in journal.read_text(), "the app")


def test_a_web_view_panel_without_a_browser_runtime_gets_the_ordinary_window(launcher, game):
    page = files.serve(launcher.publisher, "/panel.html", b"<b>Welcome</b>")
    game.describe(install_panel_image_url=f"webview://panel?url={quote(page, safe='')}")
    run = launcher.start("-mode:install", game.switch)
    launcher.press(FOLDER_PANE, "btn_confirm")
    launcher.press(MAIN, "btn_close_2", title="Installed")
    assert launcher.finish(run) == 0
    assert game.differences() == []
