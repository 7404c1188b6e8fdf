"""Patch locations: releases of a game, packed as a publisher would pack them."""

import shutil
from dataclasses import dataclass, field
from pathlib import Path

from tools.pack_release import Release

from . import files
from .control import command

FIRST_RELEASE_TIME = 1_700_000_000
RELEASE_INTERVAL = 1000  # the launcher doesn't tell apart releases that lie less than 430 seconds apart


@dataclass
class Published:
    url: str
    folder: Path  # what is served; changes to it show at once
    time: int  # of the list and of all its files, in seconds since 1970


@dataclass
class Releases:
    count: int = 0
    games: dict[str, list[Path]] = field(default_factory=dict)  # by location, the newest first


@command
def publish_release(
    publisher, path: str, game: Path, version: int = 400, last: str | None = None, games_folder: bool = True
) -> Published:
    """Serves the folder `game`, as it is now, as the newest release at `path`: with deltas from the earlier releases
    there, and a delete list of what they had and it hasn't. Without `games_folder` it names the launcher's own files
    in a game's folder as readily as the game's, as a careless publisher's tool would."""
    releases = publisher.state(Releases)
    time = FIRST_RELEASE_TIME + RELEASE_INTERVAL * releases.count
    releases.count += 1

    earlier = releases.games.setdefault(path, [])
    folder = publisher.new_folder()
    Release(folder, version).pack(game, earlier, time, last, games_folder)
    earlier.insert(0, shutil.copytree(game, publisher.new_folder() / "game"))
    return Published(files.serve_folder(publisher, path, folder), folder, time)
