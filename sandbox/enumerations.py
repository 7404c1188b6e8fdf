"""Enumerations of the C++ sources, read by Python so that each number keeps its one definition in the header.

    Step = enumerations.read(ROOT / "src/services/report/step.h", "Step")
    assert launcher.steps() == [Step.InstallBegun, Step.InstallWindowShown]

Each member must be `Name = number,`; a name that Python keeps for itself, such as `None`, gets an underscore after it.
"""

import enum
import keyword
import re
from pathlib import Path

_COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)
_MEMBER = re.compile(r"([A-Za-z_]\w*)\s*=\s*(-?(?:0[xX][0-9A-Fa-f]+|\d+))")


def read(header: Path, name: str) -> type[enum.IntEnum]:
    """The `enum class` called `name` in `header`; raises ValueError for a member that isn't a plain number, so that the
    Python side can't silently lose one."""
    source = _COMMENT.sub("", header.read_text(encoding="utf-8"))
    body = re.search(rf"\benum\s+class\s+{name}\b[^{{;]*\{{(.*?)\}}\s*;", source, re.DOTALL)
    if not body:
        raise ValueError(f"{header}: no enum class {name}")

    members: dict[str, int] = {}
    for text in filter(None, (part.strip() for part in body[1].split(","))):
        member = _MEMBER.fullmatch(text)
        if not member:
            raise ValueError(f"{header}: {name} has a member that isn't a plain number: {text}")
        member_name = member[1] + "_" if keyword.iskeyword(member[1]) else member[1]
        if member_name in members or int(member[2], 0) in members.values():
            raise ValueError(f"{header}: {name} defines {member[1]} or its number twice")
        members[member_name] = int(member[2], 0)
    return enum.IntEnum(name, members)
