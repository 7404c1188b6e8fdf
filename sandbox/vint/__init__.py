"""The stand-in for the companion app, "ZorunVint.exe".

It follows "script.json" beside it, whose members are all optional:

    accept    whether it accepts a launcher's announcement (true)
    run       its reply to a run request: ALONE, TAKEN_OVER or ATTACHED (the last)
    answers   the ids that it sends back at once when a question has them, such as YES; other questions stay open
    reply     the text that it leaves for the launcher, which is a folder to install into
    hold_come_forward  how many milliseconds it takes to answer a request to come forward (0)

To "journal.jsonl" beside it, it appends a line of JSON for each thing that happens. By their "kind":

    start         command_line, process_id
    announcement  game_code, text
    run_request   game_code, mode
    event         game_code, text
    keep_alive    game_code, step
    come_forward  game_code
    token         text
"""

import json
import shutil
from pathlib import Path

from ..machine import Prefix, wait_until

EXECUTABLE = "ZorunVint.exe"
FOLDER = r"C:\Program Files (x86)\Zorun\ZorunVint"  # where the launcher looks when the registry names no other place

ALONE, TAKEN_OVER, ATTACHED = 1, 2, 3
IS_CONNECTED, PAUSE, RESUME, CANCEL = 1, 11, 12, 13
YES, NO = ["yesOrOkEventId", "ignoreEventId"], ["noOrCancelEventId", "cancelEventId"]

COMMAND_MESSAGE = 8024


class Companion:
    """A copy of the stand-in in a prefix. In any folder but the usual one it is an impostor."""

    def __init__(self, prefix: Prefix, build: Path, folder: str = FOLDER, **script):
        self.prefix = prefix
        self.folder = prefix.host_path(folder)
        self.program = rf"{folder}\{EXECUTABLE}"
        self.folder.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(build / "sandbox" / EXECUTABLE, self.folder / EXECUTABLE)
        (self.folder / "script.json").write_text(json.dumps(script))

    def start(self) -> "Companion":
        """Returns once launchers can find it. It ends with the prefix."""
        self.prefix.start(self.program)
        self.wait_for("start")
        return self

    def journal(self, kind: str) -> list[dict]:
        path = self.folder / "journal.jsonl"
        whole_lines = path.read_bytes().split(b"\n")[:-1] if path.exists() else []
        return [entry for entry in map(json.loads, whole_lines) if entry["kind"] == kind]

    def wait_for(self, kind: str) -> dict:
        """The first entry of that kind."""
        return wait_until(lambda: self.journal(kind), f"the companion's {kind}")[0]

    def events(self, event_type: int) -> list[dict]:
        """The data of each event of that type so far."""
        events = (json.loads(entry["text"]) for entry in self.journal("event"))
        return [event["data"] for event in events if event["type"] == event_type]

    def send(self, game_code: int, command: int, data: int = 0) -> int:
        """Sends a command to the launcher of a game, and gives the low byte of its reply: 255 without a launcher."""
        return self.prefix.run(self.program, "send", *map(str, (game_code, COMMAND_MESSAGE, command, data))).returncode
