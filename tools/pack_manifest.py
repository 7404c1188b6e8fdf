#!/usr/bin/python3
"""Turns a game's folder into an object-manifest release: the manifest, each file's compressed objects, and deltas from
earlier releases (docs/formats.md). Several releases can share one output folder, which any web server can serve.

The game's description names the release in "manifest_name", and the folder's address in "setup_file_url".
"""

import argparse
import base64
import hashlib
import io
import json
import sys
import zlib
from collections.abc import Iterator, Mapping
from dataclasses import dataclass
from pathlib import Path
from typing import BinaryIO

if not __package__:
    sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from tools.delta import find_matches
from tools.names import PackError, windows_key
from tools.pack_release import list_files

OBJECT_SIZE = 4 << 20

_INSERT = 0x40
_WIDTHS = (1, 2, 4, 8)
_TEMPORARY_SUFFIXES = (".zrgz", ".zrdelta")
_LONGEST_FILE_NAME = 255  # on the server's disk


@dataclass
class Entry:
    """A file, or its delta, as a manifest lists it."""

    objects: list[str]
    size: int

    @classmethod
    def of(cls, content: BinaryIO) -> "Entry":
        return cls([_sha1(piece) for piece in _pieces(content)], content.tell())

    @property
    def hash(self) -> str:
        return _sha1("".join(self.objects).encode())

    def to_json(self) -> dict:
        objects = {str(index): digest for index, digest in enumerate(self.objects)}
        return {"objects": objects, "hash": self.hash, "uncompressed_size": self.size}


@dataclass
class ObjectStore:
    """The folder that is served."""

    folder: Path
    level: int = 6

    def pack(
        self, game: Path, name: str, previous: Mapping[str, Path] | None = None, games_folder: bool = True
    ) -> dict[str, Entry]:
        """Writes the release `name`, with deltas from the `previous` ones, and gives its entries by key. Without
        `games_folder`, the launcher's own names in a game's folder are packed too, as `Release.pack` does."""
        files = list_files(game, games_folder)
        _check_names(list(files))

        entries = {}
        for file_name, path in sorted(files.items()):
            key = make_key(file_name)
            with open(path, "rb") as content:
                entries[key] = Entry.of(content)
                self._write_objects(key, entries[key], content, ".zrgz")

        for origin, old_game in (previous or {}).items():
            if deltas := self._pack_deltas(list_files(old_game, games_folder), files):
                self.write_manifest(f"{name}-{origin}", deltas)

        # Last, so that no player sees a release whose objects are still to come.
        self.write_manifest(name, entries)
        return entries

    def write_manifest(self, name: str, entries: Mapping[str, Entry]) -> None:
        manifest = {
            "files": {key: entry.to_json() for key, entry in entries.items()},
            "version": "1.0",
            "total_uncompressed_size": sum(entry.size for entry in entries.values()),
        }
        self._write(name, json.dumps(manifest, separators=(",", ":")).encode())

    def _pack_deltas(self, old_files: dict[str, Path], new_files: dict[str, Path]) -> dict[str, Entry]:
        """A changed file gets a delta if that is shorter than the file."""
        entries = {}
        for name in sorted(old_files.keys() & new_files.keys()):
            old, new = old_files[name].read_bytes(), new_files[name].read_bytes()
            if old != new and len(delta := make_delta(old, new)) < len(new):
                key, content = make_key(name), io.BytesIO(delta)
                entries[key] = entry = Entry.of(content)
                self._write_objects(key, entry, content, f".{entry.hash}.zrdelta")
        return entries

    def _write_objects(self, key: str, entry: Entry, content: BinaryIO, ending: str) -> None:
        for index, (digest, piece) in enumerate(zip(entry.objects, _pieces(content))):
            self._write(f"{key}.{index}.{digest}{ending}", zlib.compress(piece, self.level))

    def _write(self, name: str, content: bytes) -> None:
        # A key's slashes make folders, and the launcher asks for a run of them as one.
        path = self.folder.joinpath(*name.split("/"))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)


def make_key(name: str) -> str:
    """The key of a relative path with backslashes."""
    try:
        key = base64.b64encode(name.encode("latin-1")).decode()
    except UnicodeEncodeError:
        raise PackError(f"{name}: a manifest can only hold Latin-1 names") from None

    # The longest name of an object's file: its delta, with a six-digit index and two hashes.
    longest = f"{key}.{'0' * 6}.{'0' * 40}.{'0' * 40}{_TEMPORARY_SUFFIXES[1]}"
    if max(map(len, longest.split("/"))) > _LONGEST_FILE_NAME:
        raise PackError(f"{name}: too long for a manifest, whose objects are named by the Base64 of their path")
    return key


def make_delta(old: bytes, new: bytes) -> bytes:
    """The commands that turn `old` into `new`."""
    commands, done = [], 0
    for position, offset, length in find_matches(old, new):
        commands += [_insert(new[done:position]), _copy(offset, length)]
        done = position + length
    return b"".join([*commands, _insert(new[done:])])


def _insert(data: bytes) -> bytes:
    width, length = _operand(len(data))
    return bytes([_INSERT | width << 2]) + length + data if data else b""


def _copy(offset: int, length: int) -> bytes:
    (offset_width, offset_field), (length_width, length_field) = _operand(offset), _operand(length)
    return bytes([offset_width << 4 | length_width << 2]) + offset_field + length_field


def _operand(number: int) -> tuple[int, bytes]:
    """The index of the smallest width that holds the number, and the number in that width."""
    index = next(index for index, width in enumerate(_WIDTHS) if number < 1 << 8 * width)
    return index, number.to_bytes(_WIDTHS[index], "little")


def _check_names(names: list[str]) -> None:
    if not names:
        raise PackError("a release needs at least one file")

    taken = {windows_key(name + suffix) for name in names for suffix in _TEMPORARY_SUFFIXES}
    for name in names:
        if windows_key(name) in taken:
            raise PackError(f"{name}: on Windows, that is the name of another file or of its temporary file")
        taken.add(windows_key(name))


def _pieces(content: BinaryIO) -> Iterator[bytes]:
    content.seek(0)
    return iter(lambda: content.read(OBJECT_SIZE), b"")


def _sha1(data: bytes) -> str:
    return hashlib.sha1(data).hexdigest()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("game", type=Path, help="the game's folder, as players are to have it")
    parser.add_argument("output", type=Path, help="the folder to serve")
    parser.add_argument("name", help="the name of the release")
    parser.add_argument(
        "--previous", nargs=2, action="append", default=[], metavar=("NAME", "FOLDER"), help="an earlier release"
    )
    options = parser.parse_args()

    previous = {name: Path(folder) for name, folder in options.previous}
    try:
        entries = ObjectStore(options.output).pack(options.game, options.name, previous).values()
    except (ValueError, OSError) as error:
        print(f"{parser.prog}: {error}", file=sys.stderr)
        return 1

    print(f"{len(entries)} files, {sum(entry.size for entry in entries):,} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
