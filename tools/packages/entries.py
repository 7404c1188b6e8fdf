"""The files that go into a package."""

import time
from collections.abc import Iterator
from dataclasses import dataclass
from pathlib import Path

from ..names import files_below

_DOS_EPOCH = 315532800  # 1980-01-01, the earliest time that either archive format can hold.


@dataclass(frozen=True)
class Entry:
    """One file of a package. Its name has backslashes between folders and is stored as given."""

    name: str
    content: Path | bytes
    modified: float = _DOS_EPOCH

    @property
    def size(self) -> int:
        """The length of the content in bytes."""
        return len(self.content) if isinstance(self.content, bytes) else self.content.stat().st_size

    def chunks(self, size: int = 1 << 20) -> Iterator[bytes]:
        """The content in pieces of `size` bytes; the last may be shorter."""
        if isinstance(self.content, bytes):
            yield from (self.content[start : start + size] for start in range(0, len(self.content), size))
            return
        with self.content.open("rb") as file:
            yield from iter(lambda: file.read(size), b"")

    def dos_date_time(self) -> tuple[int, int]:
        """The time of the last change, in UTC, as MS-DOS date and time words."""
        year, month, day, hour, minute, second = time.gmtime(max(self.modified, _DOS_EPOCH))[:6]
        return (year - 1980) << 9 | month << 5 | day, hour << 11 | minute << 5 | second // 2


def read_tree(folder: Path, games_folder: bool = True) -> list[Entry]:
    """Every file below `folder`, in name order. Packages hold no folders of their own, so empty ones are left out,
    with a word; names that Windows would get wrong are refused, and in what goes into a game's folder, the launcher's
    own names there. A missing folder holds nothing."""
    if not folder.is_dir():
        return []
    return [Entry(name, path, path.stat().st_mtime) for name, path in files_below(folder, games_folder).items()]
