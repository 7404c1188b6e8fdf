"""Object manifests. "Ours" is a whole job, from fetching the manifest to saving the record."""

import base64
import gzip
import io
import os
import shutil
from collections.abc import Callable
from pathlib import Path

from bench.harness import MIB, Bench, time_shell, write_game_data
from tools.pack_manifest import Entry, ObjectStore, make_key

MOST_MEMORY_MIB = 128


class Workloads:
    def __init__(self, bench: Bench):
        self.bench = bench
        self.work = bench.prefix.drive_c / "Bench"
        self.store = ObjectStore(bench.www / "objects", level=1)

    def one_large_file(self) -> None:
        source = self.work / "source" / "large.bin"
        write_game_data(source, self.bench.scaled(1024 * MIB))
        with open(source, "rb") as plain, gzip.open(self.bench.www / "large.gz", "wb", 1) as packed:
            shutil.copyfileobj(plain, packed, MIB)

        def native() -> float:
            url = f"{self.bench.url}/large.gz"
            return time_shell(f"curl -sf --noproxy '*' {url} | gzip -d > '{self.empty_game() / source.name}'")

        ours, floor, gzip_time = self.bench.medians(*self.installers("large"), native)
        self.bench.report("Manifest: install of 1 GiB", ours, floor, 1)
        self.bench.report("Manifest: the same, against native curl | gzip -d", ours, gzip_time, 1)

    def slow_disk(self) -> None:
        """The first file can't be moved into place for a while, so the downloads run as far ahead as they may."""
        write_game_data(self.work / "source" / "first.bin", 1000)
        write_game_data(self.work / "source" / "second.bin", 512 * MIB)
        self.store.pack(self.work / "source", "slow")
        figures = self.job("stalled-install", "slow", self.empty_game())
        name = "Manifest: peak memory above idle, fast server and slow disk"
        self.bench.report(name, figures["peak_mib"], MOST_MEMORY_MIB, 1, "MiB")

    def many_small_files(self) -> None:
        for number in range(self.bench.scaled(2000)):
            path = self.work / "source" / f"folder{number // 50}" / f"file{number}.bin"
            write_game_data(path, 1000 + number * 37 % 16000, number)
        ours, floor = self.bench.medians(*self.installers("small"))
        self.bench.report("Manifest: install of 2,000 small files", ours, floor, 1.2)

    def nothing_to_do(self) -> None:
        count = self.bench.scaled(50_000)
        ours, tenth = self.bench.medians(self.idle_patcher("all", count), self.idle_patcher("tenth", count // 10))
        self.bench.report("Manifest: nothing to do in 50,000 files, against 5,000", ours, tenth, 12)

    def idle_patcher(self, release: str, count: int) -> Callable[[], float]:
        """Only the manifest is published: a patch that wanted anything more would fail."""
        game, entries = self.work / release, {}
        for number in range(count):
            folder, name, content = f"folder{number // 250}", f"file{number}.bin", str(number).encode()
            (game / folder).mkdir(parents=True, exist_ok=True)
            (game / folder / name).write_bytes(content)
            entries[make_key(f"{folder}\\{name}")] = Entry.of(io.BytesIO(content))
        self.store.write_manifest(release, entries)

        self.job("patch", release, game)  # makes the record
        return lambda: self.job("patch", release, game)["seconds"]

    def installers(self, release: str) -> tuple[Callable[[], float], Callable[[], float]]:
        """Publishes the source folder. Gives ours and the floor, each fetching it into an empty folder."""
        game, lines = self.bench.prefix.windows_path(self.empty_game()), []
        for key, entry in self.store.pack(self.work / "source", release).items():
            lines.append(f"{game}\\{base64.b64decode(key).decode()}")
            lines += [f"/objects/{key}.{index}.{digest}.zrgz" for index, digest in enumerate(entry.objects)]
        names = self.work / "names.txt"
        names.write_text("\n".join(lines))
        os.sync()  # or our write-through moves wait for the disk to take the workload itself

        def floor() -> float:
            self.empty_game()
            return self.bench.program("manifest_bench", "floor", names, self.bench.url.rpartition(":")[2])["seconds"]

        return lambda: self.job("install", release, self.empty_game())["seconds"], floor

    def job(self, role: str, release: str, game: Path) -> dict[str, float]:
        return self.bench.program("manifest_bench", role, f"{self.bench.url}/objects", release, game)

    def empty_game(self) -> Path:
        shutil.rmtree(self.work / "game", ignore_errors=True)
        (self.work / "game").mkdir()
        return self.work / "game"


def run(bench: Bench) -> None:
    workloads = Workloads(bench)
    for workload in (
        workloads.one_large_file,
        workloads.many_small_files,
        workloads.nothing_to_do,
        workloads.slow_disk,
    ):
        workloads.work.mkdir()
        workload()
        shutil.rmtree(workloads.work)
        shutil.rmtree(workloads.store.folder)
