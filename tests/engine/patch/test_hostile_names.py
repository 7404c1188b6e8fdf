"""Names that the player's links bend, and the launcher's own names as a release names them: each is judged by the file
that it ends at, in every carrier that brings names to the disk, and again by the patch that comes after. Under Wine
only the host can make a link, so this is driven from outside, with the rows' game in C:\\Game."""

from pathlib import Path

import pytest

from sandbox.publisher import files, manifests, releases, settings
from support.hostile_names import CODE, FOLDER, RELEASED, ROWS, THE_GAMES_OWN, Row, make_links, release, write
from tools import packages

THE_LAUNCHERS = b"the launcher's"
# What the launcher's names hold, in any case: a file of the release that holds one took the launcher's.
LAUNCHERS_MARKS = (b"QEL", b".DAT", b"RFM-MANIFEST", b"DOWNLOAD", b".TMP")

CARRIERS = ["list", "manifest", "zip", "cabinet"]


def ours(build: Path) -> bytes:
    """A module of ours, as its version resource tells: the resource library says the same as the others."""
    return (build / "bin" / "QELResource.dll").read_bytes()


def make_game(prefix, row: Row, build: Path) -> Path:
    """The game's folder, holding the launcher's files that the rows aim at, and the player's links."""
    game = write(prefix.host_path(FOLDER), {f"{CODE}_QEL_v2": THE_LAUNCHERS, f"{CODE}.dat": THE_LAUNCHERS})
    if row.module:
        write(game, {row.module: ours(build)})
    make_links(prefix.drive_c, game, row)
    return game


def release_folder(tmp_path: Path, names: list[str]) -> Path:
    return write(tmp_path / "release", release(names))


def run_carrier(prefix, publisher, build, carrier: str, folder: Path):
    """Brings the release in `folder` to the game's folder. It is packed as a publisher's own tool would pack it, which
    knows nothing of the launcher's names."""
    driver = build / "tests" / "patch_driver.exe"
    if carrier == "list":
        settings.point_at(publisher, prefix)
        url = releases.publish_release(publisher, "/game", folder, games_folder=False).url
        return prefix.run(driver, "patch", FOLDER, url, str(CODE))
    if carrier == "manifest":
        url = manifests.publish_manifest(publisher, "/game", folder, "A", games_folder=False)
        return prefix.run(build / "tests" / "manifest_driver.exe", FOLDER, url, "A")
    package = "game.zip" if carrier == "zip" else "game.cab"
    packages.write_package(packages.read_tree(folder, games_folder=False), prefix.drive_c / package)
    return prefix.run(driver, "unpack", rf"C:\{package}", FOLDER, str(CODE))


def untouched(prefix, game: Path, row: Row, whole_set: bool) -> bool:
    """Whether the launcher's files are as they were, and no file took the bytes of two names. A list and a manifest
    are judged whole before anything is written; a package, as it writes each file, so its first may be written."""
    outside = prefix.drive_c / "Outside"
    written = [path.read_bytes() for folder in (game, outside) for path in folder.rglob("*") if path.is_file()]
    released = [content for content in written if content.startswith(RELEASED)]
    return (
        (game / f"{CODE}_QEL_v2").read_bytes() == THE_LAUNCHERS
        and (game / f"{CODE}.dat").read_bytes() == THE_LAUNCHERS
        and not any(mark in content.upper() for content in released for mark in LAUNCHERS_MARKS)
        and not (whole_set and released)
        and b"released m2\\x.pak" not in released
        and b"released up\\Game\\data\\x.pak" not in released
        and not (game / "new").exists()
    )


@pytest.mark.parametrize("carrier", CARRIERS)
@pytest.mark.parametrize("case", ROWS)
def test_a_name_is_judged_by_the_file_that_it_ends_at(prefix, publisher, build, tmp_path, carrier, case):
    row = ROWS[case]
    game = make_game(prefix, row, build)
    folder = release_folder(tmp_path, row.release)

    first = run_carrier(prefix, publisher, build, carrier, folder)
    assert first.returncode == 1, first.stdout
    assert untouched(prefix, game, row, carrier in ("list", "manifest"))
    assert not row.module or (game / row.module).read_bytes() == ours(build)

    # The patch after it judges the same names the same way.
    if carrier in ("list", "manifest"):
        again = run_carrier(prefix, publisher, build, carrier, folder)
        assert again.returncode == 1, again.stdout
        assert untouched(prefix, game, row, True)


@pytest.mark.parametrize("carrier", CARRIERS)
def test_a_name_through_a_link_into_another_games_folder_is_its_own(prefix, publisher, build, tmp_path, carrier):
    # Such as a shared data folder that the player keeps with another game; its names there aren't this game's.
    other = write(prefix.drive_c / "Other", {f"{CODE}_QEL_v2": b"the other game's"})
    row = Row(["Game.exe", f"shared\\{CODE}_QEL_v2"], {"shared": "Other"})
    game = make_game(prefix, row, build)

    run = run_carrier(prefix, publisher, build, carrier, release_folder(tmp_path, row.release))
    assert run.returncode == 0, run.stdout
    assert (other / f"{CODE}_QEL_v2").read_bytes() == release(row.release)[f"shared\\{CODE}_QEL_v2"]
    assert (game / f"{CODE}_QEL_v2").read_bytes() == THE_LAUNCHERS


@pytest.mark.parametrize("carrier", CARRIERS)
def test_names_beside_the_launchers_are_the_games_own(prefix, publisher, build, tmp_path, carrier):
    # Below a folder of its own, a game may hold a log, a staging name or a 64-bit folder; and Download is only a
    # file of the launcher's, not a folder that a game can't have.
    game = make_game(prefix, Row(THE_GAMES_OWN), build)
    run = run_carrier(prefix, publisher, build, carrier, release_folder(tmp_path, THE_GAMES_OWN))
    assert run.returncode == 0, run.stdout
    assert {name: (game / name.replace("\\", "/")).read_bytes() for name in THE_GAMES_OWN} == release(THE_GAMES_OWN)


@pytest.mark.parametrize("case", ROWS)
def test_a_delete_list_takes_no_file_of_the_launchers_nor_one_that_a_line_reaches_through_a_link(
    prefix, publisher, build, tmp_path, case
):
    # The same names as lines of a delete list. One that reaches a file through a link, or names a module of ours, is
    # left, with a line in the log, and the rest of the list applies; a list that names one of the launcher's files
    # itself is refused whole, as a file list that names one is.
    row = ROWS[case]
    game = make_game(prefix, row, build)
    lines = [name for name in row.release if name != "Game.exe"]
    refused = not row.links and not row.module
    if refused:  # as the launcher's own files lie there
        write(game, dict.fromkeys(lines, THE_LAUNCHERS))
    write(game, {"old.dll": b"the release's before"})
    settings.point_at(publisher, prefix)
    url = releases.publish_release(publisher, "/game", write(tmp_path / "release", release(["Game.exe"]))).url
    files.serve(publisher, "/game/delete-files.nfo2", "\r\n".join([*lines, "old.dll"]).encode())

    patch = prefix.run(build / "tests" / "patch_driver.exe", "patch", FOLDER, url, str(CODE))
    assert patch.returncode == (1 if refused else 0), patch.stdout
    assert (game / "old.dll").exists() == refused
    assert not refused or "delete-files.nfo2 names a file of the launcher's" in patch.stdout
    assert not refused or all((game / name.replace("\\", "/")).read_bytes() == THE_LAUNCHERS for name in lines)
    assert (game / f"{CODE}_QEL_v2").read_bytes() == THE_LAUNCHERS
    assert (game / f"{CODE}.dat").read_bytes() == THE_LAUNCHERS
    outside = prefix.drive_c / "Outside"
    assert all((outside / name).read_bytes() == content for name, content in row.outside.items())
    assert not row.module or (game / row.module).read_bytes() == ours(build)
