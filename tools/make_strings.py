"""Turns resources/strings.txt into the C++ enumeration of string numbers, or into one language's string resources."""

import argparse
import re
import sys
from dataclasses import dataclass
from pathlib import Path

LANGUAGES = ("ko", "en")
ESCAPES = {"r": "\r", "n": "\n", "t": "\t", "s": " ", "\\": "\\", "|": "|"}
HEAD = re.compile(r"(\d+)\s+([A-Z][A-Za-z0-9]*)")
FIELD = re.compile(r"((?:\\.|[^\\|])*)\|")
FORMAT_ARGUMENT = re.compile(r"%%|%[-+#0]*\d*(?:\.\d+)?(?:I64|ll|l|h)?[cdfisuxX]")
LARGEST_NUMBER = 0xFFFF
BANNER = "// Generated from resources/strings.txt by tools/make_strings.py.\n"


@dataclass(frozen=True)
class Entry:
    """One string, with its text for each language."""

    number: int
    name: str
    texts: dict[str, str]

    @property
    def is_address(self) -> bool:
        """Whether a setting of the same name overrides the text."""
        return self.name.endswith("Url")


def unescape(text: str) -> str:
    """The text that a field of the table stands for."""

    def replace(escape: re.Match) -> str:
        if escape[1] not in ESCAPES:
            raise ValueError(f"unknown escape {escape[0]}")
        return ESCAPES[escape[1]]

    return re.sub(r"\\(.)", replace, text.strip())


def parse_line(line: str) -> Entry:
    """Reads one entry; raises ValueError when it is malformed."""
    head, *fields = FIELD.findall(line + " |")
    match = HEAD.fullmatch(head.strip())
    if not match or len(fields) not in (1, len(LANGUAGES)) or int(match[1]) > LARGEST_NUMBER:
        raise ValueError('expected "number Name | Korean | English"')

    texts = [unescape(field) for field in fields]
    if FORMAT_ARGUMENT.findall(texts[0]) != FORMAT_ARGUMENT.findall(texts[-1]):
        raise ValueError("the languages take different format arguments")
    return Entry(int(match[1]), match[2], dict(zip(LANGUAGES, (texts[0], texts[-1]))))


def read_table(path: Path) -> list[Entry]:
    """All entries in number order; raises ValueError, naming the line, for the first that is wrong."""
    entries: list[Entry] = []
    taken: dict[int | str, Entry] = {}
    for line_number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        try:
            entry = parse_line(line)
            for key in (entry.number, entry.name):
                if (other := taken.setdefault(key, entry)) is not entry:
                    raise ValueError(f"{entry.number} {entry.name} clashes with {other.number} {other.name}")
        except ValueError as error:
            raise ValueError(f"{path}:{line_number}: error: {error}") from None
        entries.append(entry)
    return sorted(entries, key=lambda entry: entry.number)


def make_header(entries: list[Entry]) -> str:
    """The enumeration `Text`, and the list of the strings that are addresses."""
    numbers = "".join(f"    {entry.name} = {entry.number},\n" for entry in entries)
    addresses = "".join(f'    {{Text::{entry.name}, L"{entry.name}"}},\n' for entry in entries if entry.is_address)
    return (
        f"{BANNER}#pragma once\n\n#include <cstdint>\n\nnamespace qel {{\n\n"
        f"enum class Text : uint32_t\n{{\n{numbers}}};\n\n"
        "struct AddressText\n{\n    Text text;\n    const wchar_t* name;\n};\n\n"
        f"inline constexpr AddressText kAddressTexts[] = {{\n{addresses}}};\n\n}} // namespace qel\n"
    )


def quote(text: str) -> str:
    """A wide literal in plain ASCII, so that the resource compiler's code page doesn't matter."""
    units = memoryview(text.encode("utf-16-le")).cast("H")
    plain = set(range(0x20, 0x7F)) - set(b'"\\?')
    return 'L"' + "".join(chr(unit) if unit in plain else f"\\x{unit:04x}" for unit in units) + '"'


def make_resources(entries: list[Entry], language: str) -> str:
    """The string table, as language-neutral resources: the library decides the language, not the system."""
    rows = "".join(f"    {entry.number}, {quote(entry.texts[language])}\n" for entry in entries)
    return f"{BANNER}LANGUAGE 0, 0\nSTRINGTABLE\nBEGIN\n{rows}END\n"


def main() -> None:
    """Writes the output only if it changes, so that mending a text recompiles no code."""
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("table", type=Path)
    parser.add_argument("output", type=Path)
    parser.add_argument("--language", choices=LANGUAGES, help="write this language's resources in place of the header")
    arguments = parser.parse_args()

    try:
        entries = read_table(arguments.table)
    except ValueError as error:
        sys.exit(str(error))

    output: Path = arguments.output
    content = make_resources(entries, arguments.language) if arguments.language else make_header(entries)
    if not output.exists() or output.read_text(encoding="ascii") != content:
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(content, encoding="ascii")


if __name__ == "__main__":
    main()
