"""Names that the player's links bend: each is judged by the file that it ends at, in every carrier that brings names to
the disk, and again by the patch that comes after. Under Wine only the host can make a link, so this is driven from
outside, with the game's code 7 and its folder C:\\Game."""

from dataclasses import dataclass, field
from pathlib import Path

import pytest

from sandbox.publisher import files, manifests, releases, settings
from tools import packages

GAME = 7
THE_LAUNCHERS = b"the launcher's"


@dataclass
class Row:
    """A game's folder with the player's links, and a release whose names are refused. `links` maps a name in the
    game's folder to a folder below drive C, or to "" for drive C itself; `outside` holds files put there first."""

    release: list[str]
    links: dict[str, str]
    outside: dict[str, bytes] = field(default_factory=dict)
    module: str | None = None  # a module of ours that lies in the game's folder, for its uninstall


ROWS = {
    # A link to the folder above the game's, and a name that comes back through it to one of the launcher's files.
    "state file back through the folder above": Row(["Game.exe", "up\\Game\\7_QEL_v2"], {"up": ""}),
    "game information back through the folder above": Row(["Game.exe", "up\\Game\\7.dat"], {"up": ""}),
    "manifest record back through the folder above": Row(["Game.exe", "up\\Game\\rfm-manifest-7"], {"up": ""}),
    "restore flag back through the folder above": Row(["Game.exe", "up\\Game\\7_QEL_RESTORE_FLAG"], {"up": ""}),
    # Two names of one file: one as it is, one back through the folder above.
    "a game file twice, once back through the folder above": Row(["data\\x.pak", "up\\Game\\data\\x.pak"], {"up": ""}),
    # A folder outside that holds a link back into the game's folder.
    "state file through a link outside that leads back": Row(
        ["Game.exe", "mods\\back\\7_QEL_v2"], {"mods": "Outside", "Outside\\back": "Game"}
    ),
    # Two links to one folder outside: two names of one file there.
    "one file outside by two links": Row(
        ["Game.exe", "m1\\x.pak", "m2\\x.pak"], {"m1": "Outside", "m2": "Outside"}, {"x.pak": b"the player's"}
    ),
    # Beside those: out twice, then back by a plain folder; another case on the way back; a new file back inside;
    # and two names of one outside file in two cases.
    "state file out twice and back": Row(["Game.exe", "a\\b\\Game\\7_QEL_v2"], {"a": "Outside", "Outside\\b": ""}),
    "state file back in another case": Row(["Game.exe", "up\\GAME\\7_qel_V2"], {"up": ""}),
    "a new file back through the folder above": Row(["Game.exe", "up\\Game\\new\\x.pak"], {"up": ""}),
    "one file outside by two links and two cases": Row(
        ["Game.exe", "m1\\X.PAK", "m2\\x.pak"], {"m1": "Outside", "m2": "Outside"}, {"x.pak": b"the player's"}
    ),
    # The launcher's other working names in a game's folder, each back through the folder above: its host's log, the
    # library that a 64-bit host loads first, a file where the patch's downloads go, and a state file's staging name.
    "the host's log back through the folder above": Row(["Game.exe", "up\\Game\\QEL.log"], {"up": ""}),
    "the 64-bit library back through the folder above": Row(["Game.exe", "up\\Game\\x64\\QELDll.dll"], {"up": ""}),
    "the downloads' root back through the folder above": Row(["Game.exe", "up\\Game\\Download"], {"up": ""}),
    "a staging name back through the folder above": Row(["Game.exe", "up\\Game\\~1a2b-3.tmp"], {"up": ""}),
    # A game file of a module's name, where the module of ours that the game's uninstall runs lies.
    "a module of ours": Row(["Game.exe", "qeldll.DLL"], {}, module="QELDll.dll"),
    "a module of ours, back through the folder above": Row(
        ["Game.exe", "up\\Game\\QEL.EXE"], {"up": ""}, module="QEL.exe"
    ),
}

CARRIERS = ["list", "manifest", "zip", "cabinet"]


def write(folder: Path, files: dict[str, bytes]) -> Path:
    for name, content in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(content)
    return folder


def ours(build: Path) -> bytes:
    """A module of ours, as its version resource tells: the resource library says the same as the others."""
    return (build / "bin" / "QELResource.dll").read_bytes()


def make_game(prefix, row: Row, build: Path) -> Path:
    """The game's folder, holding the launcher's files that the rows aim at, and the player's links."""
    drive = prefix.drive_c
    game = write(drive / "Game", {f"{GAME}_QEL_v2": THE_LAUNCHERS, f"{GAME}.dat": THE_LAUNCHERS})
    if row.module:
        write(game, {row.module: ours(build)})
    write(drive / "Outside", row.outside)
    for name, target in sorted(row.links.items(), key=lambda link: link[0].count("\\")):
        link = drive / name.replace("\\", "/") if "\\" in name else game / name
        link.parent.mkdir(parents=True, exist_ok=True)
        link.symlink_to(drive / target if target else drive, target_is_directory=True)
    return game


def release_folder(tmp_path: Path, row: Row) -> Path:
    return write(tmp_path / "release", {name.replace("\\", "/"): f"released {name}".encode() for name in row.release})


def run_carrier(prefix, publisher, build, tmp_path, carrier: str, release: Path):
    driver = build / "tests" / "patch_driver.exe"
    if carrier == "list":
        settings.point_at(publisher, prefix)
        url = releases.publish_release(publisher, "/game", release).url
        return prefix.run(driver, "patch", r"C:\Game", url, str(GAME))
    if carrier == "manifest":
        url = manifests.publish_manifest(publisher, "/game", release, "A")
        return prefix.run(build / "tests" / "manifest_driver.exe", r"C:\Game", url, "A")
    package = "game.zip" if carrier == "zip" else "game.cab"
    packages.write_package(packages.read_tree(release), prefix.drive_c / package)
    return prefix.run(driver, "unpack", rf"C:\{package}", r"C:\Game", str(GAME))


def untouched(prefix, game: Path, row: Row, whole_set: bool) -> bool:
    """Whether the launcher's files are as they were, and no file took the bytes of two names. A list and a manifest
    are judged whole before anything is written; a package, as it writes each file, so its first may be written."""
    outside = prefix.drive_c / "Outside"
    written = [path.read_bytes() for folder in (game, outside) for path in folder.rglob("*") if path.is_file()]
    released = [content for content in written if content.startswith(b"released ")]
    return (
        (game / f"{GAME}_QEL_v2").read_bytes() == THE_LAUNCHERS
        and (game / f"{GAME}.dat").read_bytes() == THE_LAUNCHERS
        and not any(
            mark in content for content in released for mark in (b"QEL", b".dat", b"rfm-manifest", b"Download", b".tmp")
        )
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
    release = release_folder(tmp_path, row)

    first = run_carrier(prefix, publisher, build, tmp_path, carrier, release)
    assert first.returncode == 1, first.stdout
    assert untouched(prefix, game, row, carrier in ("list", "manifest"))
    assert not row.module or (game / row.module).read_bytes() == ours(build)

    # The patch after it judges the same names the same way.
    if carrier in ("list", "manifest"):
        again = run_carrier(prefix, publisher, build, tmp_path, carrier, release)
        assert again.returncode == 1, again.stdout
        assert untouched(prefix, game, row, True)


@pytest.mark.parametrize("carrier", CARRIERS)
def test_a_name_through_a_link_into_another_games_folder_is_its_own(prefix, publisher, build, tmp_path, carrier):
    # Such as a shared data folder that the player keeps with another game; its names there aren't this game's.
    other = write(prefix.drive_c / "Other", {f"{GAME}_QEL_v2": b"the other game's"})
    row = Row(["Game.exe", f"shared\\{GAME}_QEL_v2"], {"shared": "Other"})
    game = make_game(prefix, row, build)

    run = run_carrier(prefix, publisher, build, tmp_path, carrier, release_folder(tmp_path, row))
    assert run.returncode == 0, run.stdout
    assert (other / f"{GAME}_QEL_v2").read_bytes() == f"released shared\\{GAME}_QEL_v2".encode()
    assert (game / f"{GAME}_QEL_v2").read_bytes() == THE_LAUNCHERS


@pytest.mark.parametrize("case", ROWS)
def test_a_delete_list_takes_no_file_that_a_line_reaches_through_a_link(prefix, publisher, build, tmp_path, case):
    # The same names as lines of a delete list: each is left, with a line in the log, and the rest of the list applies.
    row = ROWS[case]
    game = make_game(prefix, row, build)
    write(game, {"old.dll": b"the release's before"})
    settings.point_at(publisher, prefix)
    url = releases.publish_release(publisher, "/game", write(tmp_path / "release", {"Game.exe": b"released"})).url
    lines = [name for name in row.release if name != "Game.exe"] + ["old.dll"]
    files.serve(publisher, "/game/delete-files.nfo2", "\r\n".join(lines).encode())

    patch = prefix.run(build / "tests" / "patch_driver.exe", "patch", r"C:\Game", url, str(GAME))
    assert patch.returncode == 0, patch.stdout
    assert not (game / "old.dll").exists()
    assert (game / f"{GAME}_QEL_v2").read_bytes() == THE_LAUNCHERS
    assert (game / f"{GAME}.dat").read_bytes() == THE_LAUNCHERS
    outside = prefix.drive_c / "Outside"
    assert all((outside / name).read_bytes() == content for name, content in row.outside.items())
    assert not row.module or (game / row.module).read_bytes() == ours(build)
