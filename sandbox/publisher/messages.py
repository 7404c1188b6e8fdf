"""What a route receives and what it answers."""

import json
import re
from dataclasses import dataclass, field
from typing import Any
from urllib.parse import parse_qsl, unquote, unquote_to_bytes


def normalize(path: str) -> str:
    """A path as it is looked up: rooted, and with runs of slashes made one, as the launcher's client does."""
    return re.sub("/+", "/", "/" + path)


@dataclass(frozen=True)
class Request:
    """One request, as it arrived."""

    method: str
    target: str  # the path and the query, still escaped
    version: str
    headers: dict[str, str]  # by lower-case name
    body: bytes
    connection: int  # the same for requests that shared a connection

    @property
    def path(self) -> str:
        """The unescaped path. The launcher escapes file names in the players' code page, and all else in UTF-8."""
        raw = unquote_to_bytes(self.target.partition("?")[0].encode("latin-1"))
        try:
            return normalize(raw.decode())
        except UnicodeDecodeError:
            return normalize(raw.decode("cp949", errors="replace"))

    @property
    def query(self) -> dict[str, str]:
        return dict(parse_qsl(self.target.partition("?")[2], keep_blank_values=True))

    @property
    def cookies(self) -> dict[str, str]:
        pairs = (cookie.strip().partition("=") for cookie in self.headers.get("cookie", "").split(";"))
        return {name: unquote(value) for name, _, value in pairs if name}


@dataclass
class Response:
    """One answer. The server adds Content-Length, and leaves the body out of the answer to a HEAD request."""

    status: int = 200
    body: bytes = b""
    headers: dict[str, str] = field(default_factory=dict)

    @classmethod
    def json(cls, value: Any, status: int = 200) -> "Response":
        return cls(status, json.dumps(value, ensure_ascii=False).encode(), {"Content-Type": "application/json"})

    @classmethod
    def error(cls, status: int) -> "Response":
        """An error page, which has a body as those of real servers do."""
        return cls(status, f"<html><body>Error {status}</body></html>".encode(), {"Content-Type": "text/html"})
