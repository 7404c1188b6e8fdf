"""What can go wrong between a publisher and a player, on demand."""

import dataclasses
import gzip
import threading
from dataclasses import dataclass, field
from fnmatch import fnmatchcase

from .control import command
from .messages import Request, Response

KINDS = {
    "status": "answers with an error page of `status`",
    "restatus": "answers with the routes' own body, but with `status`",
    "redirect": "answers 302, pointing to `location`",
    "undated": "answers without Last-Modified, and as the path `location` is answered when there is one: an origin "
    "with another release, behind a proxy that drops the header",
    "drop": "closes the connection without an answer",
    "silence": "sends nothing until the faults are cleared",
    "cut": "closes the connection after `after` bytes of the body",
    "stall": "sends `after` bytes of the body, and the rest once the faults are cleared",
    "slow": "sends the body at `rate` bytes a second",
    "corrupt": "inverts the byte at offset `after` of the body",
    "ignore_range": "sends the whole file, whatever range was asked for",
    "wrong_range": "sends the file from byte `after`, as a range, whatever was asked for",
    "no_length": "sends no Content-Length, and ends the body by closing the connection, after `after` bytes unless 0",
    "long_length": "announces `after` bytes more than the body holds, and closes the connection after the body",
    "chunked": "sends the body in chunks of `after` bytes (all in one when 0), and the last chunk",
    "chunked_cut": "sends the first `after` bytes of the body (all when 0) in one chunk, and closes the connection without the last chunk",
    "chunked_reset": "as `chunked_cut`, but resets the connection",
    "encoding": "sends the body gzip-packed, with Content-Encoding: gzip, whether or not it was asked for",
}


@dataclass
class Fault:
    path: str  # may hold * and ?
    kind: str
    times: int | None = None  # how many requests it strikes; None for all
    skip: int = 0  # how many it lets pass first
    method: str = ""  # only requests with this method
    agent: str = ""  # only requests whose User-Agent holds this
    after: int = 0
    status: int = 500
    location: str = ""
    rate: int = 1 << 20
    cleared: threading.Event = field(default_factory=threading.Event)

    def strikes(self, request: Request) -> bool:
        """Whether this request is hit; counts it."""
        aimed_at = (
            fnmatchcase(request.path, self.path)
            and self.method in ("", request.method)
            and self.agent in request.headers.get("user-agent", "")
        )
        if not aimed_at or self.times == 0 or self.cleared.is_set():
            return False
        if self.skip:
            self.skip -= 1
            return False
        if self.times:
            self.times -= 1
        return True

    def alter_request(self, request: Request) -> Request:
        """The request as the routes get to see it."""
        if self.kind == "undated" and self.location:
            return dataclasses.replace(request, target=self.location)
        ranges = {"ignore_range": "", "wrong_range": f"bytes={self.after}-"}
        if self.kind not in ranges:
            return request
        return dataclasses.replace(request, headers=request.headers | {"range": ranges[self.kind]})

    def alter_response(self, response: Response) -> Response:
        """The answer that is sent in place of the routes' own."""
        if self.kind == "status":
            return Response.error(self.status)
        if self.kind == "restatus":
            return dataclasses.replace(response, status=self.status)
        if self.kind == "redirect":
            return Response(302, headers={"Location": self.location})
        if self.kind == "undated":
            headers = {name: value for name, value in response.headers.items() if name.lower() != "last-modified"}
            return dataclasses.replace(response, headers=headers)
        if self.kind == "encoding":
            headers = response.headers | {"Content-Encoding": "gzip"}
            return dataclasses.replace(response, body=gzip.compress(response.body), headers=headers)
        if self.kind == "corrupt" and self.after < len(response.body):
            body = bytearray(response.body)
            body[self.after] ^= 0xFF
            return dataclasses.replace(response, body=bytes(body))
        return response


NO_FAULT = Fault("", "none")


class Faults:
    def __init__(self):
        self.lock = threading.Lock()
        self.injected: list[Fault] = []

    def pick(self, request: Request) -> Fault:
        """The oldest fault that strikes this request."""
        with self.lock:
            return next((fault for fault in self.injected if fault.strikes(request)), NO_FAULT)

    def close(self) -> None:
        for fault in self.injected:
            fault.cleared.set()


@command
def inject(publisher, path: str, kind: str, **options) -> None:
    """Makes requests for `path` go wrong in one of the KINDS; the options are the fields of `Fault`."""
    if kind not in KINDS:
        raise ValueError(f"there is no fault {kind!r}")
    publisher.state(Faults).injected.append(Fault(path, kind, **options))


@command
def clear_faults(publisher) -> None:
    """Ends all faults, and lets stalled answers go on."""
    publisher.state(Faults).close()
