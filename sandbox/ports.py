"""Loopback ports that one test at a time may listen on, among all the suites that run on this machine.

Every prefix shares this machine's network, and the launcher's local server listens on a port that the game code fixes.
A test that needs that server takes its port here first, and gives it back when it ends: a lock file of its own in the
system's temporary folder, which every clone of the project sees, marks a port as taken.
"""

import contextlib
import fcntl
import os
import random
import socket
import tempfile
from collections.abc import Iterator
from pathlib import Path

from .machine import wait_until

LOCKS = Path(tempfile.gettempdir()) / "qel-ports"

# Below the range from which the system picks the ports of outgoing connections, so that none of those takes one of
# ours between our look and the launcher's listening; and above the sample game's own.
SPARE_PORTS = range(20_000, 32_000)


def _is_free(port: int) -> bool:
    """Whether nothing listens on the port. A port that a closed connection still holds for a while counts as free,
    as it does for a server."""
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def _try_lock(port: int):
    """The open lock file when the port is now ours; None when another test has it or something else listens."""
    if not LOCKS.exists():
        LOCKS.mkdir(exist_ok=True)
        with contextlib.suppress(OSError):
            LOCKS.chmod(0o1777)  # for every user's suites, as the temporary folder itself
    # Read-only, since a lock needs no more, and another user's file can be read.
    lock = os.fdopen(os.open(LOCKS / str(port), os.O_RDONLY | os.O_CREAT, 0o644))
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        lock.close()
        return None
    if not _is_free(port):
        lock.close()
        return None
    return lock


@contextlib.contextmanager
def reserved_port(port: int | None = None) -> Iterator[int]:
    """Holds a port for the caller until the block ends: `port` itself, waited for while another test has it, or with
    None any spare one."""
    if port is None:
        start = random.randrange(len(SPARE_PORTS))
        candidates = [SPARE_PORTS[(start + step) % len(SPARE_PORTS)] for step in range(len(SPARE_PORTS))]
        lock, port = next(((lock, each) for each in candidates if (lock := _try_lock(each))), (None, None))
        if lock is None:
            raise RuntimeError("every spare port is taken")
    else:
        lock = wait_until(lambda: _try_lock(port), f"port {port} to be free")
    with lock:
        yield port
