"""What the publisher's pages learn about a launcher and its machine."""

import json
import re
import socket
import urllib.request

from sandbox.launcher import FOLDER_PANE, MESSAGE_BOX, Game
from sandbox.machine import PATIENCE, wait_until
from sandbox.publisher import machines

GAME_WITH_MACHINE_ID = 74245
STATUS = b'{"product" : "QEL", "status" : "running"}'


def is_listening(game: Game) -> bool:
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", game.code & 0xFFFF)) == 0


def fetch(game: Game, path: str) -> bytes:
    direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with direct.open(f"http://127.0.0.1:{game.code & 0xFFFF}{path}", timeout=PATIENCE) as answer:
        assert (answer.status, answer.reason) == (200, "OK")
        assert answer.headers["Content-Type"] == "application/json"
        assert answer.headers["Access-Control-Allow-Origin"] == "*"
        return answer.read()


def test_a_run_answers_for_as_long_as_it_lasts(launcher):
    with socket.create_server(("127.0.0.1", 0)) as free:
        game = Game(launcher, code=0x20000 + free.getsockname()[1])
    game.write_sample()
    game.publish_package()

    run = launcher.start("-mode:launch", game.switch)
    launcher.wait_for(FOLDER_PANE)
    assert fetch(game, "/qel/status/") == STATUS
    launcher.press(FOLDER_PANE, "btn_cancel")
    launcher.press(MESSAGE_BOX, "btn_black_yes")
    launcher.finish(run)
    wait_until(lambda: not is_listening(game), "the port to close")


def test_a_pc_information_run_describes_the_machine(launcher):
    game = Game(launcher, code=GAME_WITH_MACHINE_ID)
    game.describe()
    run = launcher.start("-mode:getpcinfo", game.switch)
    wait_until(lambda: is_listening(game), "the server")

    facts = json.loads(fetch(game, "/getpcinfo"))
    assert list(facts) == "OS CPU RAM DirectX Video VideoDriverName VideoDriverVersion Sound DiskFree".split()
    assert "Windows" in facts["OS"] and re.fullmatch(r"C:\\\d+MB", facts["DiskFree"][0])
    assert re.fullmatch(rb'\{"MachineID" : "[0-9A-F]{32}"\}', fetch(game, "/getmachineid"))
    assert fetch(game, "/qel/status/") == STATUS
    assert launcher.finish(run) == 0


def test_registration_needs_a_token(launcher, game):
    assert launcher.run("-mode:registermid", game.switch) != 0
    assert launcher.run("-mode:registermid", game.switch, "-registermidtoken:abc") == 0
    assert [machine["req"] for machine in machines.registered_machines(launcher.publisher)] == ["abc"]
