"""The resource list, which names the current resource library. Without one, a launcher uses its local library."""

import gzip
import zlib
from xml.sax.saxutils import quoteattr

from . import files
from .control import command

LIST_PATHS = ("/QEL/XML/QELResource.xml", "/Auth/QEL/XML/QELResource.xml", "/Taiwan/QEL/XML/QELResource.xml")


class Entries(dict[str, str]):
    """The list's elements, by name."""


def set_entry(publisher, element: str, **attributes: str) -> None:
    """Puts an element into the list of every locale, in place of an earlier one of that name."""
    entries = publisher.state(Entries)
    entries[element] = f"<{element} {' '.join(f'{name}={quoteattr(value)}' for name, value in attributes.items())}/>"
    document = f'<?xml version="1.0" encoding="utf-8"?>\n<QEL><Default>{"".join(entries.values())}</Default></QEL>\n'
    for path in LIST_PATHS:
        files.serve(publisher, path, document.encode())


@command
def publish_resources(publisher, library: bytes, extensions_url: str = "") -> None:
    """Publishes a resource library for every locale, and optionally the address of the extension description."""
    url = files.serve(publisher, "/QEL/QELResource.dll.gz", gzip.compress(library))
    set_entry(publisher, "QELExtensions", host=extensions_url)
    set_entry(publisher, "QELResource", filename="QELResource.dll", crc=str(zlib.adler32(library, 0)), host=url)
