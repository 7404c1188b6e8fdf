"""The test rig: what any test may ask for, and how the C++ tests join the run."""

import contextlib
from collections.abc import Iterator
from pathlib import Path

import pytest

from sandbox.machine import BUILD, PATIENCE, Prefix, fresh_prefix, virtual_screen
from sandbox.ports import reserved_port
from sandbox.publisher import Publisher
from support import googletest


def pytest_addoption(parser):
    parser.addoption("--build", default="x64", help="the folder of build/ whose programs are tested")
    parser.addoption("--rounds", type=int, default=3, help="how often each kind of work is killed")
    parser.addoption("--seed", type=int, default=1, help="for the moments of those kills, and for damaged inputs")
    parser.addoption("--inputs", type=int, default=500, help="how many damaged inputs a reader gets")


@pytest.hookimpl(tryfirst=True)
def pytest_configure(config):
    config.option.timeout = config.option.timeout or 3 * PATIENCE
    config.build = BUILD / config.getoption("build")
    if not hasattr(config, "workerinput"):
        googletest.list_cases(config.build)


def pytest_collect_file(file_path, parent):
    if file_path.name.endswith("_test.cpp"):
        return googletest.SourceFile.from_parent(parent, path=file_path)
    return None


def pytest_unconfigure(config):
    if not hasattr(config, "workerinput") and (reporter := config.pluginmanager.get_plugin("terminalreporter")):
        passed, failed, errors = (len(reporter.stats.get(outcome, [])) for outcome in ("passed", "failed", "error"))
        print(f"{passed} passed, {failed + errors} failed")


@pytest.fixture(scope="session")
def build(pytestconfig) -> Path:
    """The build under test: bin/ holds what ships, sandbox/ the stand-ins."""
    return pytestconfig.build


@pytest.fixture(scope="session")
def display() -> Iterator[str]:
    with virtual_screen() as name:
        yield name


@pytest.fixture
def prefix(display) -> Iterator[Prefix]:
    """A Windows machine that nothing has run on."""
    with fresh_prefix(display) as machine:
        yield machine


@pytest.fixture(scope="session")
def running_publisher() -> Iterator[Publisher]:
    with Publisher() as publisher:
        yield publisher


@pytest.fixture
def publisher(running_publisher) -> Iterator[Publisher]:
    """The sandbox publisher, with nothing published yet. `settings.point_at` makes a prefix use it."""
    yield running_publisher
    running_publisher.reset()


@pytest.fixture(scope="session")
def googletest_runner(build, display) -> Iterator[googletest.Runner]:
    with contextlib.closing(googletest.Runner(build, display)) as runner:
        yield runner


@pytest.fixture
def googletest_environment(publisher) -> Iterator[dict[str, str]]:
    """The variables that tell a C++ case where the rig's services are, and which loopback port is its own."""
    with reserved_port() as port:
        yield {"QEL_SANDBOX": publisher.url, "QEL_LOCAL_PORT": str(port)}
