"""What a web page can make the launcher do by a link, as a browser hands it to the shell."""

import shutil

import pytest

from sandbox import sample_game
from sandbox.launcher import DATA_FOLDER, DIALOG, MESSAGE_BOX, OK, YES, Step
from sandbox.machine import wait_until
from sandbox.publisher import games

FOLDER = r"C:\Games\Sample Game"
UNINSTALL_ENTRIES = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"


def open_link(launcher, switches: str) -> int:
    return launcher.finish(launcher.start_link(switches))


def test_a_launcher_in_the_games_folder_takes_a_links_command_as_a_link(launcher, game, prefix):
    game.write_sample(stay=True)
    folder = game.plant(FOLDER)
    assert launcher.run("-mode:launch", game.switch) == 0
    victim = game.starts()[0]["process_id"]
    url = game.publish_release()

    # What an install puts beside the game, here under another name; and a program outside the game.
    shutil.copy(launcher.build / "bin" / "QEL.exe", folder / "Patcher.exe")
    for name in ("QELDll.dll", "QELResource.dll"):
        shutil.copy(launcher.build / "bin" / name, folder)
    sample_game.write_files(prefix.host_path(r"C:\Elsewhere"), launcher.build)

    inner = rf'"{FOLDER}\Patcher.exe" -mode:smallpatch {game.switch} -patchurl:{url} -procid:{victim}'
    assert (
        open_link(
            launcher,
            rf"-mode:patch {game.switch} -patchurl:{url} -patchcmd:'{inner} -patchcmd:C:\Elsewhere\SampleGame.exe'",
        )
        == 0
    )
    launcher.press(MESSAGE_BOX, "btn_close")  # the second run's refusal
    wait_until(lambda: not prefix.is_running("Patcher.exe"), "the launcher in the game's folder to end")
    assert prefix.is_running(rf"{FOLDER}\SampleGame.exe") and not prefix.is_running(r"C:\Elsewhere")
    assert len(game.starts(0)) == 1


def refused(launcher, run) -> str:
    """Tells the player, ends the run as a failure, and keeps the log, which it gives."""
    launcher.press(MESSAGE_BOX, "btn_close")
    assert launcher.finish(run) == 1
    assert launcher.steps()[-1] in (Step.None_, Step.PatchStartFailed)
    return launcher.log()


@pytest.mark.parametrize(
    "switches",
    [
        "-mode:launch -passarg:'" + "x" * 1024 + "'",
        "-mode:launch -sid:\x00",
        "-mode:fly",
        "-mode:",
        "-mode:la%unch",
        "-mode:registermid -registermidtoken:",
    ],
    ids=["too long", "a null", "unknown mode", "empty mode", "garbled mode", "no token"],
)
def test_a_refused_link_is_told_and_keeps_its_log(launcher, game, switches):
    run = launcher.start_link(f"{switches} {game.switch}")
    launcher.press(MESSAGE_BOX, "btn_close")
    assert launcher.finish(run) == 1
    assert "A link" in launcher.log()


def test_a_links_command_goes_to_no_launcher_of_another_build(launcher, game, prefix):
    game.write_sample()
    folder = game.plant(FOLDER)
    url = game.publish_release()
    sample_game.write_files(prefix.host_path(r"C:\Elsewhere"), launcher.build)
    command = rf"""-patchcmd:'"{FOLDER}\QEL.exe" -patchcmd:C:\Elsewhere\SampleGame.exe'"""

    # A launcher that an install of an earlier build left there, and takes a link as a local caller's command; a host
    # of this build beside a library of another; and a setup program, whose library is inside it.
    earlier, bin = launcher.build / "sandbox" / "EarlierLauncher.exe", launcher.build / "bin"
    for host, library in (
        (earlier, bin / "QELDll.dll"),
        (bin / "QEL.exe", earlier),
        (bin / "QELSetup.exe", bin / "QELDll.dll"),
    ):
        shutil.copy(host, folder / "QEL.exe")
        shutil.copy(library, folder / "QELDll.dll")
        run = launcher.start_link(f"-mode:patch {game.switch} -patchurl:{url} {command}")
        assert "might not keep a link's limits" in refused(launcher, run), host
    assert game.starts(0) == [] and not prefix.is_running(r"C:\Elsewhere")


def test_a_link_judges_a_folder_and_a_program_by_where_they_really_lead(launcher, game, prefix):
    game.write_sample()
    folder = game.plant(FOLDER)
    url = game.publish_release()
    (folder / "sys").symlink_to(prefix.drive_c / "windows")
    (folder / "moved").mkdir()
    shutil.copy(folder / "SampleGame.exe", folder / "moved")
    (folder / "linked").symlink_to(folder / "moved")
    (folder / "Tool.exe").symlink_to(prefix.drive_c / "windows" / "system32" / "cmd.exe")

    for switches in (
        rf"""-patchcmd:'"{FOLDER}\sys\system32\cmd.exe" /c mkdir C:\Ran'""",
        rf"""-patchcmd:'"{FOLDER}\Tool.exe" /c mkdir C:\Ran'""",
        rf"-patchdir:'{FOLDER}\sys'",
        rf"-patchdir:'{FOLDER}\sys\Fresh'",  # not there yet, but it would be made where its folder leads
    ):
        run = launcher.start_link(f"-mode:patch {game.switch} -patchurl:{url} {switches}")
        assert "outside the game" in refused(launcher, run)
    assert not prefix.host_path(r"C:\Ran").exists()
    assert not (prefix.drive_c / "windows" / "SampleGame.exe").exists()
    assert not (prefix.drive_c / "windows" / "Fresh").exists()

    # A link that the player made inside the game's folder, to another of its folders, is the game's.
    command = rf'"{FOLDER}\linked\SampleGame.exe" -patched'
    switches = rf"-patchdir:'{FOLDER}\linked' -patchcmd:'{command}'"
    assert open_link(launcher, f"-mode:patch {game.switch} -patchurl:{url} {switches}") == 0
    assert game.starts()[0]["command_line"] == command
    assert (folder / "moved" / "SampleGame.exe").read_bytes() == (game.source / "SampleGame.exe").read_bytes()


def test_a_links_command_is_a_program_of_the_game_and_no_interpreter_sees_its_arguments(launcher, game, prefix):
    game.write_sample()
    folder = game.plant(FOLDER)
    url = game.publish_release()
    (folder / "tool.bat").write_text("echo ran> C:\\ran.txt\r\n")
    shutil.copy(folder / "SampleGame.exe", folder / "Tool.cmd")  # a program, under a name for the interpreter
    (folder / "Fake.exe").write_text("echo ran> C:\\ran.txt\r\n")

    for command in (
        rf'"{FOLDER}\tool.bat" & echo x> C:\pwned.txt',
        rf'"{FOLDER}\Tool.cmd" & echo x> C:\pwned.txt',
        rf'"{FOLDER}\Fake.exe" & echo x> C:\pwned.txt',
    ):
        refused(launcher, launcher.start_link(f"-mode:patch {game.switch} -patchurl:{url} -patchcmd:'{command}'"))

    command = rf'"{FOLDER}\SampleGame.exe" -patched & echo x> C:\pwned.txt'
    assert open_link(launcher, f"-mode:patch {game.switch} -patchurl:{url} -patchcmd:'{command}'") == 0
    (start,) = game.starts()
    assert (start["command_line"], start["folder"]) == (command, FOLDER)
    assert not prefix.host_path(r"C:\pwned.txt").exists() and not prefix.host_path(r"C:\ran.txt").exists()


def test_a_local_command_runs_the_program_that_it_names(launcher, game, prefix):
    game.write_sample()
    game.plant(FOLDER)
    sample_game.write_files(prefix.host_path(r"C:\Games"), launcher.build)
    shutil.move(prefix.host_path(r"C:\Games\SampleGame.exe"), prefix.host_path(r"C:\Games\Sample.exe"))
    url = game.publish_release()

    # Windows would take the first blank for the end of the path, and start C:\Games\Sample.exe.
    unquoted = rf"{FOLDER}\SampleGame.exe -patched"
    run = launcher.start("-mode:smallpatch", game.switch, f"-patchurl:{url}", f"-patchcmd:'{unquoted}'")
    launcher.press(MESSAGE_BOX, "btn_close")
    assert (launcher.finish(run), launcher.steps()[-1]) == (0, Step.PatchStartFailed)
    # Wine would escape the quotes of an argument, so a batch file gives the launcher its command line as it stands.
    quoted = rf'"{FOLDER}\SampleGame.exe" -patched'
    batch = prefix.host_path(r"C:\patch.bat")
    batch.write_text(
        rf'"{DATA_FOLDER}\QEL.exe" -mode:smallpatch {game.switch} -patchurl:{url} -patchcmd:' + f"'{quoted}'\r\n"
    )
    assert prefix.run("cmd", "/c", r"C:\patch.bat").returncode == 0
    assert [start["command_line"] for start in game.starts()] == [quoted]


def test_a_link_installs_only_in_a_window_and_no_install_empties_a_folder_without_a_yes(launcher, game, prefix):
    game.describe(get_user_install_path=False, default_install_root_path=r"C:\Games\Default")
    mine = prefix.host_path(r"C:\Games\Default\mine.txt")
    mine.parent.mkdir(parents=True)
    mine.write_text("mine")

    run = launcher.start_link(f"-mode:install {game.switch} -stealth")
    launcher.press(MESSAGE_BOX, "btn_no")
    assert launcher.finish(run) == 1
    assert launcher.registry(game.key) is None

    # Without a window nobody can say yes, so the game goes in beside what is there.
    assert launcher.run("-mode:install", game.switch, "-stealth") == 0
    assert game.differences() == []
    assert mine.read_text() == "mine"


def test_an_uninstall_deletes_no_key_of_the_system_or_of_other_programs(launcher, game):
    others = [rf"{UNINSTALL_ENTRIES}\Other", r"HKLM\SYSTEM\CurrentControlSet\Services\Other", r"HKCU\Software\Other"]
    for key in others:
        launcher.set_registry(key, "DisplayName", "Another program")
    shared = [
        UNINSTALL_ENTRIES,
        r"HKLM\SYSTEM\CurrentControlSet\Services",
        r"HKCU\Software\Other",
        r"HKLM\Software\Microsoft\Windows",
        r"HKCR\CLSID",
        r"HKLM\Software\Wow6432Node\Zorun",
    ]
    game.describe(additional_uninstall_list=[games.uninstall_step("REG_KEY", key) for key in shared])
    game.plant(FOLDER)

    run = launcher.start("-mode:uninstall", game.switch)
    launcher.press(DIALOG, YES)
    launcher.press(DIALOG, OK)
    launcher.finish(run)
    launcher.wait_for_step(Step.UninstallDone)
    assert launcher.registry(game.key) is None
    for key in others:
        assert launcher.registry(key) == {"DisplayName": "Another program"}, key


def test_a_failed_registration_takes_back_only_what_it_wrote(launcher, game):
    launcher.set_registry(rf"{UNINSTALL_ENTRIES}\Other", "DisplayName", "Another program")
    # The records are all written, and then the game's program is found missing.
    game.describe(registry_uninstall_key="Other", get_user_install_path=False, executable_file_name="Missing.exe")
    assert launcher.run("-mode:install", game.switch, "-stealth") == 1
    assert launcher.registry(rf"{UNINSTALL_ENTRIES}\Other") == {"DisplayName": "Another program"}
    assert launcher.registry(game.key) is None
