"""Checks that includes under src/ point only down the layers that src/CMakeLists.txt declares, and, inside a layer,
only down the order of its folders, which every layer that has folders gives. A file directly in a layer's folder stands
above them all."""

import re
import sys
from pathlib import Path

SOURCES = Path(__file__).resolve().parent.parent / "src"


def declarations() -> list[tuple[str, list[str], list[str]]]:
    """Each layer with the layers directly below it and its folders, lowest first (none for a layer without any)."""
    text = re.sub(r"#.*", "", (SOURCES / "CMakeLists.txt").read_text())
    found = []
    for declaration in re.findall(r"qel_add_layer\(([^)]*)\)", text):
        name, *rest = declaration.split()
        lower, _, folders = " ".join(rest).partition("FOLDERS")
        found.append((name, lower.split(), folders.split()))
    return found


def reachable_layers() -> dict[str, set[str]]:
    """For each layer: itself and all that lie below it."""
    layers: dict[str, set[str]] = {}
    for name, lower, _ in declarations():
        layers[name] = {name}.union(*(layers[each] for each in lower))
    return layers


def folder_of(path: str) -> str:
    """The folder of a path inside its layer; "" for a file directly in the layer's folder."""
    parts = path.split("/")
    return parts[0] if len(parts) > 1 else ""


def folder_fault(order: list[str], source: str, target: str) -> str | None:
    """Why a file in folder `source` may not include one in folder `target` of the same layer, if it may not."""
    if source == target or source == "" or source not in order or (target and target not in order):
        return None  # a folder without its place is a fault of its own
    if target == "" or order.index(target) > order.index(source):
        return f"{source} may not include from {target or 'the layer itself'}, which stands above it"
    return None


def file_faults(layers: dict[str, set[str]], layer: str, order: list[str], file: Path) -> list[str]:
    where = file.relative_to(SOURCES)
    source = folder_of(file.relative_to(SOURCES / layer).as_posix())
    faults = []
    for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
        match = re.match(r'#include "(\w+)/([\w/.]+)"', line)
        if not match or match[1] not in layers:
            continue
        if match[1] not in layers[layer]:
            faults.append(f"src/{where.as_posix()}:{number}: {layer} may not include from {match[1]}")
        elif match[1] == layer and (fault := folder_fault(order, source, folder_of(match[2]))):
            faults.append(f"src/{where.as_posix()}:{number}: {fault}")
    return faults


def undeclared_folders(layer: str, order: list[str]) -> list[str]:
    folder = SOURCES / layer
    present = {path.name for path in folder.iterdir() if path.is_dir()} if folder.is_dir() else set()
    return [
        f"src/{layer}/{name}: a folder that the order of {layer} doesn't name" for name in sorted(present - set(order))
    ]


def main() -> int:
    layers = reachable_layers()
    faults = []
    for layer, _, order in declarations():
        faults += undeclared_folders(layer, order)
        for file in sorted((SOURCES / layer).rglob("*.[ch]*")):
            faults += file_faults(layers, layer, order, file)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
