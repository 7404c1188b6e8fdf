"""The texts that tell the launcher what to fetch: the list of a package's parts, and the install description."""

import zlib
from collections.abc import Iterable
from pathlib import Path
from xml.sax.saxutils import quoteattr

from .entries import Entry


def _signed_checksum(part: Path) -> int:
    """Adler-32 started from 0, as the signed number that lists hold."""
    checksum = 0
    for chunk in Entry(part.name, part).chunks(1 << 20):
        checksum = zlib.adler32(chunk, checksum)
    return checksum - (1 << 32) if checksum >> 31 else checksum


def part_list(parts: Iterable[Path], unpacked_size: int) -> bytes:
    """The ".nfo" list of a package. Its names must be ASCII: the launcher reads it in the player's code page."""
    lines = [f"NFO300,{unpacked_size};"]
    lines += [f'"{part.name}","{_signed_checksum(part)}","{part.stat().st_size}"' for part in parts]
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def install_description(program_url: str, other_urls: Iterable[str] = ()) -> bytes:
    """The ".xml" description of a setup program and the files that it needs beside it."""
    downloads = [f'<download url={quoteattr(program_url)} executable="true"/>']
    downloads += [f"<download url={quoteattr(url)}/>" for url in other_urls]
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<qelInstDesc>", *downloads, "</qelInstDesc>"]
    return "".join(line + "\n" for line in lines).encode()
