"""Runs the benchmarks, prints their results and writes them to build/bench.json."""

import argparse
import dataclasses
import importlib
import json
import sys
from pathlib import Path

from bench.harness import HEADING, start_bench
from sandbox.machine import BUILD


def main() -> int:
    known = sorted(path.stem.removesuffix("_bench") for path in Path(__file__).parent.glob("*_bench.py"))
    parser = argparse.ArgumentParser(prog="./dev bench", description=__doc__)
    parser.add_argument("names", nargs="*", metavar="NAME", help=f"of {', '.join(known)}; all by default")
    parser.add_argument("--scale", type=float, default=1.0, help="shrink or grow the workloads by this factor")
    parser.add_argument("--runs", type=int, default=5, help="how many runs each median is taken from")
    options = parser.parse_args()
    if unknown := set(options.names) - set(known):
        parser.error(f"no such benchmark: {', '.join(sorted(unknown))}")

    print(HEADING)
    results = []
    for name in options.names or known:
        with start_bench(options.scale, options.runs) as bench:
            importlib.import_module(f"bench.{name}_bench").run(bench)
            results += bench.results

    (BUILD / "bench.json").write_text(json.dumps([dataclasses.asdict(result) for result in results], indent=2) + "\n")
    return 0 if all(result.met for result in results) else 1


if __name__ == "__main__":
    sys.exit(main())
