"""Writes MSZIP cabinets and sets of them.

Each file gets a folder (a compressed stream) of its own, so that only one file ever continues into the next cabinet.
"""

import shutil
import struct
import tempfile
import zlib
from collections.abc import Iterable, Iterator
from dataclasses import dataclass
from pathlib import Path

from ..names import windows_key
from .entries import Entry

_BLOCK_SIZE = 32768
_CABINET_HEADER, _FOLDER_RECORD, _FILE_RECORD, _BLOCK_HEADER = 36, 8, 16, 8  # without names and links
_FORMAT_MINOR, _FORMAT_MAJOR = 3, 1
_MSZIP = 1
_HAS_PREVIOUS, _HAS_NEXT = 1, 2
_ARCHIVE_AND_UTF8_NAME = 0x20 | 0x80
_MAX_NAME = 255
_MAX_FILES = 0xFFFC
_MAX_FILE_SIZE = 0xFFFF * _BLOCK_SIZE
_MAX_PART_SIZE = 0x7FFFFFFF
_MIN_PART_SIZE = 2 * _BLOCK_SIZE  # The second half of a split block must fit into the next cabinet.
_LONGEST_HEADER = _CABINET_HEADER + 2 * (_MAX_NAME + 2)
_SMALLEST_PIECE = _BLOCK_HEADER + 1

# A continued file's folder number, by whether it comes from the previous cabinet and goes on into the next.
_CONTINUED = {(True, False): 0xFFFD, (False, True): 0xFFFE, (True, True): 0xFFFF}


def _checksum(data: bytes, seed: int = 0) -> int:
    """The exclusive-or of all 32-bit words; bytes left over count in the opposite byte order."""
    words = len(data) // 4
    tail = int.from_bytes(data[4 * words :], "big")
    value = int.from_bytes(data[: 4 * words], "little")
    while words > 1:
        words = (words + 1) // 2
        value = value >> 32 * words ^ value & (1 << 32 * words) - 1
    return seed ^ value ^ tail


def _blocks(entry: Entry, level: int) -> Iterator[tuple[bytes, int]]:
    """The entry's compressed blocks, each with its size when unpacked."""
    for chunk in entry.chunks(_BLOCK_SIZE):
        yield b"CK" + zlib.compress(chunk, level, wbits=-zlib.MAX_WBITS), len(chunk)


@dataclass
class _Member:
    """A file, or the share of it that lies in one cabinet."""

    entry: Entry
    data_offset: int
    from_previous: bool
    into_next: bool = False
    block_count: int = 0

    def file_record(self, folder: int) -> bytes:
        folder = _CONTINUED.get((self.from_previous, self.into_next), folder)
        fields = struct.pack("<2I4H", self.entry.size, 0, folder, *self.entry.dos_date_time(), _ARCHIVE_AND_UTF8_NAME)
        return fields + self.entry.name.encode() + b"\0"


def _records_size(entry: Entry) -> int:
    return _FOLDER_RECORD + _FILE_RECORD + len(entry.name.encode()) + 1


class _CabinetSet:
    """Fills one cabinet after the other: name.cab, name.c01, name.c02 and so on."""

    def __init__(self, first: Path, part_size: int):
        self.paths = [first]
        self._part_size = part_size
        self._begin_cabinet()

    def add(self, entry: Entry, level: int) -> None:
        if self._room < _records_size(entry) + _SMALLEST_PIECE or len(self._members) == _MAX_FILES:
            self._next_cabinet()
        self._add_member(entry, from_previous=False)

        for block, unpacked_size in _blocks(entry, level):
            # A file can only go on in the middle of a block, so room for the start of one is always kept.
            if self._room < _BLOCK_HEADER + len(block) + _SMALLEST_PIECE:
                cut = min(self._room - _BLOCK_HEADER, len(block) - 1)
                self._add_block(block[:cut], 0)
                self._members[-1].into_next = True
                self._next_cabinet()
                self._add_member(entry, from_previous=True)
                block = block[cut:]
            self._add_block(block, unpacked_size)

    def write_cabinet(self, following: Path | None = None) -> None:
        """Writes out the cabinet being filled."""
        previous = self.paths[-2] if len(self.paths) > 1 else None
        links = b"".join(path.name.encode() + b"\0\0" for path in (previous, following) if path)
        files = b"".join(member.file_record(folder) for folder, member in enumerate(self._members))
        count = len(self._members)
        files_offset = _CABINET_HEADER + len(links) + _FOLDER_RECORD * count
        data_offset = files_offset + len(files)

        flags = (_HAS_PREVIOUS if previous else 0) | (_HAS_NEXT if following else 0)
        set_id = zlib.crc32(self.paths[0].name.encode()) & 0xFFFF
        with self._data, self.paths[-1].open("wb") as file:
            file.write(struct.pack("<4s5I", b"MSCF", 0, data_offset + self._data.tell(), 0, files_offset, 0))
            set_fields = count, count, flags, set_id, len(self.paths) - 1
            file.write(struct.pack("<2B5H", _FORMAT_MINOR, _FORMAT_MAJOR, *set_fields) + links)
            for member in self._members:
                file.write(struct.pack("<I2H", data_offset + member.data_offset, member.block_count, _MSZIP))
            file.write(files)
            self._data.seek(0)
            shutil.copyfileobj(self._data, file)

    def _begin_cabinet(self) -> None:
        self._members: list[_Member] = []
        self._data = tempfile.TemporaryFile()
        self._room = self._part_size - _LONGEST_HEADER

    def _next_cabinet(self) -> None:
        following = self.paths[0].with_suffix(f".c{len(self.paths):02}")
        self.write_cabinet(following)
        self.paths.append(following)
        self._begin_cabinet()

    def _add_member(self, entry: Entry, from_previous: bool) -> None:
        self._members.append(_Member(entry, self._data.tell(), from_previous))
        self._room -= _records_size(entry)

    def _add_block(self, block: bytes, unpacked_size: int) -> None:
        sizes = struct.pack("<2H", len(block), unpacked_size)
        self._data.write(struct.pack("<I", _checksum(sizes, _checksum(block))) + sizes + block)
        self._members[-1].block_count += 1
        self._room -= _BLOCK_HEADER + len(block)


def write_cabinets(entries: Iterable[Entry], first: Path, part_size: int | None = None, level: int = 6) -> list[Path]:
    """Writes the cabinet `first`, and as many more as it takes to keep each within `part_size` bytes."""
    entries = list(entries)
    if not entries:
        raise ValueError("a cabinet needs at least one file")
    if part_size is not None and not _MIN_PART_SIZE <= part_size <= _MAX_PART_SIZE:
        raise ValueError(f"a cabinet takes from {_MIN_PART_SIZE} to {_MAX_PART_SIZE} bytes")
    for entry in entries:
        if len(entry.name.encode()) > _MAX_NAME or entry.size > _MAX_FILE_SIZE:
            raise ValueError(f"{entry.name}: the name or the file is too long for a cabinet")
        if windows_key(entry.name) == windows_key(first.with_suffix(".inf").name):
            raise ValueError(f"{entry.name}: the launcher skips a file that is named after its cabinet")

    cabinets = _CabinetSet(first, part_size or _MAX_PART_SIZE)
    for entry in entries:
        cabinets.add(entry, level)
    cabinets.write_cabinet()
    return cabinets.paths
