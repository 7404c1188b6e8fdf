"""Object-manifest releases, packed as a publisher would pack them."""

import shutil
from dataclasses import dataclass, field
from pathlib import Path

from tools.pack_manifest import ObjectStore

from . import files
from .control import command


@dataclass
class Location:
    folder: Path
    games: dict[str, Path] = field(default_factory=dict)  # by release


class Locations(dict[str, Location]):
    """By path."""


@command
def publish_manifest(publisher, path: str, game: Path, name: str, games_folder: bool = True) -> str:
    """Adds the folder `game`, as it is now, to the location `path` as the release `name`, with deltas from the earlier
    releases there. Gives the address for a game's "setup_file_url"; `name` is its "manifest_name". Without
    `games_folder` it names the launcher's own files in a game's folder too, as `publish_release` does."""
    location = publisher.state(Locations).setdefault(path, Location(publisher.new_folder()))
    ObjectStore(location.folder, level=1).pack(game, name, location.games, games_folder)
    location.games[name] = shutil.copytree(game, publisher.new_folder() / "game")
    return files.serve_folder(publisher, path, location.folder)
