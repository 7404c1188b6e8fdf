"""Writes zip archives in the narrow dialect that the launcher reads.

Every entry is deflated, the version fields are fixed, there is no comment, and the only extra field is a full Zip64
block. A split archive has no spanning signature, and only entry data ever runs from one part into the next.
"""

import struct
import tempfile
import zlib
from collections.abc import Iterable
from pathlib import Path
from typing import BinaryIO

from .entries import Entry

_MADE_BY = 10
_NEEDED = 45
_UTF8_NAME = 0x800
_DEFLATE = 8
_MAX_16 = 0xFFFF
_MAX_32 = 0xFFFFFFFF
_MAX_NAME = 255
_MIN_PART_SIZE = 512  # Room for the longest record.
_CHUNK = 1 << 20

# Record sizes without names or extra fields. The Zip64 end record counts its size from after the size field itself.
_LOCAL_HEADER, _ZIP64_END, _ZIP64_LOCATOR, _END = 30, 56, 20, 22
_ZIP64_END_COUNTED = _ZIP64_END - 12
# The Zip64 extra block: its tag, the size of the fields after its own 4 bytes, and its whole size.
_ZIP64_TAG, _ZIP64_FIELDS = 1, 28
_ZIP64_EXTRA = 4 + _ZIP64_FIELDS


class _Parts:
    """The part files being written: name.z01, name.z02 and so on, the last of them renamed to name.zip."""

    def __init__(self, archive: Path, part_size: int | None):
        self._archive = archive
        self._part_size = part_size or 1 << 63
        self._paths: list[Path] = []
        self._file = self._open_next()

    @property
    def disk(self) -> int:
        return len(self._paths) - 1

    def place(self, size: int) -> tuple[int, int]:
        """Makes room for `size` bytes that must stay together; gives their disk and offset."""
        if self._file.tell() + size > self._part_size:
            self._file.close()
            self._file = self._open_next()
        return self.disk, self._file.tell()

    def write(self, data: bytes) -> None:
        while data:
            room = self._part_size - self.place(1)[1]
            self._file.write(data[:room])
            data = data[room:]

    def finish(self) -> list[Path]:
        self._file.close()
        return [*self._paths[:-1], self._paths[-1].replace(self._archive)]

    def _open_next(self) -> BinaryIO:
        self._paths.append(self._archive.with_suffix(f".z{len(self._paths) + 1:02}"))
        return self._paths[-1].open("wb")


def _deflate(entry: Entry, packed: BinaryIO, level: int) -> int:
    """Compresses the entry into `packed` and gives its CRC-32."""
    compressor = zlib.compressobj(level, wbits=-zlib.MAX_WBITS)
    crc = 0
    for chunk in entry.chunks():
        crc = zlib.crc32(chunk, crc)
        packed.write(compressor.compress(chunk))
    packed.write(compressor.flush())
    return crc


def _write_entry(parts: _Parts, entry: Entry, zip64: bool, level: int) -> bytes:
    """Writes the entry's local header and data, and gives its record for the central directory."""
    name = entry.name.replace("\\", "/").encode()
    if len(name) > _MAX_NAME:
        raise ValueError(f"{entry.name}: a name may take {_MAX_NAME} bytes at most")

    with tempfile.SpooledTemporaryFile(16 * _CHUNK) as packed:
        crc = _deflate(entry, packed, level)
        size, packed_size = entry.size, packed.tell()
        disk, offset = parts.place(_LOCAL_HEADER + len(name) + _ZIP64_EXTRA)

        wide = zip64 or max(size, packed_size, offset) >= _MAX_32
        extra = struct.pack("<HHQQQI", _ZIP64_TAG, _ZIP64_FIELDS, size, packed_size, offset, disk) if wide else b""
        date, time = entry.dos_date_time()
        sizes = (_MAX_32, _MAX_32) if wide else (packed_size, size)
        shared = struct.pack("<5H3I2H", _NEEDED, _UTF8_NAME, _DEFLATE, time, date, crc, *sizes, len(name), len(extra))

        parts.write(b"PK\3\4" + shared + name + extra)
        packed.seek(0)
        while chunk := packed.read(_CHUNK):
            parts.write(chunk)

    location = struct.pack("<3H2I", 0, disk, 0, 0, _MAX_32 if wide else offset)
    return b"PK\1\2" + struct.pack("<H", _MADE_BY) + shared + location + name + extra


def _write_directory(parts: _Parts, records: list[bytes], zip64: bool) -> None:
    places = []
    for record in records:
        places.append(parts.place(len(record)))
        parts.write(record)

    disk, end_offset = parts.place(_ZIP64_END + _ZIP64_LOCATOR + _END)
    start_disk, offset = places[0]
    counts = sum(record_disk == disk for record_disk, _ in places), len(records)
    size = sum(map(len, records))

    if zip64 or len(records) >= _MAX_16 or max(size, offset) >= _MAX_32:
        fields = _ZIP64_END_COUNTED, _MADE_BY, _NEEDED, disk, start_disk, *counts, size, offset
        parts.write(b"PK\6\6" + struct.pack("<Q2H2I4Q", *fields))
        parts.write(b"PK\6\7" + struct.pack("<IQI", disk, end_offset, disk + 1))
        counts, size, offset = (_MAX_16, _MAX_16), _MAX_32, _MAX_32
    parts.write(b"PK\5\6" + struct.pack("<4H2IH", disk, start_disk, *counts, size, offset, 0))


def write_zip(
    entries: Iterable[Entry], archive: Path, part_size: int | None = None, zip64: bool = False, level: int = 6
) -> list[Path]:
    """Writes `archive`, split into parts of at most `part_size` bytes, and gives the parts in order.

    Zip64 records are used where they are needed, and everywhere when `zip64` is set.
    """
    entries = list(entries)
    if not entries:
        raise ValueError("an archive needs at least one file")
    if part_size is not None and part_size < _MIN_PART_SIZE:
        raise ValueError(f"a part needs at least {_MIN_PART_SIZE} bytes")

    parts = _Parts(archive, part_size)
    _write_directory(parts, [_write_entry(parts, entry, zip64, level) for entry in entries], zip64)
    return parts.finish()
