"""A launcher on a new machine, and the sample game at its publisher."""

import pytest

from sandbox.launcher import Game, Launcher


@pytest.fixture
def launcher(prefix, publisher, build) -> Launcher:
    return Launcher(prefix, publisher, build)


@pytest.fixture
def game(launcher) -> Game:
    """Published, but not installed."""
    game = Game(launcher)
    game.write_sample()
    (game.source / "data").mkdir()
    (game.source / "data" / "세계.pak").write_bytes(bytes(range(256)) * 400)
    game.publish_package()
    return game
