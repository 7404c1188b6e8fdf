"""Lets pytest run the C++ tests: each GoogleTest case becomes a pytest item, run in a process of its own."""

import contextlib
import functools
import json
import shutil
from pathlib import Path

import pytest

from sandbox.machine import BUILD, ROOT, WORK, Prefix, fresh_prefix, never_started


def program_of(source: Path, build: Path) -> Path:
    """The test program that a file under tests/ is linked into."""
    area = source.relative_to(ROOT / "tests").parts[0]
    return build / "tests" / f"{area}_tests.exe"


def _listing_of(program: Path) -> Path:
    return WORK / "cases" / program.relative_to(BUILD).with_suffix(".json")


def list_cases(build: Path) -> None:
    """Has each test program that changed write the list of its cases."""
    stale = [
        (program, listing)
        for program in build.glob("tests/*_tests.exe")
        if not (listing := _listing_of(program)).exists() or listing.stat().st_mtime < program.stat().st_mtime
    ]
    if not stale:
        return
    with fresh_prefix() as prefix:
        for program, listing in stale:
            listing.parent.mkdir(parents=True, exist_ok=True)
            output = f"--gtest_output=json:{prefix.windows_path(listing)}"
            result = prefix.run(program, "--gtest_list_tests", output, env={"QEL_BUILD": prefix.windows_path(build)})
            if result.returncode != 0:
                raise pytest.UsageError(f"{program.name} can't list its cases:\n{result.stdout}")


@functools.cache
def _cases(program: Path) -> list[tuple[str, str]]:
    """The name of each case, and its source file from tests/ on."""
    suites = json.loads(_listing_of(program).read_bytes().decode(errors="replace"), strict=False)["testsuites"]
    return [
        (f"{suite['name']}.{case['name']}", case["file"].rpartition("tests/")[2])
        for suite in suites
        for case in suite["testsuite"]
    ]


class Runner:
    """Runs cases one after another. They take turns in one prefix, since starting one takes longer than most cases."""

    def __init__(self, build: Path, display: str):
        self._build = build
        self._display = display
        self._cleanup = contextlib.ExitStack()
        self._prefix: Prefix | None = None

    def close(self) -> None:
        self._prefix = None
        self._cleanup.close()

    def run(self, program: Path, case: str, environment: dict[str, str]) -> None:
        result = self._run_once(program, case, environment)
        if never_started(result):
            self.close()
            result = self._run_once(program, case, environment)
            result.stdout = (
                f"(the first start printed nothing and ended with 1, so the case ran again)\n{result.stdout}"
            )
        if result.returncode != 0 or "[  PASSED  ] 1 test." not in result.stdout:
            self.close()  # whatever the case left running must not fail the next one too
            pytest.fail(f"{result.stdout}\nexit code {result.returncode}", pytrace=False)
        print(result.stdout)

    def _run_once(self, program: Path, case: str, environment: dict[str, str]):
        prefix = self._prefix = self._prefix or self._cleanup.enter_context(fresh_prefix(self._display))
        environment = environment | {"QEL_BUILD": prefix.windows_path(self._build)}
        return prefix.run(self._install(prefix, program), f"--gtest_filter={case}", env=environment)

    def _install(self, prefix: Prefix, program: Path) -> Path:
        """Puts the program into C:\\QEL beside the launcher's files, on an otherwise clean drive."""
        prefix.restore_files()
        folder = prefix.drive_c / "QEL"
        shutil.copytree(self._build / "bin", folder)
        (folder / program.name).symlink_to(program)
        return folder / program.name


class SourceFile(pytest.File):
    """A *_test.cpp file."""

    def collect(self):
        program = program_of(self.path, self.config.build)
        source = self.path.relative_to(ROOT / "tests").as_posix()
        names = [name for name, file in _cases(program) if file == source]
        if not names:
            raise self.CollectError(f"{program.name} has no case from {source}")
        for name in names:
            case = pytest.Function.from_parent(self, name=name, callobj=_as_function(program, name))
            case.add_marker("x86")
            yield case


def _as_function(program: Path, case: str):
    def run(googletest_runner, googletest_environment):
        googletest_runner.run(program, case, googletest_environment)

    return run
