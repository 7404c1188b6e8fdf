"""Unpacking a game: 512 MiB in 2,000 files, from a zip archive and from a cabinet."""

import shutil

from bench.harness import MIB, Bench, write_game_data
from tools.packages import read_tree, write_package

SMALL_FILE_SIZE = 64 * 1024
LARGE_FILE_COUNT = 10


def run(bench: Bench) -> None:
    home = bench.prefix.drive_c / "unpack"
    total_size, small_count = bench.scaled(512 * MIB), bench.scaled(2000 - LARGE_FILE_COUNT)
    large_size = (total_size - small_count * SMALL_FILE_SIZE) // LARGE_FILE_COUNT
    for number, size in enumerate([large_size] * LARGE_FILE_COUNT + [SMALL_FILE_SIZE] * small_count):
        write_game_data(home / "game" / f"folder{number % 20}" / f"file{number}.dat", size, seed=number)

    for kind, floor_name in (("zip", "inflate and write"), ("cab", "FDI")):
        archive = write_package(read_tree(home / "game"), home / f"game.{kind}").parts[0]
        peaks = []

        def unpack(role: str) -> dict[str, float]:
            shutil.rmtree(home / "out", ignore_errors=True)
            figures = bench.program("unpack_bench", f"{role}-{kind}", archive, home / "out")
            if sum(entry.size for entry in read_tree(home / "out")) < total_size - LARGE_FILE_COUNT:
                raise RuntimeError(f"{role}-{kind} left out part of the game")
            return figures

        def ours() -> float:
            figures = unpack("ours")
            peaks.append(figures["peak_mib"])
            return figures["seconds"]

        seconds, floor = bench.medians(ours, lambda: unpack("floor")["seconds"])
        bench.report(f"Unpack a {kind}, against bare {floor_name}", seconds, floor, 1.25)
        bench.report(f"Unpack a {kind}: memory above idle", max(peaks), 64, 1, "MiB")
    shutil.rmtree(home)
