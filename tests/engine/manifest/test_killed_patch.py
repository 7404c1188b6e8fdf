"""Object-manifest patches that end in ways that a process can't bring about for itself."""

import random
from pathlib import Path

import pytest

from sandbox.machine import wait_until
from sandbox.publisher import faults, manifests
from tools.pack_manifest import OBJECT_SIZE, make_key

BASE = random.Random(1).randbytes(10_000)

# The versions of a file have one size, so that only the record can tell them apart.
RELEASES = {
    "A": {"delta.bin": BASE + b"A", "reverted.bin": b"A", "z.bin": b"A"},
    "B": {"added.bin": b"B", "delta.bin": BASE + b"B", "reverted.bin": b"B", "z.bin": bytes(2 * OBJECT_SIZE)},
    "C": {"delta.bin": b"C" + BASE, "reverted.bin": b"A", "z.bin": b"C"},
}


def tree(folder: Path) -> dict[str, bytes]:
    return {path.name: path.read_bytes() for path in folder.iterdir() if path.name != "rfm-manifest-7"}


@pytest.fixture
def command(build, publisher) -> list:
    return [build / "tests" / "manifest_driver.exe", r"C:\Game", publisher.url + "/game"]


@pytest.fixture
def game(prefix, tmp_path, publisher, command) -> Path:
    """The folder of release A, with all releases at /game."""
    for release, files in RELEASES.items():
        (tmp_path / release).mkdir()
        for name, content in files.items():
            (tmp_path / release / name).write_bytes(content)
        manifests.publish_manifest(publisher, "/game", tmp_path / release, release)
    assert prefix.run(*command, "A").returncode == 0
    return prefix.drive_c / "Game"


@pytest.mark.parametrize("release", RELEASES)
def test_a_killed_patch_can_go_on_to_any_release(prefix, publisher, game, command, release):
    faults.inject(publisher, f"/game/{make_key('z.bin')}.1.*", "silence")
    with prefix.start(*command, "B") as patch:
        try:
            wait_until(lambda: any(path.stat().st_size == OBJECT_SIZE for path in game.glob("z.bin.zrgz")))
        finally:
            patch.kill()
    faults.clear_faults(publisher)

    assert prefix.run(*command, release).returncode == 0
    assert tree(game) == RELEASES[release]
    assert prefix.run(*command, release).stdout.split() == ["current"]


def test_a_full_disk_fails_the_patch_and_leaves_the_old_file(prefix, game, command):
    (game / "z.bin.zrgz").symlink_to("/dev/full")

    assert prefix.run(*command, "B").stdout.split() == ["32000", "103", "112"]
    assert (game / "z.bin").read_bytes() == b"A"
