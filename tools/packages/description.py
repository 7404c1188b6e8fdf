"""Writes install descriptions."""

from collections.abc import Iterable
from xml.sax.saxutils import escape


def _download(url: str, attributes: str = "") -> str:
    quoted = escape(url, {'"': "&quot;"})
    return f'  <download url="{quoted}"{attributes}/>'


def install_description(program_url: str, other_urls: Iterable[str] = ()) -> bytes:
    """The ".xml" that names a setup program and the files that it needs, which must lie in the same server folder."""
    downloads = [_download(program_url, ' executable="true"'), *map(_download, other_urls)]
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<qelInstDesc>", *downloads, "</qelInstDesc>"]
    return "".join(line + "\n" for line in lines).encode()
