"""Checks that includes under src/ point only down the layers that src/CMakeLists.txt declares."""

import re
import sys
from pathlib import Path

SOURCES = Path(__file__).resolve().parent.parent / "src"


def reachable_layers() -> dict[str, set[str]]:
    """For each layer: itself and all that lie below it."""
    layers: dict[str, set[str]] = {}
    for declaration in re.findall(r"qel_add_layer\((.*)\)", (SOURCES / "CMakeLists.txt").read_text()):
        name, *lower = declaration.split()
        layers[name] = {name}.union(*(layers[each] for each in lower))
    return layers


def main() -> int:
    layers = reachable_layers()
    faults = [
        f"src/{file.relative_to(SOURCES)}:{number}: {layer} may not include from {match[1]}"
        for layer, allowed in layers.items()
        for file in sorted((SOURCES / layer).rglob("*.[ch]*"))
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1)
        if (match := re.match(r'#include "(\w+)/', line)) and match[1] in layers.keys() - allowed
    ]
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
