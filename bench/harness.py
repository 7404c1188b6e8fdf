"""What every benchmark needs: a Windows machine, a download server, workloads and medians."""

import contextlib
import dataclasses
import json
import random
import socket
import statistics
import subprocess
import time
from collections.abc import Callable, Iterator
from pathlib import Path

from sandbox.machine import BUILD, Prefix, bound_to_us, fresh_prefix, virtual_screen, wait_until

MIB = 1 << 20
HEADING = f"{'Workload':<62}{'ours':>13}{'floor':>13}{'ratio':>8}{'target':>8}"

NGINX_SETTINGS = """
daemon off;
master_process off;
pid nginx.pid;
events {{}}
http {{
    access_log off;
    log_not_found off;
    sendfile on;
    keepalive_requests 1000000;
    client_body_temp_path temp; proxy_temp_path temp; fastcgi_temp_path temp; uwsgi_temp_path temp; scgi_temp_path temp;
    server {{ listen 127.0.0.1:{port}; root www; }}
}}
"""


@dataclasses.dataclass
class Result:
    name: str
    ours: float
    floor: float
    ratio: float
    target: float
    unit: str

    @property
    def met(self) -> bool:
        return self.ratio <= self.target


@dataclasses.dataclass
class Bench:
    prefix: Prefix
    www: Path  # the folder that is served at `url`
    url: str
    scale: float
    runs: int
    results: list[Result] = dataclasses.field(default_factory=list)

    def scaled(self, amount: int) -> int:
        return max(1, round(amount * self.scale))

    def program(self, name: str, *arguments: str | Path) -> dict[str, float]:
        """Runs a benchmark program, and gives the figures that it printed (see measure.h)."""
        texts = [self.prefix.windows_path(each) if isinstance(each, Path) else each for each in arguments]
        result = self.prefix.run(BUILD / "x64" / "bench" / f"{name}.exe", *texts, timeout=900)
        if result.returncode != 0:
            command = f"{name} {' '.join(texts)}"
            raise RuntimeError(f"{command} failed with exit code {result.returncode}:\n{result.stdout}")
        return json.loads(result.stdout.splitlines()[-1])

    def medians(self, *contenders: Callable[[], float]) -> list[float]:
        """The median figure of each contender. They take turns, so that a noisy moment hits them all."""
        rounds = [[contender() for contender in contenders] for _ in range(self.runs)]
        return [statistics.median(figures) for figures in zip(*rounds)]

    def report(self, name: str, ours: float, floor: float, target: float, unit: str = "s") -> None:
        """Records a result; `target` is the highest ratio allowed. For a plain limit, pass it as the floor, with 1."""
        result = Result(name, ours, floor, ours / floor, target, unit)
        self.results.append(result)
        figures = f"{ours:>9.3f} {unit:<3}{floor:>9.3f} {unit:<3}{result.ratio:>8.2f}{target:>8.2f}"
        print(f"{name:<62}{figures}{'' if result.met else '  MISSED'}", flush=True)


def time_shell(command: str) -> float:
    """The seconds that a native command line takes."""
    start = time.perf_counter()
    subprocess.run(["bash", "-o", "pipefail", "-c", command], check=True)
    return time.perf_counter() - start


def write_game_data(path: Path, size: int, seed: int = 1) -> None:
    """Writes a file that deflates to about half its size, as game data does."""
    generator = random.Random(seed)
    words = [generator.randbytes(generator.randint(4, 12)) for _ in range(256 if size < MIB else 4096)]
    path.parent.mkdir(parents=True, exist_ok=True)
    pool = b"".join(generator.choices(words, k=min(size, 8 * MIB) // 4 + 1))
    with open(path, "wb") as file:
        for offset in range(0, size, MIB):
            length = min(MIB, size - offset)
            start = generator.randrange(len(pool) - length + 1)
            file.write(pool[start : start + length])


@contextlib.contextmanager
def start_bench(scale: float, runs: int) -> Iterator[Bench]:
    with virtual_screen() as display, fresh_prefix(display) as prefix:
        home = prefix.folder / "nginx"
        (home / "www").mkdir(parents=True)
        with _nginx(home) as url:
            yield Bench(prefix, home / "www", url, scale, runs)


@contextlib.contextmanager
def _nginx(home: Path) -> Iterator[str]:
    with socket.create_server(("127.0.0.1", 0)) as probe:
        address = probe.getsockname()
    (home / "nginx.conf").write_text(NGINX_SETTINGS.format(port=address[1]))

    def listening() -> bool:
        with socket.socket() as client:
            return client.connect_ex(address) == 0

    with subprocess.Popen(bound_to_us("/usr/sbin/nginx", "-p", home, "-c", "nginx.conf", "-e", "stderr")) as server:
        try:
            wait_until(listening, "nginx")
            yield f"http://127.0.0.1:{address[1]}"
        finally:
            server.terminate()
