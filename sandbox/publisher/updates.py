"""What a launcher keeps itself up to date from: host programs, the web-view package, modules and the font.

Each command serves a file, packed, and enters it in its list. `crc` puts another checksum there than the true one.
"""

import gzip
import json
import zlib
from dataclasses import dataclass, field
from xml.sax.saxutils import quoteattr

from . import files, resource_list
from .control import command

UPDATE_LIST_PATH = "/QEL/Update/UpdateList.json"
REGISTRATION_PATH = "/QEL/Update/RegisterInfo.txt"
EXTENSIONS_PATH = "/QEL/XML/Extensions.xml"
LIBRARY_LIST_PATH = "/QEL/XML/DownloadLibraries.xml"


@dataclass
class Updates:
    update_list: dict = field(default_factory=dict)
    library_builds: dict[str, list[str]] = field(default_factory=dict)  # by element, in the order of publication


def _serve_packed(publisher, name: str, content: bytes, crc: int | None) -> tuple[str, int]:
    url = files.serve(publisher, f"/QEL/Modules/{name}.gz", gzip.compress(content, 1))
    return url, zlib.adler32(content, 0) if crc is None else crc


def _set_in_update_list(publisher, member: str, value) -> None:
    update_list = publisher.state(Updates).update_list
    update_list[member] = value
    files.serve(publisher, UPDATE_LIST_PATH, json.dumps(update_list).encode())


@command
def publish_host(publisher, name: str, content: bytes, crc: int | None = None) -> None:
    """Publishes "QEL.exe", or "QEL64.exe" with its registration information."""
    url, crc = _serve_packed(publisher, name, content, crc)
    _set_in_update_list(publisher, f"{name.removesuffix('.exe')}_update_list", [{"name": name, "url": url, "crc": crc}])
    if name == "QEL64.exe":
        files.serve(publisher, REGISTRATION_PATH, b"1\tQEL64.exe\t$ZrShared$\\QEL\t1\tZorun Game Launcher\r\n")


@command
def publish_webview_pack(publisher, bits: int, url: str, name: str, content: bytes) -> None:
    """Names the release at `url` as the package; its file `name`, with this content, tells that it is current."""
    _set_in_update_list(publisher, f"webview_pack_{bits}", {"name": name, "url": url, "crc": zlib.adler32(content, 0)})


@command
def publish_extension(publisher, content: bytes, crc: int | None = None) -> str:
    """Publishes the installer engine, and gives the address of its description for `publish_resources`."""
    url, crc = _serve_packed(publisher, "kelvane.dll", content, crc)
    document = f'<QEL><ExtensionInfo><Kelvane crc="{crc}" url={quoteattr(url)}/></ExtensionInfo></QEL>'
    return files.serve(publisher, EXTENSIONS_PATH, document.encode())


@command
def publish_font(publisher, content: bytes, crc: int | None = None) -> None:
    """Enters a font in the resource list. A launcher refuses that list until `publish_resources` names a library."""
    url, crc = _serve_packed(publisher, "font.ttf", content, crc)
    resource_list.set_entry(publisher, "ZorunFont", crc=str(crc), host=url)


@command
def publish_download_library(
    publisher, element: str, content: bytes, compatible_version: str = "0.0.0.0", crc: int | None = None
) -> None:
    """Adds a build of "GridDownloadDll" or "GridV5DownloadDll", after the earlier ones."""
    all_builds = publisher.state(Updates).library_builds
    builds = all_builds.setdefault(element, [])
    url, crc = _serve_packed(publisher, f"{element}{len(builds)}.dll", content, crc)
    builds.append(f'<LibraryInfo CompatibleVersion="{compatible_version}" crc="{crc}" host={quoteattr(url)}/>')

    elements = "".join(f"<{name}>{''.join(entries)}</{name}>" for name, entries in all_builds.items())
    files.serve(publisher, LIBRARY_LIST_PATH, f"<QEL>{elements}</QEL>".encode())
