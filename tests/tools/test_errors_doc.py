"""docs/errors.md against the enumerations that the launcher records: the two must not drift apart."""

import re
from pathlib import Path

import pytest

from sandbox import enumerations as cpp

ROOT = Path(__file__).parents[2]
HEADER = ROOT / "src/foundation/base/error_code.h"
DOCUMENT = ROOT / "docs" / "errors.md"

# The column of a table that holds each family, and the words that name one in running text.
COLUMNS = {"Code": "ErrorCode", "Result": "ErrorResult"}
MENTION = re.compile(r"\bresults? (\d+(?:(?:, | or | and )\d+)*)")
FAMILIES = tuple(COLUMNS.values())
NUMBER = re.compile(r"-?\d+")


def read_tables(text: str) -> dict[str, list[tuple[int, str]]]:
    """The numbers in the code and result columns of every table, each with its line, by family."""
    found = {family: [] for family in COLUMNS.values()}
    columns = None
    for number, line in enumerate(text.splitlines(), 1):
        if not line.startswith("|"):
            columns = None
            continue
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if columns is None:
            columns = cells
        elif not set(line) <= set("|- "):
            for heading, cell in zip(columns, cells):
                if heading in COLUMNS:
                    found[COLUMNS[heading]] += [(int(value), f"line {number}") for value in NUMBER.findall(cell)]
    for number, line in enumerate(text.splitlines(), 1):
        for mention in MENTION.findall(line):
            found["ErrorResult"] += [(int(value), f"line {number}") for value in NUMBER.findall(mention)]
    return found


@pytest.fixture(scope="module")
def enumerations():
    """Each family's numbers; the reader refuses a number with two names and a name without its number."""
    return {family: {member.value for member in cpp.read(HEADER, family)} for family in FAMILIES}


def test_the_document_names_only_numbers_that_are_recorded_and_describes_them_all(enumerations):
    described = read_tables(DOCUMENT.read_text(encoding="utf-8"))
    for family, mentions in described.items():
        numbers = enumerations[family]
        strangers = [f"{number} ({where})" for number, where in mentions if number not in numbers]
        assert not strangers, f"docs/errors.md names these as {family}s, which has no such number: {strangers}"
        missing = sorted(numbers - {number for number, _ in mentions} - {0})
        assert not missing, f"docs/errors.md doesn't describe these {family}s: {missing}"


def test_the_reader_takes_what_the_document_writes():
    document = "\n".join(
        [
            "| Code | Meaning |",
            "|---|---|",
            "| -40 | Installing; with result 907 or 913, the records |",
            "",
            "| Result | Meaning | Detail |",
            "| --- | --- | --- |",
            "| 108, 110 | A setup program | -3 from zlib |",
            "The detail of results 311 and 313 is 123 at most.",
        ]
    )
    assert read_tables(document) == {
        "ErrorCode": [(-40, "line 3")],
        "ErrorResult": [
            (108, "line 7"),
            (110, "line 7"),
            (907, "line 3"),
            (913, "line 3"),
            (311, "line 8"),
            (313, "line 8"),
        ],
    }
