"""Patches that end in ways that a process can't bring about for itself."""

import random
import shutil
from pathlib import Path

import pytest

from sandbox.machine import wait_until
from sandbox.publisher import faults, releases, settings

SIZE = 2 << 20
OLD = random.Random(1).randbytes(SIZE)
NEW = {
    "delta.bin": OLD[: SIZE // 2] + random.Random(2).randbytes(SIZE // 2),
    "whole.bin": random.Random(3).randbytes(SIZE),
}


def tree(folder: Path) -> dict[str, bytes]:
    return {str(path.relative_to(folder)): path.read_bytes() for path in folder.rglob("*") if path.is_file()}


@pytest.fixture
def game(prefix, tmp_path, publisher) -> Path:
    """An installed game, with a newer release at /game."""
    settings.point_at(publisher, prefix)
    for files in ({"delta.bin": OLD, "whole.bin": OLD}, NEW):
        for name, content in files.items():
            (tmp_path / name).write_bytes(content)
        releases.publish_release(publisher, "/game", tmp_path)
        if files is not NEW:
            shutil.copytree(tmp_path, prefix.drive_c / "Game")
    return prefix.drive_c / "Game"


@pytest.fixture
def command(build, publisher) -> list:
    return [build / "tests" / "patch_driver.exe", "patch", r"C:\Game", publisher.url + "/game"]


@pytest.mark.parametrize("stalled, growing", [("*.delta", "*.delta"), ("*.zrgz", "whole.bin")])
def test_the_run_after_a_kill_ends_byte_identical(prefix, publisher, game, command, stalled, growing):
    faults.inject(publisher, stalled, "stall", after=700_000, method="GET")
    with prefix.start(*command) as patch:
        try:
            wait_until(lambda: any(300_000 < path.stat().st_size <= 700_000 for path in game.rglob(growing)))
        finally:
            patch.kill()
    faults.clear_faults(publisher)

    assert prefix.run(*command).returncode == 0
    assert tree(game) == NEW

    # A partial delta is resumed, and a whole one isn't fetched again.
    ranged = ["range" in request.headers for request in publisher.requests("*.delta") if request.method == "GET"]
    assert ranged == ([False, True] if stalled == "*.delta" else [False])


def test_a_full_disk_in_a_delta_ends_the_patch_at_once_and_leaves_the_old_file(prefix, game, command):
    (game / "delta.bin.new").symlink_to("/dev/full")

    assert prefix.run(*command).stdout.splitlines()[-1].split() == ["32000", "103", "112"]
    assert (game / "delta.bin").read_bytes() == OLD
