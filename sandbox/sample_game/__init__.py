"""The sample game: the files of a release, and what the game notes when it runs.

The program reads "game.json" beside it, and appends a line of JSON to its journal for each event:

    {"event": "start", "version": ..., "program": ..., "command_line": ..., "folder": ..., "process_id": ...}
    {"event": "arguments", "arguments": ..., "process_id": ...}

The journal lies outside the game's folder, so that playing changes nothing that was installed.
"""

import json
import shutil
from pathlib import Path

from ..machine import Prefix

# High enough in its low 16 bits to be a local port, and small enough to be reported.
GAME_CODE = 0x20000 + 18_001

EXECUTABLE = "SampleGame.exe"
WINDOW_CLASS = "SampleGame"
JOURNAL = r"C:\SampleGameJournal.jsonl"


def write_files(folder: Path, build: Path, version: str = "1.0", *, stay: bool = True, wait_as: int | None = None):
    """Puts the game of the build in `build` into `folder`.

    It shows its window until that is closed; without `stay` it ends once it has noted its start. With a game code in
    `wait_as` it takes the arguments of later launches of that game.
    """
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(build / "sandbox" / EXECUTABLE, folder / EXECUTABLE)
    (folder / "game.json").write_text(json.dumps({"version": version, "stay": stay, "wait_as": wait_as}))


def journal(prefix: Prefix) -> list[dict]:
    """The events so far, of all instances."""
    path = prefix.host_path(JOURNAL)
    whole_lines = path.read_bytes().split(b"\n")[:-1] if path.exists() else []
    return [json.loads(line) for line in whole_lines]
