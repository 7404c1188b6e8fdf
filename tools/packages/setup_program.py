"""Turns the setup host into a game's setup program.

The host gets the setup block, the launcher's files and their list as resources. Behind its image follow the list of
the package's parts and the first part; later parts are files beside it that differ from it only in extension.
"""

import enum
import shutil
import struct
from collections.abc import Sequence
from dataclasses import dataclass
from pathlib import Path

from .entries import Entry
from .executable import add_data_resources
from .package import Package

_BLOCK_RESOURCE = 999
_LIST_RESOURCE = 1000
_VERIFY_CHECKSUMS = 1
_BLOCK = struct.Struct("<32xI256x4I32xI")  # include/qel/setup_block.h

# Windows won't start a larger program.
_MAX_PROGRAM_SIZE = 0xFFFFFFFF


class SetupKind(enum.IntEnum):
    """The flags of the setup block."""

    GAME = 0
    MANUAL_PATCH = 0x2
    WEB_INSTALL = 0x4
    SEPARATE_PARTS = 0x8
    ENGINE = 0x10


@dataclass(frozen=True)
class LauncherFile:
    """One of the launcher's own files: the host runs it from a temporary folder, and the install copies it."""

    entry: Entry
    destination: str = ""  # By default the launcher's shared folder, under the file's own name.
    firewall_name: str = ""

    def list_line(self, resource: int) -> str:
        """The file's line in the launcher's resource list."""
        destination = self.destination or f"$ZrShared$\\QEL\\{self.entry.name}"
        registration = f"1\t{self.firewall_name}" if self.firewall_name else "0"
        return f"{resource}\t{self.entry.name}\t{destination}\t{registration}\r\n"


def _launcher_resources(files: Sequence[LauncherFile]) -> dict[int, bytes]:
    numbered = dict(enumerate(files, _LIST_RESOURCE + 1))
    resource_list = "".join(file.list_line(number) for number, file in numbered.items()).encode("ascii")
    resources = {number: b"".join(file.entry.chunks()) for number, file in numbered.items()}
    return resources | {_LIST_RESOURCE: resource_list} if files else {}


def write_setup_program(
    host: Path,
    output: Path,
    game_code: int,
    launcher_files: Sequence[LauncherFile],
    package: Package = Package(),
    kind: SetupKind = SetupKind.GAME,
    engine_description: bytes = b"",
) -> list[Path]:
    """Writes the setup program `output` and copies of the parts that go beside it; gives all the files written."""
    parts = package.parts

    listing = engine_description if kind == SetupKind.ENGINE else package.listing()
    embedded = [] if kind == SetupKind.SEPARATE_PARTS else parts[:1]
    program, resources = host.read_bytes(), _launcher_resources(launcher_files)

    def image(list_offset: int) -> bytes:
        first_part_offset = list_offset + len(listing) if embedded else 0
        block = _BLOCK.pack(_VERIFY_CHECKSUMS, list_offset, len(listing), first_part_offset, game_code, kind)
        return add_data_resources(program, resources | {_BLOCK_RESOURCE: block})

    # The block says where the image ends, and the image's size doesn't depend on what the block says.
    head = image(len(image(0))) + listing
    if len(head) + sum(part.stat().st_size for part in embedded) > _MAX_PROGRAM_SIZE:
        raise ValueError("the setup program would be too large to start: split the package into parts")

    with output.open("wb") as file:
        file.write(head)
        for part in embedded:
            with part.open("rb") as source:
                shutil.copyfileobj(source, file)
    return [output, *(shutil.copyfile(part, output.with_suffix(part.suffix)) for part in parts[len(embedded) :])]
