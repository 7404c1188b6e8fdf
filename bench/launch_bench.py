"""How much later a game starts through the launcher, with nothing to patch, than by itself."""

import time

from bench.harness import Bench
from sandbox import sample_game
from sandbox.launcher import Game, Launcher
from sandbox.machine import BUILD
from sandbox.publisher import Publisher

ALLOWANCE = 0.25  # seconds


def run(bench: Bench) -> None:
    with Publisher() as publisher:
        launcher = Launcher(bench.prefix, publisher, BUILD / "x64")
        game = Game(launcher)
        game.write_sample(stay=True)
        game.publish_package()
        program = game.plant() / sample_game.EXECUTABLE
        game.describe(duplicate_game_execution=True)

        # The first patch signs the game up for the update check. This game stays, and so keeps Wine's desktop running.
        launcher.run("-mode:smallpatch", game.switch, f"-patchurl:{game.publish_release()}")
        game.starts()

        def time_start(*switches: str, **options) -> float:
            count, began = len(game.starts(0)), time.perf_counter()
            process = launcher.start(*switches, **options)
            while len(game.starts(0)) == count:
                time.sleep(0.002)
            seconds = time.perf_counter() - began
            bench.prefix.run("taskkill", "/f", "/pid", str(game.starts(0)[-1]["process_id"]))
            launcher.finish(process)
            return seconds

        ours, direct = bench.medians(
            lambda: time_start("-mode:launch", game.switch), lambda: time_start(program=program)
        )
    bench.report("launch: delay over starting the game directly", ours - direct, ALLOWANCE, 1)
