"""The example host, in plain C, drives the library's service provider."""

import shutil
import subprocess

import pytest

from sandbox.launcher import MESSAGE_BOX
from sandbox.publisher import faults, login

pytestmark = pytest.mark.x86  # the slots have a calling convention of their own there


@pytest.fixture
def host(launcher, build):
    return launcher.folder / shutil.copy(build / "examples" / "provider_host.exe", launcher.folder)


def test_one_host_installs_patches_and_installs_again(launcher, game, host, prefix):
    packaged = (game.source / "game.json").read_bytes()
    game.write_sample("2.0")
    game.publish_release()
    launcher.set_registry(game.key, "RootPath", r"C:\First\Sample Game")

    result = prefix.run(host, str(game.code), "install", r"C:\First", "patch", "install", r"C:\Second")

    assert result.returncode == 0, result.stdout
    assert result.stdout.count("stage 12000: 100 %") == 2
    assert game.differences() == []
    second = prefix.host_path(r"C:\Second\Sample Game")
    assert (second / "game.json").read_bytes() == packaged != (game.source / "game.json").read_bytes()
    assert (second / "data" / "세계.pak").read_bytes() == (game.source / "data" / "세계.pak").read_bytes()


def test_a_stop_on_a_stalled_server_returns(game, host, prefix, publisher):
    faults.inject(publisher, "/package/*.zip", "stall", method="GET", after=1000)

    result = prefix.run(host, str(game.code), "try", r"C:\Games")

    assert (result.returncode, result.stdout) == (0, "try done\n")
    assert not list(prefix.drive_c.rglob("SampleGame.exe"))


def test_a_login_gives_a_token_or_says_why_not_in_a_skinned_window(launcher, game, host, prefix, publisher):
    login.point_at(publisher, prefix)
    assert prefix.run(host, str(game.code), "login", login.PASSPORT).returncode == 0

    login.script_login(publisher, reply={"result": 20013})
    process = prefix.start(host, str(game.code), "login", login.PASSPORT, stdout=subprocess.DEVNULL)
    launcher.press(MESSAGE_BOX, "btn_confirm_only")
    assert launcher.finish(process) == 1
