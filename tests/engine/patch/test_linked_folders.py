"""Names that would reach one file through a link that the player made in the game's folder. Under Wine only the host
can make a link, so this is driven from outside."""

from pathlib import Path

import pytest

from sandbox.publisher import manifests, releases, settings
from tools import packages

RELEASE = {"data/x.pak": b"the release's first", "mods/x.pak": b"the release's second", "other.txt": b"other"}


def write(folder: Path, files: dict[str, bytes]) -> Path:
    for name, content in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(content)
    return folder


@pytest.fixture
def game(prefix) -> Path:
    """The game's folder, in which the player made `mods` a link to the game's own `data`."""
    folder = write(prefix.drive_c / "Game", {"data/x.pak": b"the game's"})
    (folder / "mods").symlink_to(folder / "data")
    return folder


@pytest.fixture
def release(tmp_path) -> Path:
    return write(tmp_path / "release", RELEASE)


@pytest.mark.parametrize("carrier", ["list", "manifest"])
def test_a_release_that_reaches_one_file_through_a_link_changes_nothing(
    prefix, publisher, build, game, release, carrier
):
    if carrier == "list":
        settings.point_at(publisher, prefix)
        releases.publish_release(publisher, "/game", release)
        patch = prefix.run(build / "tests" / "patch_driver.exe", "patch", r"C:\Game", publisher.url + "/game")
        assert patch.stdout.splitlines()[-1].split()[1:] == ["903", "0"]
    else:
        manifests.publish_manifest(publisher, "/game", release, "A")
        patch = prefix.run(build / "tests" / "manifest_driver.exe", r"C:\Game", publisher.url + "/game", "A")
    assert patch.returncode == 1
    assert (game / "data" / "x.pak").read_bytes() == b"the game's"
    assert not (game / "other.txt").exists()


@pytest.mark.parametrize("package", ["game.zip", "game.cab"])
def test_a_package_that_reaches_one_file_through_a_link_is_refused(prefix, build, game, release, package):
    packages.write_package(packages.read_tree(release), prefix.drive_c / package)
    unpack = prefix.run(build / "tests" / "patch_driver.exe", "unpack", rf"C:\{package}", r"C:\Game")
    assert unpack.returncode == 1
    # As an install does, the file of the first name may have been written before the second name was refused.
    assert (game / "data" / "x.pak").read_bytes() in (b"the game's", RELEASE["data/x.pak"])


def test_a_link_that_leads_out_of_the_games_folder_is_the_names_own(prefix, publisher, build, tmp_path):
    # As where a player moved a large folder to another disk.
    elsewhere = write(prefix.drive_c / "Elsewhere", {"x.pak": b"moved"})
    game = write(prefix.drive_c / "Game", {"data/x.pak": b"the game's"})
    (game / "mods").symlink_to(elsewhere)
    settings.point_at(publisher, prefix)
    releases.publish_release(publisher, "/game", write(tmp_path / "release", RELEASE))

    patch = prefix.run(build / "tests" / "patch_driver.exe", "patch", r"C:\Game", publisher.url + "/game")
    assert patch.returncode == 0, patch.stdout
    assert (game / "data" / "x.pak").read_bytes() == RELEASE["data/x.pak"]
    assert (elsewhere / "x.pak").read_bytes() == RELEASE["mods/x.pak"]
