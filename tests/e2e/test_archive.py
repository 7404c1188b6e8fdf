"""What ships."""

import zipfile

from tools.make_archives import make_archive


def test_the_unpacked_x64_archive_launches_a_game_and_holds_no_stand_in(launcher, game, prefix, tmp_path):
    with zipfile.ZipFile(make_archive("x64", tmp_path)) as archive:
        archive.extractall(prefix.drive_c / "Unpacked")
    (folder,) = (prefix.drive_c / "Unpacked").iterdir()
    modules = {path.name for path in folder.rglob("*") if path.suffix in (".exe", ".dll")}
    assert modules == {"QEL.exe", "QEL64.exe", "QELDll.dll", "QELResource.dll", "QELSetup.exe"}

    game.plant()
    assert launcher.finish(launcher.start("-mode:launch", game.switch, program=folder / "QEL64.exe")) == 0
    assert game.starts()[0]["version"] == "1.0"
    assert not (folder / "PXU.exe").exists()
