"""The Python tests name steps as the C++ header does, so its reader must not lose or misread a member."""

import pytest

from sandbox import enumerations
from sandbox.machine import ROOT


def read(tmp_path, body: str):
    header = tmp_path / "step.h"
    header.write_text(f"namespace qel {{\n/// The steps.\nenum class Step : uint32_t\n{{\n{body}}};\n}}\n")
    return enumerations.read(header, "Step")


def test_members_are_read_past_comments_with_their_numbers(tmp_path):
    step = read(
        tmp_path, "    None = 0,\n    // A group.\n    Begun = 10, /* first */\n    Done = 0x14,\n    Back = -40,\n"
    )
    assert {member.name: member.value for member in step} == {"None_": 0, "Begun": 10, "Done": 20, "Back": -40}


@pytest.mark.parametrize("body", ["A = 1,\nB,\n", "A = 1,\nB = A + 1,\n", "A = 1,\nB = 1,\n", "A = 1,\nA = 2,\n"])
def test_a_member_that_python_would_misread_is_refused(tmp_path, body):
    with pytest.raises(ValueError, match="step.h"):
        read(tmp_path, body)


def test_the_launchers_own_steps_are_read():
    step = enumerations.read(ROOT / "src/services/report/step.h", "Step")
    assert (step.None_, step.LaunchGameStarted, step.UpdateGameStarted) == (0, 1, 1025)
