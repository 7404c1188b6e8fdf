"""Makes the delta streams that the launcher applies to a game's files (docs/formats.md)."""

import struct
import subprocess
import tempfile
from pathlib import Path

HEADER = b"QELD"
END = b"\0"

_COPY = 0x80
_LONGEST_COMMAND = (1 << 29) - 1
_COPY_FORMS = [(2, 0), (2, 1), (3, 1), (4, 3)]  # the bytes of offset and of further length that follow

# Finding the runs is too slow in Python for large files; ./dev builds this Linux program from delta_matches.cpp.
MATCHER = Path(__file__).resolve().parents[1] / "build" / "host" / "delta_matches"

Source = bytes | Path  # a file's content, or the file


def encode_add(data: bytes) -> bytes:
    """The commands that append `data`."""
    commands = []
    for start in range(0, len(data), _LONGEST_COMMAND):
        piece = data[start : start + _LONGEST_COMMAND]
        rest = len(piece) >> 5
        form = (rest.bit_length() + 7) // 8
        commands += [bytes([form << 5 | len(piece) & 31]), rest.to_bytes(form, "little"), piece]
    return b"".join(commands)


def encode_copy(offset: int, length: int) -> bytes:
    """The commands that append `length` bytes of the old file."""
    starts = range(0, length, _LONGEST_COMMAND)
    return b"".join(_copy_command(offset + start, min(length - start, _LONGEST_COMMAND)) for start in starts)


def make_delta(old: Source, new: Source) -> bytes:
    """The stream, not yet compressed, that turns `old` into `new`."""
    matches = find_matches(old, new)
    new = new.read_bytes() if isinstance(new, Path) else new
    commands, done = [HEADER], 0
    for position, offset, length in matches:
        commands += [encode_add(new[done:position]), encode_copy(offset, length)]
        done = position + length
    return b"".join([*commands, encode_add(new[done:]), END])


def _copy_command(offset: int, length: int) -> bytes:
    rest = length >> 5
    for form, (offset_size, rest_size) in enumerate(_COPY_FORMS):
        if offset < 1 << 8 * offset_size and rest < 1 << 8 * rest_size:
            command = bytes([_COPY | form << 5 | length & 31])
            return command + offset.to_bytes(offset_size, "little") + rest.to_bytes(rest_size, "little")
    return struct.pack("<BQI", _COPY, offset, length)


def find_matches(old: Source, new: Source) -> list[tuple[int, int, int]]:
    """The runs of `new` that `old` also has, in order: (position in new, offset in old, length)."""
    with tempfile.TemporaryDirectory() as folder:
        paths = [_on_disk(source, Path(folder) / name) for source, name in ((old, "old"), (new, "new"))]
        try:
            result = subprocess.run([MATCHER, *paths], capture_output=True)
        except FileNotFoundError:
            raise RuntimeError(f"{MATCHER}: missing; ./dev build makes it") from None
    if result.returncode != 0:
        raise RuntimeError(f"{MATCHER.name}: {result.stderr.decode(errors='replace').strip()}")
    return list(struct.iter_unpack("<3Q", result.stdout))


def apply_delta(old: bytes, stream: bytes) -> bytes:
    """What the launcher makes of `old` with a stream, not compressed: to check a delta before it is published."""
    pieces, position = [], len(HEADER)
    while position < len(stream) and (op := stream[position]) != 0:
        form, length = op >> 5 & 3, op & 31
        if op == _COPY:
            offset, length = struct.unpack_from("<QI", stream, position + 1)
            position += 1 + struct.calcsize("<QI")
        elif op & _COPY:
            offset_size, rest_size = _COPY_FORMS[form]
            fields = stream[position + 1 : position + 1 + offset_size + rest_size]
            offset = int.from_bytes(fields[:offset_size], "little")
            length |= int.from_bytes(fields[offset_size:], "little") << 5
            position += 1 + offset_size + rest_size
        else:
            length |= int.from_bytes(stream[position + 1 : position + 1 + form], "little") << 5
            pieces.append(stream[position + 1 + form : position + 1 + form + length])
            position += 1 + form + length
            continue
        pieces.append(old[offset : offset + length])
    return b"".join(pieces)


def _on_disk(source: Source, path: Path) -> Path:
    if isinstance(source, Path):
        return source
    path.write_bytes(source)
    return path
