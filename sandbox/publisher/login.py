"""The single-sign-on server. It speaks TCP on a port of its own, and lets everybody in unless it is scripted.

    login.point_at(publisher, prefix)
    login.script_login(publisher, reply={"result": 20040, "flags": 0x400}, times=1)
    ... start the launcher with "-token:" + login.PASSPORT; the game gets login.GAME_TOKEN ...
"""

import contextlib
import socket
import socketserver
import struct
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

from ..machine import Prefix
from . import login_packets
from .control import command
from .login_packets import HEADER, Fields, Packet

PASSPORT = "YH12:player:0:1001:sandbox-passport"
GAME_TOKEN = "YH12:player:0:1001:sandbox-game-token"

# The reply to each request that has one, unless a turn says otherwise.
_SESSION = {"passport": PASSPORT}
_REPLIES = {
    11: Packet(12, _SESSION),
    20: Packet(12, _SESSION),
    24: Packet(22, _SESSION),
    45: Packet(46, {}),
    49: Packet(50, {"token": GAME_TOKEN}),
    51: Packet(52, _SESSION),
    53: Packet(54, {}),
    67: Packet(68, {"token": GAME_TOKEN}),
}


@dataclass
class Turn:
    """What the server does with a request."""

    reply: Fields = field(default_factory=dict)  # the fields that differ from the usual reply's
    raw: bytes | None = None  # sent in the reply's place; b"" keeps silent
    bytewise: bool = False  # each byte in a segment of its own
    then: str = "stay"  # or "close", or "reset"
    code: int | None = None  # only for requests with this code
    times: int | None = None  # how many requests it takes; None for all


class LoginServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    request_queue_size = 256

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Client)
        self.lock = threading.Lock()
        self.turns: list[Turn] = []
        self.received: list[Packet] = []
        self.clients: set[socket.socket] = set()
        threading.Thread(target=self.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()

    def take_turn(self, request: Packet) -> Turn:
        """Records a request, and gives the oldest turn that is meant for it."""
        with self.lock:
            self.received.append(request)
            turn = next((turn for turn in self.turns if turn.code in (None, request.code) and turn.times != 0), Turn())
            if turn.times:
                turn.times -= 1
            return turn

    def close(self) -> None:
        self.shutdown()
        self.server_close()
        for client in list(self.clients):
            with contextlib.suppress(OSError):
                client.shutdown(socket.SHUT_RDWR)


class Client(socketserver.StreamRequestHandler):
    disable_nagle_algorithm = True

    def handle(self) -> None:
        self.server.clients.add(self.connection)
        try:
            with contextlib.suppress(ConnectionError):
                while (request := self.read_packet()) and self.play(self.server.take_turn(request), request):
                    pass
        finally:
            self.server.clients.discard(self.connection)

    def read_packet(self) -> Packet | None:
        header = self.rfile.read(HEADER.size)
        if len(header) < HEADER.size:
            return None
        return login_packets.decode(header + self.rfile.read(HEADER.unpack(header)[0]))

    def play(self, turn: Turn, request: Packet) -> bool:
        """Answers a request; false when the connection is to end."""
        data = turn.raw
        if data is None and (usual := _REPLIES.get(request.code)):
            data = login_packets.encode(Packet(usual.code, usual.fields | turn.reply))
        for piece in [bytes([byte]) for byte in data] if turn.bytewise else [data or b""]:
            self.wfile.write(piece)
            if turn.bytewise:
                time.sleep(0.001)
        if turn.then == "reset":
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
        return turn.then == "stay"


@command
def login_port(publisher) -> int:
    """Starts the server, unless it runs."""
    return publisher.state(LoginServer).server_address[1]


@command
def redirect_login(publisher, folder: Path) -> None:
    """Writes the file that sends a launcher to this server, into the launcher's folder or the shared one."""
    folder.mkdir(parents=True, exist_ok=True)
    text = f"[Settings]\r\nServerIp=127.0.0.1\r\nServerPort={login_port(publisher)}\r\n"
    (folder / "zqconew.ini").write_bytes(text.encode())


def point_at(publisher, prefix: Prefix) -> None:
    """Sends every launcher of a prefix to this server."""
    redirect_login(publisher, prefix.host_path(r"C:\ProgramData\Zorun\Common"))


@command
def script_login(publisher, raw: bytes | None = None, **options) -> None:
    """Adds a turn behind those there are; the options are the fields of `Turn`."""
    turn = Turn(raw=raw, **options)
    if turn.then not in ("stay", "close", "reset"):
        raise ValueError(f"there is no ending {turn.then!r}")
    publisher.state(LoginServer).turns.append(turn)


@command
def login_requests(publisher) -> list[Packet]:
    """The packets received so far, in order."""
    return list(publisher.state(LoginServer).received)


@command
def open_login_connections(publisher) -> int:
    return len(publisher.state(LoginServer).clients)
