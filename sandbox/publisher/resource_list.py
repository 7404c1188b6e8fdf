"""The resource list, which names the current resource library. Without one, a launcher uses its local library."""

import gzip
import zlib
from xml.sax.saxutils import escape

from . import files
from .control import command

LIST_PATHS = ("/QEL/XML/QELResource.xml", "/Auth/QEL/XML/QELResource.xml", "/Taiwan/QEL/XML/QELResource.xml")


@command
def publish_resources(publisher, library: bytes, extensions_url: str = "") -> None:
    """Publishes a resource library for every locale, and optionally the address of the extension description."""
    url = files.serve(publisher, "/QEL/QELResource.dll.gz", gzip.compress(library))
    document = f"""<?xml version="1.0" encoding="utf-8"?>
<QEL>
  <Default>
    <QELExtensions host="{escape(extensions_url)}"/>
    <QELResource filename="QELResource.dll" crc="{zlib.adler32(library, 0)}" host="{url}"/>
  </Default>
</QEL>
"""
    for path in LIST_PATHS:
        files.serve(publisher, path, document.encode())
