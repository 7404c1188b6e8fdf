"""Runs clang-tidy over src/, but for the files that have already passed as they now stand."""

import functools
import hashlib
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

PASSED = Path("build/tidy")
RUNNER = Path(__file__).resolve()
INCLUDE_FOLDERS = [Path("src"), Path("include"), Path("build/x64/generated")]
TRIPLET = "x86_64-w64-mingw32"


@functools.cache
def compiler_options() -> list[str]:
    """What Clang needs to read the sources as the x64 build does, with GCC's C++ library."""
    library = subprocess.check_output([f"{TRIPLET}-g++-posix", "-print-file-name=include/c++"], text=True).strip()
    system_folders = [library, f"{library}/{TRIPLET}", f"/usr/{TRIPLET}/include", "build/x64/third_party"]
    return [
        *(f"--target={TRIPLET}", "-std=c++20", "-nostdinc++", "-w"),
        *("-DUNICODE", "-D_UNICODE", "-DNOMINMAX", "-DWIN32_LEAN_AND_MEAN", "-D_WIN32_WINNT=0x0A00"),
        *(f"-I{folder}" for folder in INCLUDE_FOLDERS),
        *(f"-isystem{folder}" for folder in system_folders),
    ]


@functools.cache
def direct_includes(file: Path) -> set[Path]:
    names = re.findall(r'#include "(.+)"', file.read_text(encoding="utf-8"))
    return {path for name in names for folder in INCLUDE_FOLDERS if (path := folder / name).exists()}


def fingerprint(source: Path) -> str:
    """Changes with the source, with any header of ours that it reaches, and with the checks and this runner."""
    files, pending = {Path(".clang-tidy"), RUNNER}, {source}
    while pending:
        files |= pending
        pending = set().union(*map(direct_includes, pending)) - files
    return hashlib.sha256(b"".join(file.read_bytes() for file in sorted(files))).hexdigest()


def check(source: Path) -> bool:
    mark = PASSED / fingerprint(source)
    if mark.exists():
        return True
    command = ["clang-tidy", "--quiet", source, "--", *compiler_options()]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        print(result.stdout, end="", flush=True)
        return False
    mark.touch()
    return True


def largest_first(sources) -> list[Path]:
    """The longest files start first, so that none is left running alone at the end."""
    return sorted(sources, key=lambda source: source.stat().st_size, reverse=True)


def main() -> int:
    os.chdir(RUNNER.parent.parent)
    PASSED.mkdir(parents=True, exist_ok=True)
    with ThreadPoolExecutor(os.cpu_count()) as pool:
        return 0 if all(list(pool.map(check, largest_first(Path("src").rglob("*.cpp"))))) else 1


if __name__ == "__main__":
    sys.exit(main())
