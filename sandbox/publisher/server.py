"""The publisher itself, and how it speaks HTTP."""

import contextlib
import itertools
import socket
import ssl
import struct
import tempfile
import threading
from fnmatch import fnmatchcase
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from typing import TypeVar

from . import control, files, routing
from .faults import NO_FAULT, Fault, Faults
from .messages import Request, Response

T = TypeVar("T")

SLOW_PIECES_PER_SECOND = 20


class Publisher:
    """Listens on loopback while it is entered."""

    def __init__(self, port: int = 0):
        self._lock = threading.RLock()
        self._states: dict[type, object] = {}
        self._requests: list[Request] = []
        self._cleanup = contextlib.ExitStack()
        self._port = port

    def __enter__(self) -> "Publisher":
        self._listener = Listener(self, self._port)
        self.url = f"http://127.0.0.1:{self._listener.server_port}"
        return self

    def __exit__(self, *_) -> None:
        self.reset()
        self._listener.close()

    def reset(self) -> None:
        """Forgets everything that was served, injected or recorded."""
        with self._lock:
            cleanup = self._cleanup.pop_all()
            self._states, self._requests = {}, []
        cleanup.close()

    def state(self, kind: type[T]) -> T:
        """The one instance of a class, made on first use. A reset drops it, calling its `close` if it has one."""
        with self._lock:
            if kind not in self._states:
                self._states[kind] = kind()
                if close := getattr(self._states[kind], "close", None):
                    self._cleanup.callback(close)
            return self._states[kind]

    def new_folder(self) -> Path:
        """An empty folder that lasts until the next reset."""
        with self._lock:
            return Path(self._cleanup.enter_context(tempfile.TemporaryDirectory(prefix="publisher-")))

    def requests(self, path: str = "*") -> list[Request]:
        """The requests so far whose path matches, in the order of their arrival."""
        with self._lock:
            return [request for request in self._requests if fnmatchcase(request.path, path)]

    def answer(self, request: Request) -> tuple[Response, Fault]:
        """What to send for a request, and what is to go wrong in sending it."""
        if request.path.startswith(control.PREFIX):
            return control.execute(self, request), NO_FAULT

        with self._lock:
            fault = self.state(Faults).pick(request)
            self._requests.append(request)
        request = fault.alter_request(request)
        response = (
            files.find_content(self, request)
            or routing.dispatch(self, request)
            or files.find_in_folders(self, request)
            or Response.error(404)
        )
        return fault.alter_response(response), fault


@control.command
def list_requests(publisher, path: str = "*") -> list[dict]:
    """`Publisher.requests`, with what each derives from its fields."""
    return [
        vars(request) | {"path": request.path, "query": request.query, "cookies": request.cookies}
        for request in publisher.requests(path)
    ]


class Listener(ThreadingHTTPServer):
    """One port of a publisher, served from construction to `close`."""

    request_queue_size = 128

    def __init__(self, publisher: Publisher, port: int = 0, tls: ssl.SSLContext | None = None):
        super().__init__(("127.0.0.1", port), Connection)
        self.publisher = publisher
        self.to_reset: set[socket.socket] = set()
        if tls:
            self.socket = tls.wrap_socket(self.socket, server_side=True, do_handshake_on_connect=False)
        threading.Thread(target=self.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()

    def server_bind(self) -> None:
        # The base class would also look up this machine's name, which takes seconds where there is no DNS.
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.socket.bind(self.server_address)
        self.server_port = self.socket.getsockname()[1]

    def shutdown_request(self, request) -> None:
        # An orderly shutdown would send the end of the stream ahead of the reset.
        if request in self.to_reset:
            self.to_reset.discard(request)
            self.close_request(request)
        else:
            super().shutdown_request(request)

    def close(self) -> None:
        self.shutdown()
        self.server_close()


class Connection(BaseHTTPRequestHandler):
    """One client connection, which is kept alive between requests."""

    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True
    numbers = itertools.count(1)

    def handle(self) -> None:
        self.number = next(self.numbers)
        with contextlib.suppress(ConnectionError, ssl.SSLError):  # a client may cancel, or refuse our certificate
            super().handle()

    def log_message(self, *_) -> None:
        pass

    def serve(self) -> None:
        headers = {name.lower(): value for name, value in self.headers.items()}
        body = self.rfile.read(int(headers.get("content-length", 0)))
        target = self.requestline.split()[1]
        request = Request(self.command, target, self.request_version, headers, body, self.number)
        response, fault = self.server.publisher.answer(request)

        if fault.kind in ("drop", "cut", "no_length", "long_length", "chunked_cut", "chunked_reset"):
            self.close_connection = True
        if fault.kind == "drop":
            return
        if fault.kind == "silence":
            fault.cleared.wait()

        self.send_response(response.status)
        for name, value in response.headers.items():
            self.send_header(name, value)
        if fault.kind == "no_length":
            self.send_header("Connection", "close")
        elif fault.kind == "long_length":
            self.send_header("Content-Length", str(len(response.body) + fault.after))
        elif fault.kind.startswith("chunked"):
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(response.body)))
        self.end_headers()
        if request.method != "HEAD":
            self.send_body(memoryview(response.body), fault)

    do_GET = do_HEAD = do_POST = serve

    def send_body(self, body: memoryview, fault: Fault) -> None:
        if fault.kind.startswith("chunked"):
            self.send_chunks(body, fault)
            return
        if fault.kind == "cut" or (fault.kind == "no_length" and fault.after):
            body = body[: fault.after]
        elif fault.kind == "stall":
            self.wfile.write(body[: fault.after])
            fault.cleared.wait()
            body = body[fault.after :]
        elif fault.kind == "slow":
            piece = max(fault.rate // SLOW_PIECES_PER_SECOND, 1)
            while body and not fault.cleared.wait(1 / SLOW_PIECES_PER_SECOND):
                self.wfile.write(body[:piece])
                body = body[piece:]
        if body:
            self.wfile.write(body)

    def send_chunks(self, body: memoryview, fault: Fault) -> None:
        size = fault.after or len(body) or 1
        if fault.kind != "chunked":
            body = body[:size]
        for start in range(0, len(body), size):
            self.wfile.write(b"%x\r\n%s\r\n" % (len(body[start : start + size]), body[start : start + size]))
        if fault.kind == "chunked":
            self.wfile.write(b"0\r\n\r\n")
        elif fault.kind == "chunked_reset":
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.server.to_reset.add(self.connection)
