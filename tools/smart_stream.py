"""The smart stream (docs/formats.md), written from that description and sharing nothing with the launcher's codec."""

import struct
import zlib

MARKER = 0x18
HEADER_SIZE = 16
COMPRESSED, SCRAMBLED, CHECKSUM = 1, 2, 4

_SIZES = {"u8": 1, "u16": 2, "u32": 4, "u64": 8}
_STEPS = {
    "u8": (1, 0x3C5A91E7),
    "u16": (2, 0x7B12D64D),
    "u32": (3, 0xA6E8053B),
    "u64": (4, 0x19C7F2A5),
    "string": (1, 0xD2436B89),
    "blob": (2, 0x648DBE13),
}
_TABLE = struct.unpack(
    ">16I",
    bytes.fromhex(
        "6E3D0CDA 18EDF40B 1C4A14EC 6D1273B6 A01558E2 FD812D56 36530419 9D2278A1"
        "A6079265 7061F355 A5E20244 4326C2C4 1BB518BD 886DE73F 6A73C431 D735664D"
    ),
)


def _step(signature: int, kind: str, length: int = 0) -> int:
    shift, constant = _STEPS[kind]
    return ((signature << shift ^ constant) + length) & 0xFFFFFFFF


def _swap_halves(kind: str, value: int) -> int:
    """A u64 travels with its high half first."""
    return value >> 32 | (value & 0xFFFFFFFF) << 32 if kind == "u64" else value


def _scramble(body: bytes, seed: int, undo: bool) -> bytes:
    count = len(body) // 4
    words, previous = [], 0
    for index, word in enumerate(struct.unpack_from(f"<{count}I", body)):
        words.append(word ^ _TABLE[index % 16] ^ seed ^ previous)
        previous = words[-1] if undo else word
    return struct.pack(f"<{count}I", *words) + body[4 * count :]


class Writer:
    """Collects items, whose kinds are "u8", "u16", "u32", "u64", "string" and "blob"."""

    def __init__(self):
        self.payload = bytearray()
        self.signature = 0

    def write(self, kind: str, value: int | str | bytes) -> None:
        length = 0
        if kind == "string":
            data = value.encode("utf-16-le", "surrogatepass")
            self.write("u16", length := len(data) // 2)
        elif kind == "blob":
            data = value
            self.write("u32", length := len(data))
        else:
            data = _swap_halves(kind, value).to_bytes(_SIZES[kind], "little")
        self.payload += data
        self.signature = _step(self.signature, kind, length)

    def envelope(self, flags: int = 0, seed: int = 1) -> bytes:
        body = zlib.compress(self.payload, 5) if flags & COMPRESSED else bytes(self.payload)
        if flags & SCRAMBLED:
            body = _scramble(body, seed, undo=False)
        header = (MARKER << 24 | len(body) + 12, flags << 24 | len(self.payload), seed, self.signature)
        return struct.pack(">4I", *header) + body


class Reader:
    """Reads an envelope's items back. Stricter than the launcher: whatever is amiss raises ValueError."""

    def __init__(self, envelope: bytes):
        if len(envelope) < HEADER_SIZE or envelope[:4] != struct.pack(">I", MARKER << 24 | len(envelope) - 4):
            raise ValueError("not an envelope")
        self.flags = envelope[4]
        self.seed, self._stored_signature = struct.unpack_from(">2I", envelope, 8)
        body = envelope[HEADER_SIZE:]
        if self.flags & SCRAMBLED:
            body = _scramble(body, self.seed, undo=True)
        self._rest = zlib.decompress(body) if self.flags & COMPRESSED else body
        self._signature = 0

    def read(self, kind: str) -> int | str | bytes:
        length = 0
        if kind == "string":
            value = self._take(2 * (length := self.read("u16"))).decode("utf-16-le", "surrogatepass")
        elif kind == "blob":
            value = self._take(length := self.read("u32"))
        else:
            value = _swap_halves(kind, int.from_bytes(self._take(_SIZES[kind]), "little"))
        self._signature = _step(self._signature, kind, length)
        return value

    def finish(self) -> None:
        """Checks that what was read is all that was written."""
        if self._rest or self._signature != self._stored_signature:
            raise ValueError("the items have another shape")

    def _take(self, size: int) -> bytes:
        taken, self._rest = self._rest[:size], self._rest[size:]
        if len(taken) < size:
            raise ValueError("the payload ends early")
        return taken
