"""The download server: static files, with Last-Modified and ranges."""

import re
import time
from dataclasses import dataclass, field
from email.utils import formatdate
from pathlib import Path

from .control import command
from .messages import Request, Response, normalize


@dataclass
class Files:
    contents: dict[str, tuple[bytes, float]] = field(default_factory=dict)
    folders: list[tuple[str, Path]] = field(default_factory=list)  # the newest first
    times: dict[str, float | None] = field(default_factory=dict)


@command
def serve(publisher, path: str, content: bytes) -> str:
    """Serves bytes at a path, ahead of any route or folder, and gives their address."""
    publisher.state(Files).contents[normalize(path)] = (content, time.time())
    return publisher.url + normalize(path)


@command
def serve_folder(publisher, path: str, folder: Path) -> str:
    """Serves what is in a folder at the time of each request, and gives its address without a slash at the end."""
    mount = normalize(path + "/")
    publisher.state(Files).folders.insert(0, (mount, folder.resolve()))
    return publisher.url + mount[:-1]


@command
def set_last_modified(publisher, path: str, seconds: float | None) -> None:
    """Fixes a file's Last-Modified, in seconds since 1970; with None it is sent without one."""
    publisher.state(Files).times[normalize(path)] = seconds


def find_content(publisher, request: Request) -> Response | None:
    """The answer from the bytes that are served at the request's path, whatever its method."""
    found = publisher.state(Files).contents.get(request.path)
    return _answer(publisher, request, *found) if found else None


def find_in_folders(publisher, request: Request) -> Response | None:
    """The answer from the newest folder that has the requested file."""
    for mount, folder in publisher.state(Files).folders:
        if request.path.startswith(mount):
            file = (folder / request.path.removeprefix(mount)).resolve()
            if file.is_relative_to(folder) and file.is_file():
                return _answer(publisher, request, file.read_bytes(), file.stat().st_mtime)
    return None


def _answer(publisher, request: Request, content: bytes, modified: float) -> Response:
    headers = {"Accept-Ranges": "bytes"}
    if (seconds := publisher.state(Files).times.get(request.path, modified)) is not None:
        headers["Last-Modified"] = formatdate(seconds, usegmt=True)

    wanted = re.fullmatch(r"bytes=(\d+)-(\d*)", request.headers.get("range", ""))
    if not wanted:
        return Response(200, content, headers)

    size = len(content)
    first, last = int(wanted[1]), min(int(wanted[2] or size), size - 1)
    if first > last:
        return Response(416, b"", {"Content-Range": f"bytes */{size}"})
    return Response(206, content[first : last + 1], headers | {"Content-Range": f"bytes {first}-{last}/{size}"})
