"""The release packer's deltas, against xdelta3 -9 on the same files. Everything here runs on Linux."""

import random
import shutil
import subprocess
import time
from pathlib import Path

from bench.harness import MIB, Bench, write_game_data
from tools.pack_release import make_checked_delta

FILES = 8
SMALLEST, LARGEST = 32 * MIB, 128 * MIB
CHANGED_SHARE = 0.01
LONGEST_CHANGE = 512


def write_changed(old: Path, new: Path, seed: int) -> None:
    """Writes `old` changed in scattered places: about half the changes insert new bytes, the others delete.

    The inserted bytes are random, so that neither tool can shrink them: the sizes compare what the two find and how
    tightly they write it, not the compression that follows (xdelta3's own is stronger than the gzip of ours).
    """
    generator = random.Random(f"changes {seed}")  # apart from the old file's own generator, whose bytes it would repeat
    content = old.read_bytes()
    count = round(len(content) * CHANGED_SHARE / (LONGEST_CHANGE / 2))
    pieces, done = [], 0
    for spot in sorted(generator.randrange(len(content)) for _ in range(count)):
        if spot < done:
            continue
        pieces.append(content[done:spot])
        length = generator.randint(1, LONGEST_CHANGE)
        if generator.random() < 0.5:
            pieces.append(generator.randbytes(length))
            done = spot
        else:
            done = spot + length
    pieces.append(content[done:])
    new.write_bytes(b"".join(pieces))


def xdelta3(old: Path, new: Path, delta: Path) -> int:
    subprocess.run(["xdelta3", "-e", "-9", "-f", "-s", old, new, delta], check=True)
    return delta.stat().st_size


def run(bench: Bench) -> None:
    work = bench.prefix.folder / "pack"
    work.mkdir()
    pairs = [(work / f"old{number}.bin", work / f"new{number}.bin") for number in range(FILES)]
    for number, (old, new) in enumerate(pairs):
        write_game_data(old, bench.scaled(SMALLEST + (LARGEST - SMALLEST) * number // (FILES - 1)), number)
        write_changed(old, new, number)

    sizes: dict[str, list[int]] = {}

    def timed(name: str, make) -> float:
        start = time.perf_counter()
        sizes[name] = [make(old, new) for old, new in pairs]
        return time.perf_counter() - start

    ours, theirs = bench.medians(
        lambda: timed("ours", lambda old, new: len(make_checked_delta(old, new))),
        lambda: timed("xdelta3", lambda old, new: xdelta3(old, new, work / "delta")),
    )
    worst = max(range(FILES), key=lambda number: sizes["ours"][number] / sizes["xdelta3"][number])
    kib = [sizes[name][worst] / 1024 for name in ("ours", "xdelta3")]
    bench.report(f"Pack: delta size against xdelta3 -9, the worst of {FILES} files", *kib, 1.1, "KiB")
    bench.report(f"Pack: time for the {FILES} deltas, against xdelta3 -9", ours, theirs, 2)
    shutil.rmtree(work)
