"""The table of strings is merged by hand and by git, so its reader must catch what a merge can get wrong."""

import pytest

from tools import make_strings


def read(tmp_path, table: str) -> list[make_strings.Entry]:
    path = tmp_path / "strings.txt"
    path.write_text(table, encoding="utf-8")
    return make_strings.read_table(path)


def test_entries_are_unescaped_and_sorted(tmp_path):
    entries = read(tmp_path, "# note\n9 Last | 가\\|%s | a\\r\\n%s\\s\n\n2 Empty |\n")
    assert [(entry.number, entry.texts) for entry in entries] == [
        (2, {"ko": "", "en": ""}),
        (9, {"ko": "가|%s", "en": "a\r\n%s "}),
    ]


@pytest.mark.parametrize(
    "second_line", ["1 B | b", "2 A | b", "2 B | %s | %u", "2 B | a | b | c", "2 B", "70000 B | b", "2 B | \\q"]
)
def test_a_wrong_line_is_named(tmp_path, second_line):
    with pytest.raises(ValueError, match=r"strings\.txt:2: error"):
        read(tmp_path, f"1 A | a\n{second_line}\n")
