#!/usr/bin/python3
"""Turns a game's folder into a release that the launcher can patch from: the file list, a compressed copy of each
file, deltas from earlier versions, and the list of the files to delete. Serve the output with a web server that sends
Last-Modified and Content-Length with every file, also in answer to HEAD.

The launcher notices a new release only if its list is at least 430 seconds younger than the one before.
"""

import argparse
import dataclasses
import gzip
import os
import shutil
import sys
import zlib
from collections.abc import Sequence
from pathlib import Path

if not __package__:
    sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from tools.delta import apply_delta, make_delta
from tools.names import PackError, files_below, windows_key

LIST_NAME = "files.nfo2"
DELETE_LIST_NAME = "delete-files.nfo2"
VERSIONS = (200, 300, 400)

_BLOCK = 1 << 20
_LONGEST_NAME = 255
_DELTAS_IN_VERSION_200 = 2
_LARGEST_DELTA_SHARE = 0.9  # of the packed whole file: a larger delta saves too little to be worth offering
_DELTA_LEVEL = 9  # deltas are small, so the best compression costs little
_UNIX_EPOCH_AS_FILETIME = 116_444_736_000_000_000
_TICKS_PER_SECOND = 10_000_000
_SAME_TIME_SECONDS = 2


@dataclasses.dataclass
class Content:
    """A file's size and its Adler-32, which lists start at 0."""

    size: int
    checksum: int

    @classmethod
    def of(cls, path: Path) -> "Content":
        checksum = 0
        with open(path, "rb") as file:
            while block := file.read(_BLOCK):
                checksum = zlib.adler32(block, checksum)
        return cls(path.stat().st_size, checksum)


@dataclasses.dataclass
class Entry:
    """One line of a file list."""

    name: str  # with backslashes
    content: Content
    time: float  # Unix time
    packed: Content = dataclasses.field(default_factory=lambda: Content(0, 0))
    deltas: list[tuple[int, Content]] = dataclasses.field(default_factory=list)  # by the old file's checksum

    def whole_name(self, version: int) -> str:
        return f"{self.name}.{self.content.checksum:08x}.zrgz" if version == 400 else f"{self.name}.gz"

    def delta_name(self, version: int, number: int, base: int) -> str:
        if version == 400:
            return f"{self.name}.{number}.{base:08x}.{self.content.checksum:08x}.delta"
        return f"{self.name}.delta{number}"

    def line(self, version: int) -> str:
        ticks = _UNIX_EPOCH_AS_FILETIME + round(self.time * _TICKS_PER_SECOND)
        time = [_signed(ticks >> 32), _signed(ticks & 0xFFFFFFFF)]
        sizes = [_signed(self.content.checksum), self.content.size, self.packed.size]
        if version == 400:
            deltas = [x for base, delta in self.deltas for x in (_signed(base), delta.size, _signed(delta.checksum))]
            fields = [self.name, *sizes, _signed(self.packed.checksum), *time, len(self.deltas), *deltas]
        else:
            deltas = [x for base, delta in self.deltas for x in (_signed(base), delta.size)]
            deltas = [len(self.deltas), *deltas] if version == 300 else [*deltas, 0, 0, 0, 0][:4]
            fields = [self.name, self.whole_name(version), *sizes, *time, *deltas]
        return ",".join(f'"{field}"' for field in [*fields, 0])


@dataclasses.dataclass
class Release:
    """Writes a release into `folder`."""

    folder: Path
    version: int = 400
    encoding: str = "cp949"  # the players' ANSI code page, which lists and addresses are in
    ansi_names: bool = False  # name the files in it too, for a server that takes an address's bytes as they come
    level: int = 6

    def pack(
        self,
        game: Path,
        previous: Sequence[Path] = (),
        time: float | None = None,
        last: str | None = None,
        games_folder: bool = True,
    ) -> list[Entry]:
        """Packs `game`, with deltas from the folders of `previous` (newest first).

        `time` dates the list and all its files; without it the files keep their own times. `last` names the file to
        list last, which a failed patch leaves as it was. Without `games_folder`, the launcher's own names in a game's
        folder are packed too, as a publisher's tool that knows nothing of them would pack them.
        """
        files = list_files(game, games_folder)
        if last is not None and last not in files:
            raise PackError(f"{last}: no such file in {game}")

        olds = [
            {windows_key(name): (name, path) for name, path in list_files(folder, games_folder).items()}
            for folder in previous
        ]
        entries = []
        for name in sorted(files, key=lambda name: (name == last, name)):
            key = windows_key(name)
            bases = [old[key][1] for old in olds if key in old]
            entries.append(self._pack_file(name, files[name], bases, time))

        self._write_delete_list({name for old in olds for name, _ in old.values()}, entries)
        self.write_list(entries, time)
        return entries

    def write_list(self, entries: Sequence[Entry], time: float | None = None) -> None:
        """Replaces the list in one step: it is what makes a release live."""
        lines = [f"NFO{self.version}", *(entry.line(self.version) for entry in entries)]
        draft = self._place(LIST_NAME + ".tmp")
        draft.write_bytes("".join(line + "\r\n" for line in lines).encode(self.encoding))
        if time is not None:
            os.utime(draft, (time, time))
        draft.replace(self.folder / LIST_NAME)

    def _pack_file(self, name: str, path: Path, bases: Sequence[Path], time: float | None) -> Entry:
        entry = Entry(name, Content.of(path), path.stat().st_mtime if time is None else time)
        whole = self._place(entry.whole_name(self.version))
        with open(path, "rb") as source, open(whole, "wb") as file:
            with gzip.GzipFile("", "wb", self.level, file, mtime=0) as packed:
                shutil.copyfileobj(source, packed, _BLOCK)
        entry.packed = Content.of(whole)

        for base in bases:
            old = Content.of(base)
            if old == entry.content:
                continue
            if time is None and old.size == entry.content.size:
                if abs(base.stat().st_mtime - entry.time) < _SAME_TIME_SECONDS:
                    raise PackError(f"{name}: changed, but has its old size and time, so it would count as current")
            if self._may_offer_delta(entry, old):
                self._add_delta(entry, old, base, path)
        return entry

    def _may_offer_delta(self, entry: Entry, old: Content) -> bool:
        if self.version == 200 and len(entry.deltas) == _DELTAS_IN_VERSION_200:
            return False
        return old.checksum != 0 and all(old.checksum != base for base, _ in entry.deltas)

    def _add_delta(self, entry: Entry, old: Content, base: Path, path: Path) -> None:
        """Offers the delta if it is clearly smaller than the whole file."""
        packed = make_checked_delta(base, path)
        if len(packed) < _LARGEST_DELTA_SHARE * entry.packed.size:
            path = self._place(entry.delta_name(self.version, len(entry.deltas) + 1, old.checksum))
            path.write_bytes(packed)
            entry.deltas.append((old.checksum, Content.of(path)))

    def _write_delete_list(self, earlier: set[str], entries: Sequence[Entry]) -> None:
        kept = {windows_key(entry.name) for entry in entries}
        for name in earlier:
            if any(parent in kept for parent in _parents(windows_key(name))):
                raise PackError(f"{name}: its folder has become a file, which no patch can bring about")
        kept_folders = {parent for name in kept for parent in _parents(name)}
        if clashes := sorted(name for name in earlier if windows_key(name) in kept_folders):
            raise PackError(f"{clashes[0]}: has become a folder, which no patch can bring about")

        gone = sorted(name for name in earlier if windows_key(name) not in kept)
        self._place(DELETE_LIST_NAME).write_bytes("".join(name + "\r\n" for name in gone).encode())

    def _place(self, name: str) -> Path:
        """Where a file of the release goes; makes its folder."""
        if len(name) > _LONGEST_NAME or set(name) & set('",\r\n'):
            raise PackError(f"{name}: a list can't hold this name")
        relative = name.replace("\\", "/")
        try:
            ansi = relative.encode(self.encoding)
        except UnicodeError:
            raise PackError(f"{name}: can't be written in {self.encoding}") from None
        path = self.folder / (os.fsdecode(ansi) if self.ansi_names else relative)
        path.parent.mkdir(parents=True, exist_ok=True)
        return path


def make_checked_delta(base: Path, path: Path) -> bytes:
    """The compressed delta that turns `base` into `path`, once applying it is seen to give `path`."""
    stream = make_delta(base, path)
    if apply_delta(base.read_bytes(), stream) != path.read_bytes():
        raise PackError(f"{path}: the delta from {base} doesn't make it")
    return gzip.compress(stream, _DELTA_LEVEL, mtime=0)


def list_files(folder: Path, games_folder: bool = True) -> dict[str, Path]:
    """The files below a folder, by their names with backslashes. Names that Windows would get wrong are refused, and
    with `games_folder` the launcher's own names in a game's folder."""
    return files_below(folder, games_folder)


def _parents(name: str) -> list[str]:
    return [name[:end] for end, character in enumerate(name) if character == "\\"]


def _signed(number: int) -> int:
    return number - (1 << 32) if number >= 1 << 31 else number


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("game", type=Path, help="the game's folder, as players are to have it")
    parser.add_argument("output", type=Path, help="the folder to serve as the patch location")
    parser.add_argument(
        "--previous", type=Path, nargs="+", default=[], metavar="FOLDER", help="earlier versions, newest first"
    )
    parser.add_argument("--list-version", type=int, choices=VERSIONS, default=400)
    parser.add_argument("--encoding", default="cp949", help="the players' ANSI code page (default: %(default)s)")
    parser.add_argument("--ansi-names", action="store_true", help="name the files in that code page, as nginx needs")
    parser.add_argument("--time", type=float, help="date the list and every file with this Unix time")
    parser.add_argument("--last", metavar="NAME", help="the file that a failed patch must leave as it was")
    options = parser.parse_args()

    release = Release(options.output, options.list_version, options.encoding, options.ansi_names)
    try:
        entries = release.pack(options.game, options.previous, options.time, options.last)
    except (ValueError, OSError) as error:
        print(f"{parser.prog}: {error}", file=sys.stderr)
        return 1

    deltas = sum(len(entry.deltas) for entry in entries)
    print(f"{len(entries)} files, {sum(entry.packed.size for entry in entries):,} bytes packed, {deltas} deltas")
    return 0


if __name__ == "__main__":
    sys.exit(main())
