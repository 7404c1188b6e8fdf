"""Writes the archive that the toolkit reads (docs/formats.md)."""

import struct

from tools import smart_stream
from tools.skin.source import Node

STREAM_MAGIC, STREAM_TRAILER = 0x001FCA34, 0x008A119E
DESCRIPTION_TAG = 0x52490101
ENVELOPE_FLAGS = smart_stream.COMPRESSED | smart_stream.SCRAMBLED


def _u32(value: int) -> bytes:
    return struct.pack("<I", value)


def _string(text: str) -> bytes:
    """Its count takes one byte or two, which is enough for what a description may hold."""
    units = text.encode("utf-16-le")
    count = len(units) // 2
    return (struct.pack("<B", count << 2) if count < 64 else struct.pack("<H", count << 2 | 1)) + units


def _members(node: Node) -> bytes:
    attributes = b"".join(_string(name) + _string(value) for name, value in node.attributes.items())
    children = b"".join(map(_members, node.children))
    head = _string(node.keyword) + _string(node.text)
    return head + _u32(len(node.attributes)) + attributes + _u32(len(node.children)) + children


def make_archive(layouts: list[Node], files: dict[str, bytes], flags: int = ENVELOPE_FLAGS) -> bytes:
    """The same input always gives the same bytes."""
    members = _members(Node("", children=layouts))
    payload = _u32(DESCRIPTION_TAG) + _u32(len(members)) + members

    header = smart_stream.Writer()
    header.write("blob", _u32(STREAM_MAGIC) + _u32(len(payload)) + payload + _u32(STREAM_TRAILER))
    header.write("u32", len(files))
    contents = bytearray()
    for name, content in sorted(files.items()):
        header.write("string", name)
        header.write("u32", len(content))
        header.write("u32", len(contents))
        contents += content

    envelope = header.envelope(flags)
    return _u32(len(envelope)) + envelope + contents
