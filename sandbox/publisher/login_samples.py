"""Specimens of every login packet, against which the launcher's codec is checked."""

from tools import smart_stream

from . import login_packets
from .control import command
from .login_packets import Field, Packet


def _specimen(code: int, version: int | None, excess: int) -> Packet:
    """Every field differs from its neighbours and fills its type; each text is `excess` units beyond what fits."""

    def value(place: int, field: Field) -> int | str:
        if field.kind == "string":
            return "".join(chr(0xAC00 + 64 * place + i % 61) for i in range(field.capacity - 1 + excess))
        return int.from_bytes(bytes(range(0x80 + 8 * place, 0x100))[: int(field.kind[1:]) // 8], "big")

    fields = {field.name: value(place, field) for place, field in enumerate(login_packets.layout(code, version))}
    return Packet(code, fields if version is None else fields | {"version": version})


@command
def login_specimens(publisher) -> list[dict]:
    """A frame for each version of each code, with texts that are too long."""
    return [
        {"code": code, "version": version, "frame": login_packets.encode(_specimen(code, version, excess=3))}
        for code in login_packets.LAYOUTS
        for version in login_packets.versions(code) or [None]
    ]


@command
def expected_login_specimen(publisher, code: int, version: int | None, seeded_like: bytes) -> bytes:
    """The same frame with its texts cut to fit, scrambled with the seed of another."""
    seed = smart_stream.Reader(seeded_like[login_packets.HEADER.size :]).seed
    return login_packets.encode(_specimen(code, version, excess=0), seed)


@command
def login_frame(publisher, code: int, fields: dict, flags: int = smart_stream.SCRAMBLED) -> bytes:
    """A sound frame, for a test to send or to damage."""
    return login_packets.encode(Packet(code, fields), flags=flags)
