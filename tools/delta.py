"""Makes the delta streams that the launcher applies to a game's files (docs/formats.md)."""

import struct
from collections.abc import Iterator

HEADER = b"QELD"
END = b"\0"

_COPY = 0x80
_LONGEST_COMMAND = (1 << 29) - 1
_COPY_FORMS = [(2, 0), (2, 1), (3, 1), (4, 3)]  # the bytes of offset and of further length that follow
_SMALLEST_BLOCK = 16
_MOST_BLOCKS = 1 << 20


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


def make_delta(old: bytes, new: bytes) -> bytes:
    """The stream, not yet compressed, that turns `old` into `new`."""
    commands, done = [HEADER], 0
    for position, offset, length in find_matches(old, new):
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


def find_matches(old: bytes, new: bytes) -> Iterator[tuple[int, int, int]]:
    """The runs of `new` that `old` also has, in order: (position in new, offset in old, length)."""
    block = max(_SMALLEST_BLOCK, len(old) // _MOST_BLOCKS)
    index = {old[offset : offset + block]: offset for offset in reversed(range(0, len(old) - block + 1, block))}

    done = position = 0
    while position + block <= len(new):
        # A run of two blocks or more starts one of old's blocks within any `block` positions in a row.
        for start in range(position, position + block):
            if (offset := index.get(new[start : start + block])) is not None:
                before = _common_length(old, offset, new, start, min(offset, start - done), backwards=True)
                after = _common_length(old, offset, new, start, min(len(old) - offset, len(new) - start))
                yield start - before, offset - before, before + after
                done = position = start + after
                break
        else:
            # The longer nothing has matched, the longer the stride; a run that is found is followed back to its start.
            position += block + (position - done) // 64


def _common_length(old: bytes, offset: int, new: bytes, position: int, limit: int, backwards: bool = False) -> int:
    """For how many bytes, at most `limit`, the two agree from the given places on, or up to them."""
    length, step = 0, _SMALLEST_BLOCK
    while step := min(step, limit - length):
        shift = -length - step if backwards else length
        if old[offset + shift : offset + shift + step] == new[position + shift : position + shift + step]:
            length, step = length + step, min(2 * step, 1 << 20)
        else:
            limit, step = length + step - 1, step // 2
    return length
