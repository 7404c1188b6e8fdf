"""What the publisher's pages learn about a launcher and its machine."""

import concurrent.futures
import contextlib
import json
import os
import re
import signal
import socket
import time
import urllib.error
import urllib.request
from pathlib import Path

import pytest

from sandbox.launcher import FOLDER_PANE, MESSAGE_BOX, Game
from sandbox.machine import PATIENCE, SLOWDOWN, wait_until
from sandbox.ports import reserved_port
from sandbox.publisher import machines

GAME_WITH_MACHINE_ID = 74245
STATUS = b'{"product" : "QEL", "status" : "running"}'


def is_listening(game: Game) -> bool:
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", game.code & 0xFFFF)) == 0


def unaccepted_connections(port: int) -> int:
    """How many connections wait in the queue of the socket that listens on `port` (on any address)."""
    for line in Path("/proc/net/tcp").read_text().splitlines()[1:]:
        _, local, _, state, queues, *_ = line.split()
        if state == "0A" and int(local.split(":")[1], 16) == port:
            return int(queues.split(":")[1], 16)
    return 0


class LocalServer:
    """A game's local server, as the pages of this machine reach it.

    Wine's HTTP service now and then sleeps through a new connection: the connection stays in the queue of the
    listening socket, unaccepted, until another connection of the service has news, and the service never hands the
    request on. A page would wait until the run ends and the service resets it. So this holds a connection of its own
    open, with a request that never ends, and when a request has waited unaccepted for a while, sends one byte more of
    it: that wakes the service, which then takes the waiting connection. It says each time it had to, since the
    launcher is not at fault there."""

    UNACCEPTED_PATIENCE = 2 * float(SLOWDOWN)  # seconds; the service takes a connection in milliseconds

    def __init__(self, game: Game):
        self.port = game.code & 0xFFFF
        self.direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        self.line: socket.socket | None = None
        self.wakes = 0

    def __enter__(self) -> "LocalServer":
        return self

    def __exit__(self, *_) -> None:
        if self.line:
            self.line.close()

    def wait_until_listening(self) -> None:
        # The first connection that gets through becomes the line: opening it later could meet another one closing,
        # which is when the service sleeps through a connection.
        def connected() -> bool:
            line = socket.socket()
            if line.connect_ex(("127.0.0.1", self.port)) != 0:
                line.close()
                return False
            self.line = line
            return True

        wait_until(connected, "the server")
        self.line.sendall(f"GET /qel/status/ HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\nX-Wake: ".encode())
        wait_until(lambda: unaccepted_connections(self.port) == 0, "the service to take the connection")

    def open(self, path: str, origin: str | None):
        """The answer to a request for `path`, from the page of `origin` or from a program when there is none."""
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}")
        if origin:
            request.add_header("Origin", origin)
        with concurrent.futures.ThreadPoolExecutor(1) as pool:
            answer = pool.submit(self.direct.open, request, timeout=PATIENCE)
            waiting_since: list[float] = []
            wait_until(lambda: answer.done() or self._wake_if_asleep(waiting_since), f"an answer for {path}")
            return answer.result()

    def _wake_if_asleep(self, waiting_since: list[float]) -> bool:
        if not unaccepted_connections(self.port):
            waiting_since.clear()
        elif not waiting_since:
            waiting_since.append(time.monotonic())
        elif time.monotonic() - waiting_since[0] > self.UNACCEPTED_PATIENCE and self.line:
            print(f"Wine's HTTP service left a connection unaccepted for {self.UNACCEPTED_PATIENCE:.0f} s; woke it")
            self.wakes += 1
            self.line.sendall(b"x")
            waiting_since.clear()
        return False


def fetch(server: LocalServer, path: str, origin: str | None = None, allowed: str | None = "*") -> bytes:
    """The body of an answer that the page of `origin` may read, or a program when there is none."""
    with server.open(path, origin) as answer:
        assert (answer.status, answer.reason) == (200, "OK")
        assert answer.headers["Content-Type"] == "application/json"
        assert answer.headers["Access-Control-Allow-Origin"] == allowed
        return answer.read()


def refused(server: LocalServer, path: str, origin: str) -> bool:
    with pytest.raises(urllib.error.HTTPError) as answer:
        server.open(path, origin)
    return (
        answer.value.code == 403
        and not answer.value.read()
        and "Access-Control-Allow-Origin" not in answer.value.headers
    )


@pytest.fixture
def port():
    with reserved_port() as port:
        yield port


def start_at_the_folder_pane(launcher, port: int):
    """A launch of a game that isn't installed, waiting at its first window, with its local server answering."""
    game = Game(launcher, code=0x20000 + port)
    game.write_sample()
    game.publish_package()
    run = launcher.start("-mode:launch", game.switch)
    launcher.wait_for(FOLDER_PANE)
    assert fetch(LocalServer(game), "/qel/status/") == STATUS
    return game, run


def test_a_run_answers_for_as_long_as_it_lasts(launcher, port):
    game, run = start_at_the_folder_pane(launcher, port)
    launcher.press(FOLDER_PANE, "btn_cancel")
    launcher.press(MESSAGE_BOX, "btn_black_yes")
    launcher.finish(run)
    wait_until(lambda: not is_listening(game), "the port to close")


@contextlib.contextmanager
def hung_http_service(prefix):
    """Freezes the process that runs the system's HTTP service in the prefix, as a request that it can't cope with
    leaves it, until the block ends."""
    (service,) = (
        process
        for process in Path("/proc").iterdir()
        if process.name.isdigit() and str(prefix.folder).encode() in read_or_nothing(process / "environ")
        if b"http.sys" in read_or_nothing(process / "maps")
    )
    os.kill(int(service.name), signal.SIGSTOP)
    try:
        yield
    finally:
        os.kill(int(service.name), signal.SIGCONT)


def read_or_nothing(path: Path) -> bytes:
    try:
        return path.read_bytes()
    except OSError:
        return b""


def test_a_run_ends_soon_although_the_http_service_hangs(launcher, port):
    launcher.prefix.close_windows_at_once()
    _, run = start_at_the_folder_pane(launcher, port)

    with hung_http_service(launcher.prefix):
        launcher.press(FOLDER_PANE, "btn_cancel")
        launcher.press(MESSAGE_BOX, "btn_black_yes")
        cancelled = time.monotonic()
        launcher.finish(run)
        assert time.monotonic() - cancelled < 2


def test_a_pc_information_run_describes_the_machine_to_the_publishers_pages_alone(launcher):
    game = Game(launcher, code=GAME_WITH_MACHINE_ID)
    game.describe()
    with reserved_port(game.code & 0xFFFF), LocalServer(game) as server:
        # As any page can make it.
        run = launcher.start_link(f"-mode:getpcinfo {game.switch}")
        server.wait_until_listening()

        # The run serves for a while and then ends, however busy the machine is: the quick answers come first, and
        # the slow one is asked for at once, so that none of them waits for another.
        page = launcher.publisher.url
        assert re.fullmatch(rb'\{"MachineID" : "[0-9A-F]{32}"\}', fetch(server, "/getmachineid", allowed=None))
        for other in ("https://evil.example", page.replace("http:", "https:"), f"{page}.evil.example", "null"):
            assert refused(server, "/getmachineid", other) and refused(server, "/getpcinfo", other), other
        assert fetch(server, "/qel/status/", origin="https://evil.example") == STATUS
        began = time.monotonic()
        facts = json.loads(fetch(server, "/getpcinfo", origin=page, allowed=page))
        print(f"the PC information took {time.monotonic() - began:.1f} s")
        assert list(facts) == "OS CPU RAM DirectX Video VideoDriverName VideoDriverVersion Sound DiskFree".split()
        assert "Windows" in facts["OS"] and re.fullmatch(r"C:\\\d+MB", facts["DiskFree"][0])
        assert launcher.finish(run) == 0


def test_registration_needs_a_token(launcher, game):
    assert launcher.run("-mode:registermid", game.switch) != 0
    assert launcher.run("-mode:registermid", game.switch, "-registermidtoken:abc") == 0
    assert [machine["req"] for machine in machines.registered_machines(launcher.publisher)] == ["abc"]
