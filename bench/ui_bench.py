"""What the main window's progress line costs the window's thread."""

from bench.harness import Bench


def run(bench: Bench) -> None:
    modes = ("rising", "marquee", "floor")
    *shares, floor = bench.medians(*(lambda mode=mode: bench.program("ui_bench", mode)["percent"] for mode in modes))
    for mode, percent in zip(modes, shares):
        bench.report(f"Progress line, {mode}: share of a core (bare timer {floor:.1f} %)", percent, 5, 1, "%")
