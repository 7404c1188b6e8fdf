"""The patch engine: downloads, the local check and deltas. But for the delta, "ours" is a whole patch job."""

import gzip
import os
import random
import shutil
import zlib
from collections.abc import Iterable
from pathlib import Path

from bench.harness import MIB, Bench, time_shell, write_game_data
from tools import delta
from tools.pack_release import Content, Entry, Release

RELEASE_TIME = 1_700_000_000
MOST_MEMORY_MIB = 64


class Workloads:
    def __init__(self, bench: Bench):
        self.bench = bench
        self.work = bench.prefix.drive_c / "Bench"
        self.peaks: list[float] = []

    def one_large_file(self) -> None:
        write_game_data(self.work / "source" / "large.bin", self.bench.scaled(1024 * MIB))
        [entry] = self.publish("large")

        def native() -> float:
            url = f"{self.bench.url}/large/{entry.whole_name(400)}"
            return time_shell(f"curl -sf --noproxy '*' {url} | gzip -d > '{self.empty_game() / entry.name}'")

        ours, floor, gzip_time = self.bench.medians(*self.downloaders("large", [entry]), native)
        self.bench.report("Patch: one 1 GiB file, whole", ours, floor, 1.15)
        self.bench.report("Patch: the same, against native curl | gzip -d", ours, gzip_time, 1)

    def many_small_files(self) -> None:
        for number in range(self.bench.scaled(2000)):
            path = self.work / "source" / f"folder{number // 50}" / f"file{number}.bin"
            write_game_data(path, 1000 + number * 37 % 16000, number)
        ours, floor = self.bench.medians(*self.downloaders("small", self.publish("small")))
        self.bench.report("Patch: 2,000 small files", ours, floor, 1.3)

    def nothing_to_do(self) -> None:
        paths = [self.work / "game" / f"folder{n // 250}" / f"file{n}.bin" for n in range(self.bench.scaled(50_000))]
        for path in paths:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(b"current")
            os.utime(path, (RELEASE_TIME, RELEASE_TIME))
        self.publish_list("all", paths)
        self.publish_list("tenth", paths[: len(paths) // 10])

        names = self.names(paths)
        ours, floor, tenth = self.bench.medians(
            lambda: self.patch("all"), lambda: self.floor("ask-floor", names), lambda: self.patch("tenth")
        )
        self.bench.report("Patch: nothing to do in 50,000 files", ours, floor, 3)
        self.bench.report("Patch: the same, against our own time for 5,000", ours, tenth, 12)

    def checksums(self) -> None:
        paths = [self.work / "game" / f"data{number}.bin" for number in range(16)]
        for number, path in enumerate(paths):
            write_game_data(path, self.bench.scaled(64 * MIB), number)
        self.publish_list("sums", paths)

        def check() -> float:
            for path in paths:
                path.touch()
            return self.patch("sums")

        names = self.names(paths)
        ours, floor = self.bench.medians(check, lambda: self.floor("sum-floor", names))
        self.bench.report("Patch: checksum of 1 GiB of local files", ours, floor, 1.15)

    def short_delta_commands(self) -> None:
        old, delta_file = self.work / "old.bin", self.work / "old.delta"
        write_game_data(old, self.bench.scaled(512 * MIB))
        new = write_scattered_delta(old, delta_file)
        with open(old, "rb") as file:
            os.fsync(file)  # or the move that ends our first runs waits for the disk to take the workload itself

        def apply() -> float:
            target = self.empty_game() / "data.bin"
            target.hardlink_to(old)
            return self.ours("delta", target, delta_file, str(new.checksum), str(new.size))

        ours, floor = self.bench.medians(apply, lambda: self.floor("copy-floor", old, self.empty_game() / "data.bin"))
        self.bench.report("Patch: a 1 % delta of a 512 MiB file, in a million commands", ours, floor, 1.5)

    def shuffled_copies(self) -> None:
        old, delta_file = self.work / "old.bin", self.work / "old.delta"
        write_game_data(old, self.bench.scaled(256 * MIB))
        new = write_shuffled_delta(old, delta_file, self.bench.scaled(150_000))
        with open(old, "rb") as file:
            os.fsync(file)

        def apply() -> float:
            target = self.empty_game() / "data.bin"
            target.hardlink_to(old)
            return self.ours("delta", target, delta_file, str(new.checksum), str(new.size))

        ours, floor = self.bench.medians(apply, lambda: self.floor("copy-floor", old, self.empty_game() / "data.bin"))
        self.bench.report("Patch: a delta of 150,000 copies in shuffled order, 256 MiB", ours, floor, 1.5)

    def downloaders(self, location: str, entries: list[Entry]):
        """Ours and the floor, each fetching a whole release into an empty folder."""
        addresses = [f"/{location}/{entry.whole_name(400)}".replace("\\", "/") for entry in entries]
        paths = [self.work.joinpath("game", *entry.name.split("\\")) for entry in entries]
        names = self.names(name for pair in zip(addresses, paths) for name in pair)

        def ours() -> float:
            self.empty_game()
            return self.patch(location)

        def floor() -> float:
            self.empty_game()
            return self.floor("download-floor", names, self.bench.url.rpartition(":")[2])

        return ours, floor

    def publish(self, location: str) -> list[Entry]:
        return Release(self.bench.www / location, level=1).pack(self.work / "source", time=RELEASE_TIME)

    def publish_list(self, location: str, paths: list[Path]) -> None:
        """Only the list: a patch that wanted anything more would fail."""
        names = ("\\".join(path.relative_to(self.work / "game").parts) for path in paths)
        entries = [Entry(name, Content.of(path), RELEASE_TIME) for name, path in zip(names, paths)]
        Release(self.bench.www / location).write_list(entries)

    def names(self, names: Iterable[str | Path]) -> Path:
        """A file with the names that a floor works through."""
        lines = (self.bench.prefix.windows_path(name) if isinstance(name, Path) else name for name in names)
        (self.work / "names.txt").write_text("\n".join(lines))
        return self.work / "names.txt"

    def empty_game(self) -> Path:
        shutil.rmtree(self.work / "game", ignore_errors=True)
        (self.work / "game").mkdir()
        return self.work / "game"

    def patch(self, location: str) -> float:
        return self.ours("patch", f"{self.bench.url}/{location}", self.work / "game")

    def ours(self, *arguments: str | Path) -> float:
        figures = self.bench.program("patch_bench", *arguments)
        self.peaks.append(figures["peak_mib"])
        return figures["seconds"]

    def floor(self, *arguments: str | Path) -> float:
        return self.bench.program("patch_bench", *arguments)["seconds"]


def write_scattered_delta(old: Path, target: Path) -> Content:
    """Writes a delta that replaces the last 10 of every 1,000 bytes, and gives what it makes."""
    generator = random.Random(1)
    new = Content(0, 0)
    with open(old, "rb") as source, gzip.open(target, "wb", 1) as stream:
        stream.write(delta.HEADER)
        while kept := source.read(1000)[:990]:
            added = generator.randbytes(10)
            stream.write(delta.encode_copy(new.size, len(kept)) + delta.encode_add(added))
            new = Content(new.size + len(kept + added), zlib.adler32(kept + added, new.checksum))
        stream.write(delta.END)
    return new


def write_shuffled_delta(old: Path, target: Path, count: int) -> Content:
    """Writes a delta that copies the whole file in `count` pieces of random lengths, in random order."""
    generator = random.Random(2)
    content = old.read_bytes()
    cuts = sorted({0, len(content), *generator.sample(range(1, len(content)), count - 1)})
    pieces = list(zip(cuts, cuts[1:]))
    generator.shuffle(pieces)

    new = Content(0, 0)
    with gzip.open(target, "wb", 1) as stream:
        stream.write(delta.HEADER)
        for start, end in pieces:
            stream.write(delta.encode_copy(start, end - start))
            new = Content(new.size + end - start, zlib.adler32(content[start:end], new.checksum))
        stream.write(delta.END)
    return new


def run(bench: Bench) -> None:
    workloads = Workloads(bench)
    for workload in (
        workloads.one_large_file,
        workloads.many_small_files,
        workloads.nothing_to_do,
        workloads.checksums,
        workloads.short_delta_commands,
        workloads.shuffled_copies,
    ):
        workloads.work.mkdir()
        workload()
        shutil.rmtree(workloads.work)
    bench.report("Patch: peak memory above idle, in any of these", max(workloads.peaks), MOST_MEMORY_MIB, 1, "MiB")
