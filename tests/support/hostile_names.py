"""Names that a release may hold, which a careless publisher's tool or the player's links bend towards the launcher's
own files in a game's folder, or towards one file for two names. Each row is refused by every carrier that brings
names to the disk, and by every run after it. The rows are written for the sample game's code, in the folder
C:\\Game, so that a test of a carrier and a test of the launcher's runs use the same names."""

import os
from dataclasses import dataclass, field
from pathlib import Path

from sandbox import sample_game

CODE = sample_game.GAME_CODE
FOLDER = r"C:\Game"
RELEASED = b"released "  # how every file of a row's release begins


@dataclass
class Row:
    """A game's folder with the player's links, and a release whose names are refused. `links` maps a name in the
    game's folder to a folder below drive C, or to "" for drive C itself; `outside` holds files put there first."""

    release: list[str]
    links: dict[str, str] = field(default_factory=dict)
    outside: dict[str, bytes] = field(default_factory=dict)
    module: str | None = None  # a module of ours that lies in the game's folder, for its uninstall


ROWS = {
    # A link to the folder above the game's, and a name that comes back through it to one of the launcher's files.
    "state file back through the folder above": Row(["Game.exe", f"up\\Game\\{CODE}_QEL_v2"], {"up": ""}),
    "game information back through the folder above": Row(["Game.exe", f"up\\Game\\{CODE}.dat"], {"up": ""}),
    "manifest record back through the folder above": Row(["Game.exe", f"up\\Game\\rfm-manifest-{CODE}"], {"up": ""}),
    "restore flag back through the folder above": Row(["Game.exe", f"up\\Game\\{CODE}_QEL_RESTORE_FLAG"], {"up": ""}),
    # Two names of one file: one as it is, one back through the folder above.
    "a game file twice, once back through the folder above": Row(["data\\x.pak", "up\\Game\\data\\x.pak"], {"up": ""}),
    # A folder outside that holds a link back into the game's folder.
    "state file through a link outside that leads back": Row(
        ["Game.exe", f"mods\\back\\{CODE}_QEL_v2"], {"mods": "Outside", "Outside\\back": "Game"}
    ),
    # Two links to one folder outside: two names of one file there.
    "one file outside by two links": Row(
        ["Game.exe", "m1\\x.pak", "m2\\x.pak"], {"m1": "Outside", "m2": "Outside"}, {"x.pak": b"the player's"}
    ),
    # Beside those: out twice, then back by a plain folder; another case on the way back; a new file back inside;
    # and two names of one outside file in two cases.
    "state file out twice and back": Row(
        ["Game.exe", f"a\\b\\Game\\{CODE}_QEL_v2"], {"a": "Outside", "Outside\\b": ""}
    ),
    "state file back in another case": Row(["Game.exe", f"up\\GAME\\{CODE}_qel_V2"], {"up": ""}),
    "a new file back through the folder above": Row(["Game.exe", "up\\Game\\new\\x.pak"], {"up": ""}),
    "one file outside by two links and two cases": Row(
        ["Game.exe", "m1\\X.PAK", "m2\\x.pak"], {"m1": "Outside", "m2": "Outside"}, {"x.pak": b"the player's"}
    ),
    # The launcher's other working names in a game's folder, as a release names them itself: its host's log, the
    # library that a 64-bit host loads first, a file where the patch's downloads go, and a state file's staging name;
    # the first two also in other cases.
    "the host's log": Row(["Game.exe", "QEL.log"]),
    "the host's log in another case": Row(["Game.exe", "qel.LOG"]),
    "the 64-bit library": Row(["Game.exe", "x64\\QELDll.dll"]),
    "the 64-bit library in another case": Row(["Game.exe", "X64\\qeldll.DLL"]),
    "a file where the downloads go": Row(["Game.exe", "Download"]),
    "a staging name": Row(["Game.exe", "~1a2b-3.tmp"]),
    # The same, each back through the folder above.
    "the host's log back through the folder above": Row(["Game.exe", "up\\Game\\QEL.log"], {"up": ""}),
    "the 64-bit library back through the folder above": Row(["Game.exe", "up\\Game\\x64\\QELDll.dll"], {"up": ""}),
    "the downloads' root back through the folder above": Row(["Game.exe", "up\\Game\\Download"], {"up": ""}),
    "a staging name back through the folder above": Row(["Game.exe", "up\\Game\\~1a2b-3.tmp"], {"up": ""}),
    # A game file of a module's name, where the module of ours that the game's uninstall runs lies.
    "a module of ours": Row(["Game.exe", "qeldll.DLL"], module="QELDll.dll"),
    "a module of ours, back through the folder above": Row(
        ["Game.exe", "up\\Game\\QEL.EXE"], {"up": ""}, module="QEL.exe"
    ),
}

# Names beside the launcher's, which are the game's own: a release that holds them is applied. A log or a staging name
# below a folder of the game's, files below a folder Download or x64, and names of a staging name's look but not its form.
THE_GAMES_OWN = [
    "Game.exe",
    "data\\QEL.log",
    "data\\~1a2b-3.tmp",
    "Download\\readme.txt",
    "x64\\readme.txt",
    "~1a2b.tmp",
    "~save-1.tmp",
]


def write(folder: Path, files: dict[str, bytes]) -> Path:
    """Writes `files`, by their names with backslashes, below `folder`."""
    for name, content in files.items():
        path = folder.joinpath(*name.split("\\"))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
    return folder


def release(names: list[str]) -> dict[str, bytes]:
    """A release of these names, each file's bytes telling its name."""
    return {name: RELEASED + name.encode() for name in names}


def make_links(drive_c: Path, game: Path, row: Row) -> None:
    """Puts the row's files outside, and the player's links: those of a name with a backslash lie below drive C."""
    write(drive_c / "Outside", row.outside)
    for name, target in sorted(row.links.items(), key=lambda link: link[0].count("\\")):
        link = drive_c.joinpath(*name.split("\\")) if "\\" in name else game / name
        link.parent.mkdir(parents=True, exist_ok=True)
        link.symlink_to(drive_c / target if target else drive_c, target_is_directory=True)


def files_below(folder: Path, leave_out: tuple[Path, ...] = ()) -> dict[Path, bytes]:
    """The files below `folder` by their paths, with their bytes; links aren't followed, and the files and folders of
    `leave_out` are skipped."""
    found = {}
    for root, folders, names in os.walk(folder):
        folders[:] = [name for name in folders if Path(root, name) not in leave_out]
        paths = (Path(root, name) for name in names)
        found |= {path: path.read_bytes() for path in paths if path not in leave_out and path.is_file()}
    return found


def holding_released(files: dict[Path, bytes]) -> list[Path]:
    """Those of `files` that hold a release's bytes."""
    return [path for path, content in files.items() if content.startswith(RELEASED)]
