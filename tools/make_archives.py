"""Packs what ships into build/QEL-<version>-<arch>.zip, from builds that are already made."""

import argparse
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build"
STRIP = {"x86": "i686-w64-mingw32-strip", "x64": "x86_64-w64-mingw32-strip"}
MODULES = ["QEL.exe", "QELDll.dll", "QELResource.dll", "QELSetup.exe", "ko/QELResource.dll"]

# What is linked into the modules, by the Debian package that has its licence.
THIRD_PARTY = {
    "zlib": "libz-mingw-w64-dev",
    "RapidJSON": "rapidjson-dev",
    "MinGW-w64": "mingw-w64-common",
    "GCC": "gcc-mingw-w64-base",
}


def version() -> str:
    return re.search(r"project\(QEL VERSION (\S+)", (ROOT / "CMakeLists.txt").read_text())[1]


def copy_module(arch: str, name: str, folder: Path) -> None:
    (folder / name).parent.mkdir(parents=True, exist_ok=True)
    subprocess.run([STRIP[arch], "--strip-all", "-o", folder / name, BUILD / arch / "bin" / name], check=True)


def make_archive(arch: str, output: Path) -> Path:
    name = f"QEL-{version()}-{arch}"
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch, name)
        for module in MODULES:
            if (BUILD / arch / "bin" / module).exists() or "/" not in module:
                copy_module(arch, module, folder)

        copy_module("x64", "QEL64.exe", folder)
        if arch == "x86":
            copy_module("x64", "QELDll.dll", folder / "x64")
            copy_module("x64", "QELResource.dll", folder / "x64")

        shutil.copytree(ROOT / "include", folder / "include")
        (folder / "notices").mkdir()
        for component, package in THIRD_PARTY.items():
            shutil.copy(f"/usr/share/doc/{package}/copyright", folder / "notices" / f"{component}.txt")
        return Path(shutil.make_archive(str(output / name), "zip", scratch))


if __name__ == "__main__":
    argparse.ArgumentParser(prog="./dev package", description=__doc__).parse_args()
    for each in STRIP:
        print(make_archive(each, BUILD))
