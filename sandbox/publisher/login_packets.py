"""The frames of the login protocol (docs/formats.md), as the server sees them."""

import struct
from dataclasses import dataclass

from tools import smart_stream

HEADER = struct.Struct(">HH")  # the body's length, the packet's code

Fields = dict[str, int | str]

_TOKEN_QUERY = "service_code:u8 game_code:u32 passport:1001 machine_id:257 extra:33"
_TOKEN_ANSWER = "token:1001 result:u32 value:u32 text:4096 flags:u64"
_LOGIN_ANSWER = "result:u32 message:4096 passport:1001 value:u32"
_SIGN_IN = "login_id:257 login_text:129 third:16 game_code:u32 value1:u32"
_SIGN_IN_5 = f"{_SIGN_IN} value2:u32"
_SIGN_IN_6 = f"{_SIGN_IN_5} value3:u32 fourth:257"
_SESSION = "result:u32 message:4096 passport:1001 session_value:u32 account_flags:u32 interval:u32"

# Each field is "name:type", where a number stands for a text of that capacity. A packet that begins with its version
# has a layout for each version that changed it.
LAYOUTS: dict[int, str | dict[int, str]] = {
    11: _SIGN_IN,
    12: _SESSION,
    13: "passport:1001",
    14: "result:u32 message:4096",
    15: _SIGN_IN_5,
    16: _SIGN_IN_5,
    17: f"{_SESSION} sign_in_text:257",
    18: "first:1001 second:257",
    19: "result:u32 message:4096",
    20: {4: f"{_SIGN_IN_5} extra:1025"},
    21: "passport:1001",
    22: _SESSION,
    23: "passport:1001",
    24: {2: "login:u8 value:u32 text:257 passport:1001"},
    45: "passport:1001",
    46: "first:u32 first_text:4096 second_text:4096 short_text:25 second:u32 third:u16 fourth:u8 fifth:u32"
    " first_wide:u64 second_wide:u64",
    49: _TOKEN_QUERY,
    50: f"{_TOKEN_ANSWER} detail:33",
    51: {
        5: f"{_SIGN_IN_5} extra:1025 value3:u32",
        6: _SIGN_IN_6,
        7: f"{_SIGN_IN_6} value4:u32",
        8: f"{_SIGN_IN_6} value4:u32 fifth:513",
        10: f"{_SIGN_IN_6} value4:u32 fifth:513 flag:u8",
    },
    52: {
        5: f"{_SESSION} sign_in_text:257",
        9: f"{_SESSION} sign_in_text:257 value4:u32",
        10: f"{_SESSION} sign_in_text:257 value4:u32 extra:1001",
    },
    53: {2: "passport:1001 game_code:u32", 3: "passport:1001 game_code:u32 extra:257"},
    54: {2: "result:u32 message:4096", 3: "result:u32 message:4096"},
    55: "",
    56: "key:65",
    57: "first:10 value:u32 second:257",
    58: _LOGIN_ANSWER,
    63: "token:351 second:65 value:u32",
    64: _LOGIN_ANSWER,
    65: "token:1001 value:u32 second:257",
    66: _LOGIN_ANSWER,
    67: {0: "", 1: _TOKEN_QUERY},
    68: {0: "", 1: f"{_TOKEN_ANSWER} detail:512"},
    69: {0: "", 1: "token:351 second:65 value:u32 third:257"},
    70: {0: "", 1: _LOGIN_ANSWER},
}


@dataclass(frozen=True)
class Field:
    name: str
    kind: str  # of the smart stream's item
    capacity: int = 0  # of a text, with its terminator


@dataclass(frozen=True)
class Packet:
    code: int
    fields: Fields


def versions(code: int) -> range:
    """The versions that a packet with this code may state; none when it has no such field."""
    layouts = LAYOUTS[code]
    return range(min(layouts), max(layouts) + 1) if isinstance(layouts, dict) else range(0)


def layout(code: int, version: int | None) -> list[Field]:
    """The fields that follow the version, if there is one."""
    text = LAYOUTS[code]
    if isinstance(text, dict):
        text = text[max(known for known in text if known <= version)]
    pairs = (field.split(":") for field in text.split())
    return [Field(name, "string", int(kind)) if kind.isdigit() else Field(name, kind) for name, kind in pairs]


def encode(packet: Packet, seed: int = 0x5A17, flags: int = smart_stream.SCRAMBLED) -> bytes:
    """A whole frame. Fields that aren't given are zero or empty, and the version is the newest. No text is cut."""
    writer = smart_stream.Writer()
    version = packet.fields.get("version", max(versions(packet.code), default=None))
    if version is not None:
        writer.write("u32", version)
    for field in layout(packet.code, version):
        writer.write(field.kind, packet.fields.get(field.name, "" if field.kind == "string" else 0))
    body = writer.envelope(flags, seed)
    return HEADER.pack(len(body), packet.code) + body


def decode(frame: bytes) -> Packet:
    """Raises ValueError unless `frame` is exactly one sound packet."""
    length, code = HEADER.unpack_from(frame)
    if length != len(frame) - HEADER.size or code not in LAYOUTS:
        raise ValueError("not a frame of the login protocol")
    reader = smart_stream.Reader(frame[HEADER.size :])
    fields = {"version": reader.read("u32")} if versions(code) else {}
    fields |= {field.name: reader.read(field.kind) for field in layout(code, fields.get("version"))}
    reader.finish()
    return Packet(code, fields)
