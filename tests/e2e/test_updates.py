"""What a run keeps up to date besides the game: the host, the font, the web-view package and the modules."""

import pytest

from sandbox.launcher import MESSAGE_BOX, Step
from sandbox.machine import wait_until
from sandbox.publisher import faults, games, releases, reports, resource_list, updates

MODULES = "/QEL/Modules/*"
COMPANION_CODE = 65538
FONT_FILE = r"C:\ProgramData\Zorun\Common\zrfont.tmp"


@pytest.fixture
def new_host(launcher, publisher) -> bytes:
    """A published host that differs from the installed one, and still runs."""
    content = (launcher.folder / "QEL.exe").read_bytes() + b"new"
    updates.publish_host(publisher, "QEL.exe", content)
    return content


def publish_damaged_extension(launcher) -> None:
    description = updates.publish_extension(launcher.publisher, b"new", crc=1)
    library = (launcher.folder / "QELResource.dll").read_bytes()
    resource_list.publish_resources(launcher.publisher, library, description)


def test_a_launch_updates_the_running_host_the_font_and_the_web_view(launcher, game, publisher, prefix, new_host):
    game.plant()
    resource_list.publish_resources(publisher, (launcher.folder / "QELResource.dll").read_bytes())
    updates.publish_font(publisher, b"a font")
    package = publisher.new_folder()
    (package / "view.pak").write_bytes(b"a view")
    location = releases.publish_release(publisher, "/webview", package).url
    for bits in (32, 64):
        updates.publish_webview_pack(publisher, bits, location, "view.pak", b"a view")

    assert launcher.run("-mode:launch", game.switch) == 0
    assert (launcher.folder / "QEL.exe").read_bytes() == new_host
    assert (launcher.folder / "view.pak").read_bytes() == b"a view"
    assert prefix.host_path(FONT_FILE).read_bytes() == b"a font"

    assert launcher.run("-mode:launch", game.switch) == 0
    assert len(game.starts(2)) == 2 and len(publisher.requests(MODULES)) == 2
    assert not list(launcher.folder.glob("*.tmp"))


def test_a_font_that_fails_its_checksum_keeps_the_old_one(launcher, game, publisher, prefix):
    game.plant()
    font = prefix.host_path(FONT_FILE)
    font.parent.mkdir(parents=True, exist_ok=True)
    font.write_bytes(b"the old font")
    resource_list.publish_resources(publisher, (launcher.folder / "QELResource.dll").read_bytes())
    updates.publish_font(publisher, b"a new font", crc=1)

    assert launcher.run("-mode:launch", game.switch) == 0
    assert publisher.requests("/QEL/Modules/font.ttf.gz") and len(game.starts()) == 1
    assert font.read_bytes() == b"the old font"
    assert [entry.name for entry in font.parent.iterdir()] == [font.name]


def test_local_files_or_a_failed_download_keep_the_host_and_start_the_game(launcher, game, publisher, new_host):
    game.plant()
    old_host = (launcher.folder / "QEL.exe").read_bytes()

    assert launcher.run("-mode:launch", game.switch, "-use_local_dll") == 0
    assert publisher.requests(MODULES) == []

    faults.inject(publisher, MODULES, "cut", after=5000)
    assert launcher.run("-mode:launch", game.switch) == 0
    assert publisher.requests(MODULES) and len(game.starts(2)) == 2
    assert (launcher.folder / "QEL.exe").read_bytes() == old_host


def test_two_launchers_that_update_at_once_leave_the_host_whole(launcher, game, publisher, new_host):
    game.plant()
    faults.inject(publisher, MODULES, "stall", after=5000)
    runs = [launcher.start("-mode:launch", game.switch) for _ in range(2)]
    wait_until(lambda: publisher.requests(MODULES) and len(publisher.requests(updates.UPDATE_LIST_PATH)) == 2)
    faults.clear_faults(publisher)

    assert [launcher.finish(run) for run in runs] == [0, 0]
    assert (launcher.folder / "QEL.exe").read_bytes() == new_host
    assert len(publisher.requests(MODULES)) == 1


@pytest.mark.parametrize(
    "setup_file, module, mode, steps, result",
    [
        ("game.VESK", "kelvane.dll", "launch", [Step.InstallBegun, Step.InstallFailed], 922),
        ("game.vlm", "zrDownloadV5u.dll", "install", [Step.ExplicitInstallBegun, Step.ExplicitInstallFailed], 218),
    ],
)
def test_an_install_without_its_module_is_reported_and_keeps_the_old_one(
    launcher, game, publisher, setup_file, module, mode, steps, result
):
    game.describe(setup_file_url=f"{publisher.url}/package/{setup_file}")
    (launcher.folder / module).write_bytes(b"old")
    publish_damaged_extension(launcher)
    updates.publish_download_library(publisher, "GridV5DownloadDll", b"new", crc=1)

    run = launcher.start(f"-mode:{mode}", game.switch)
    launcher.press(MESSAGE_BOX, "btn_confirm_only")

    assert launcher.finish(run) == 1
    assert launcher.steps() == steps
    error = reports.step_reports(publisher)[-1].cookies
    assert (error["st"], error["ec1"], error["ec2"]) == ("48000", "-40", str(result))
    assert (launcher.folder / module).read_bytes() == b"old"


@pytest.mark.parametrize("intact", [True, False])
def test_a_patch_uses_the_grid_only_when_its_library_can_be_had(launcher, game, publisher, prefix, build, intact):
    game.describe(use_griddownload_patch=True)
    game.plant()
    game.write_sample("2.0")
    library = (build / "sandbox" / "zrDownload.dll").read_bytes()
    updates.publish_download_library(publisher, "GridDownloadDll", library, crc=None if intact else 1)
    prefix.environment["QEL_STAND_IN_JOURNAL"] = r"C:\grid.txt"

    assert launcher.run("-mode:patch", game.switch, f"-patchurl:{game.publish_release()}") == 0
    assert game.differences() == []
    assert (prefix.drive_c / "grid.txt").exists() == (launcher.folder / "zrDownload.dll").exists() == intact


def test_the_companion_app_is_not_installed_without_the_extension(launcher, game, publisher):
    games.publish_game(
        publisher, games.describe_game(COMPANION_CODE, "Vint", setup_file_url=game.description["setup_file_url"])
    )
    publish_damaged_extension(launcher)

    launcher.start("-mode:vintlaunch", game.switch)
    launcher.wait_for_step(Step.CompanionFailed)

    assert publisher.requests(MODULES) and not publisher.requests("/package/game.*")
