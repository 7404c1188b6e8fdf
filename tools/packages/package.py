"""A package is the parts of one zip archive or of one set of cabinets, and the list that names them."""

import zlib
from collections.abc import Iterable, Sequence
from dataclasses import dataclass
from pathlib import Path

from .cabinet import write_cabinets
from .entries import Entry
from .zip_archive import write_zip


def _signed_checksum(part: Path) -> int:
    """Adler-32 started from 0, as the signed number that lists hold."""
    checksum = 0
    for chunk in Entry(part.name, part).chunks():
        checksum = zlib.adler32(chunk, checksum)
    return checksum - (1 << 32) if checksum >> 31 else checksum


@dataclass(frozen=True)
class Package:
    """The part files in order, and the size of what they hold."""

    parts: Sequence[Path] = ()
    unpacked_size: int = 0

    def listing(self) -> bytes:
        """The ".nfo" list. The parts' names must be ASCII: the launcher reads it in the player's code page."""
        lines = [f"NFO300,{self.unpacked_size};"]
        lines += [f'"{part.name}","{_signed_checksum(part)}","{part.stat().st_size}"' for part in self.parts]
        return "".join(line + "\r\n" for line in lines).encode("ascii")


def write_package(
    entries: Iterable[Entry], output: Path, part_size: int | None = None, zip64: bool = False, level: int = 6
) -> Package:
    """Writes `output`, a ".zip" or a ".cab", its further parts, and their list under the extension ".nfo"."""
    entries = list(entries)
    output.parent.mkdir(parents=True, exist_ok=True)
    match output.suffix.lower():
        case ".zip":
            parts = write_zip(entries, output, part_size, zip64, level)
        case ".cab":
            parts = write_cabinets(entries, output, part_size, level)
        case _:
            raise ValueError(f"{output.name}: a package is a .zip or a .cab")

    package = Package(parts, sum(entry.size for entry in entries))
    output.with_suffix(".nfo").write_bytes(package.listing())
    return package
