"""No damaged input makes a reader crash, hang or allocate without bounds."""

import shutil
import struct
import subprocess
import time
from collections.abc import Iterator
from dataclasses import dataclass
from pathlib import Path

import pytest

from mutation.samples import READERS
from sandbox.machine import PATIENCE, Prefix, fresh_prefix

CURRENT_INPUT = struct.Struct("<II")  # its number and size, as programs/mutate.cpp keeps them; then its bytes
INPUT_PATIENCE = PATIENCE / 6  # seconds for one input, which should take milliseconds
DISK_SHARE = 20  # a reader that works on files, or builds windows, gets this many times fewer inputs,
FEWEST_INPUTS = 200  # but at least these


class Fault(Exception):
    """A reader didn't survive an input."""


@dataclass
class Harness:
    prefix: Prefix
    build: Path
    folder: Path
    seed: int

    def run(self, reader: str, samples: list[bytes], count: int, patience: float = INPUT_PATIENCE) -> str:
        """Gives the program's summary, or saves the input that failed and raises Fault."""
        for index, sample in enumerate(samples):
            (self.folder / f"sample{index}").write_bytes(sample)
        (self.folder / "current").write_bytes(bytes(CURRENT_INPUT.size))

        log = self.folder / "log"
        with log.open("wb") as output:
            command = (self.build / "tests" / "mutate.exe", reader, str(self.seed), str(count))
            process = self.prefix.start(*command, cwd=self.folder, stdout=output, stderr=output)
        try:
            ending = self._watch(process, patience)
        finally:
            process.kill()
            process.wait()

        said = log.read_text(errors="replace").strip()
        if process.returncode == 0 and said.endswith(" accepted"):
            return said
        number, content = self._current_input()
        saved = self.build / "mutation" / f"{reader}-{self.seed}-{number}"
        saved.parent.mkdir(exist_ok=True)
        saved.write_bytes(content)
        raise Fault(f"{reader} {ending} at input {number} of --seed {self.seed}, saved as {saved}\n{said}")

    def _watch(self, process: subprocess.Popen, patience: float) -> str:
        """Waits for the program's end, or until it has spent too long on one damaged input."""
        last, since = 0, time.monotonic()
        while True:
            try:
                return f"ended with status {process.wait(0.1)}"
            except subprocess.TimeoutExpired:
                if (number := self._current_input()[0]) != last:
                    last, since = number, time.monotonic()
                elif time.monotonic() - since > (patience if number else PATIENCE):
                    return "hung"

    def _current_input(self) -> tuple[int, bytes]:
        record = (self.folder / "current").read_bytes()
        number, size = CURRENT_INPUT.unpack_from(record)
        return number, record[CURRENT_INPUT.size :][:size]


@pytest.fixture(scope="module")
def shared_prefix(display) -> Iterator[Prefix]:
    """The display is for the readers that build windows, which stay hidden."""
    with fresh_prefix(display) as prefix:
        yield prefix


@pytest.fixture
def harness(shared_prefix, build, pytestconfig) -> Iterator[Harness]:
    folder = shared_prefix.drive_c / "mutation"
    folder.mkdir()
    yield Harness(shared_prefix, build, folder, pytestconfig.getoption("seed"))
    shutil.rmtree(folder)


@pytest.mark.parametrize("reader", READERS, ids=lambda reader: reader.name)
def test_reader_survives(harness, reader, pytestconfig):
    count = pytestconfig.getoption("inputs")
    if not reader.in_memory:
        count = max(count // DISK_SHARE, FEWEST_INPUTS)
    summary = harness.run(reader.name, reader.make_samples(harness.folder), count)
    print(f"{reader.name}: {count} inputs of seed {harness.seed}, {summary}")


@pytest.mark.parametrize(
    "fault, report", [("overread", "page fault"), ("allocation", "runaway allocation"), ("hang", "hung at input")]
)
def test_harness_notices(harness, fault, report):
    with pytest.raises(Fault, match=report):
        harness.run("faulty", [fault.encode()], FEWEST_INPUTS, patience=1 if fault == "hang" else INPUT_PATIENCE)
