"""The package packer as a command: other tools can read what it writes, and its setup programs install."""

import random
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

ROOT = Path(__file__).parents[3]
TREE = {
    "Game.exe": b"the program",
    "data/empty.dat": b"",
    "data/large.pak": random.Random(1).randbytes(900_000) + bytes(2_000_000),
    "data/지도/첫 번째.map": b"a map",
}


def read_tree(folder: Path) -> dict[str, bytes]:
    return {str(path.relative_to(folder)): path.read_bytes() for path in folder.rglob("*") if path.is_file()}


def pack(*arguments) -> None:
    subprocess.run([sys.executable, "-m", "tools.packages", *map(str, arguments)], cwd=ROOT, check=True)


@pytest.fixture
def game(tmp_path) -> Path:
    for name, content in TREE.items():
        path = tmp_path / "game" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
    return tmp_path / "game"


@pytest.mark.parametrize("options", [[], ["--zip64"]])
def test_a_zip_is_also_an_ordinary_one(game, tmp_path, options):
    pack("archive", game, tmp_path / "game.zip", *options)
    with zipfile.ZipFile(tmp_path / "game.zip") as archive:
        assert {name: archive.read(name) for name in archive.namelist()} == TREE


def test_a_set_of_cabinets_is_also_an_ordinary_one(game, tmp_path):
    pack("archive", game, tmp_path / "www" / "game.cab", "--part-size", 200_000)
    sizes = [part.stat().st_size for part in (tmp_path / "www").glob("game.c*")]
    assert len(sizes) == 5 and max(sizes) <= 200_000

    subprocess.run(["cabextract", "-q", "-d", tmp_path / "out", tmp_path / "www" / "game.cab"], check=True)
    assert read_tree(tmp_path / "out") == TREE


def test_a_setup_program_runs_the_launcher_that_it_carries(game, tmp_path, build, prefix):
    launcher = tmp_path / "launcher"
    launcher.mkdir()
    shutil.copy(build / "tests" / "setup_library.dll", launcher / "QELDll.dll")
    (launcher / "7.dat").write_bytes(b"the description")
    program = prefix.drive_c / "게임 설치.exe"
    common = "--host", build / "bin" / "QELSetup.exe", "--launcher", launcher, "--game-code", 7, "--source", game

    split = "--part-size", 300_000
    for number, options in enumerate([(), split, ("--format", "cab", *split), ("--kind", "separate_parts")]):
        pack("setup", program, *common, *options)
        assert prefix.run(program, f"C:\\Game{number}").returncode == 0, options
        assert read_tree(prefix.drive_c / f"Game{number}") == TREE | {"7.dat": b"the description"}
    assert not list(prefix.drive_c.glob("users/**/7.dat"))

    program.with_suffix(".zip").unlink()
    assert prefix.run(program, "C:\\Broken").returncode == 1
