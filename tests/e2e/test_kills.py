"""Kills the launcher at random moments of its work. Whatever then counts as installed must be whole.

`--rounds` says how often, and `--seed` repeats a run's choices, though not the machine's timing.
"""

import random
import shutil
import time

import pytest

from sandbox.machine import wait_until
from sandbox.publisher import manifests, releases

FILES, FILE_SIZE = 40, 150_000
BIG_FILE_SIZE = 9 << 20  # three objects of a manifest


class Trial:
    """One kind of work, done again and again on ever new releases of a game."""

    def __init__(self, launcher, game, kind: str, chance: random.Random):
        self.launcher, self.game, self.chance = launcher, game, chance
        self.by_manifest, self.installs = kind.startswith("manifest"), kind.endswith("install")
        self.releases = 0

        for number in range(FILES):
            (game.source / "data" / f"{number}.pak").write_bytes(chance.randbytes(FILE_SIZE))
        (game.source / "data" / "세계.pak").unlink()  # a manifest's names are single bytes
        (game.source / "big.pak").write_bytes(chance.randbytes(BIG_FILE_SIZE))
        game.describe(use_qel_uninstall=False, duplicate_game_execution=True)

        self.publish()
        assert launcher.run("-mode:install", game.switch, "-stealth") == 0
        self.folder = game.folder()
        if kind == "list-patch":
            assert launcher.run("-mode:smallpatch", game.switch, f"-patchurl:{game.publish_release()}") == 0

    def publish(self) -> None:
        self.releases += 1
        publisher = self.launcher.publisher
        if self.by_manifest:
            name = f"release-{self.releases}"
            url = manifests.publish_manifest(publisher, "/objects", self.game.source, name)
            self.game.describe(setup_file_url=url, manifest_name=name)
            history = publisher.state(manifests.Locations)["/objects"].games
            history.pop(f"release-{self.releases - 2}", None)
        elif self.releases == 1:
            self.game.publish_package()
        else:
            del publisher.state(releases.Releases).games["/patch"][1:]  # deltas from the last release alone
            self.game.publish_release()

    def make_work(self) -> None:
        if self.installs:
            shutil.rmtree(self.folder)
            self.launcher.prefix.run("reg", "delete", self.game.key, "/f", "/reg:32")
            return
        for path in [self.game.source / "big.pak", *self.chance.sample(sorted(self.game.source.glob("data/*")), 15)]:
            with open(path, "r+b") as file:
                file.seek(self.chance.randrange(FILE_SIZE // 2))
                file.write(self.chance.randbytes(FILE_SIZE // 4))
        self.publish()

    def start(self):
        """Returns once the launcher has asked for the first of the game's bytes."""

        def downloads() -> int:
            return sum(r.path.endswith((".zip", "gz", "delta")) for r in self.launcher.publisher.requests())

        before = downloads()
        run = self.launcher.start("-mode:install -stealth" if self.installs else "-mode:launch", self.game.switch)
        wait_until(lambda: downloads() > before or run.poll() is not None, "the first download")
        return run


@pytest.mark.parametrize("kind", ["list-patch", "package-install", "manifest-install", "manifest-patch"])
def test_a_killed_run_never_leaves_a_corrupt_success(launcher, game, pytestconfig, kind):
    trial = Trial(launcher, game, kind, random.Random(pytestconfig.getoption("seed")))
    trial.make_work()
    run, began = trial.start(), time.monotonic()
    assert launcher.finish(run) == 0
    duration, struck = time.monotonic() - began, 0

    for number in range(pytestconfig.getoption("rounds")):
        trial.make_work()
        run = trial.start()
        time.sleep(trial.chance.uniform(0, duration))
        struck += run.poll() is None
        run.kill()
        run.wait()

        if trial.installs and "Executable" in (launcher.registry(game.key) or {}):
            assert game.differences() == [], f"round {number}: registered before it was whole"
        assert launcher.finish(trial.start()) == 0, f"round {number}\n{launcher.describe()}"
        assert game.differences() == [], f"round {number}"
    print(f"{kind}: {struck} kills struck a running launcher")
