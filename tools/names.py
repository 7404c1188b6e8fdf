"""The names that a release, a manifest or a package may hold: only those that the launcher takes, one for each file.

Windows compares names without regard to case, and drops the dots and blanks that end them, so a folder that is sound on
Linux may hold two files that would be one on the players' disks. Such a folder is refused, with the names at fault.
Case is folded by `case_table.txt`, which the launcher's own folding is tested against, character by character.
"""

import re
import sys
from collections.abc import Iterable
from dataclasses import dataclass
from pathlib import Path

_FORBIDDEN = re.compile(r'[:*?<>|"\x00-\x1f\x7f]')
_ALIAS = re.compile(r"[^.~]{0,7}~[^.~]{1,7}(\.[^.]{1,3})?")
_LEGAL_8DOT3 = re.compile(r"[A-Za-z0-9!#$%&'()@^_`{}~-]{1,8}(\.[A-Za-z0-9!#$%&'()@^_`{}~-]{1,3})?")
# The launcher's own names in a game's folder are those of its one table, which is read from the C++ header that holds it.
_HEADER = Path(__file__).parent.parent / "src" / "games" / "reserved_names.h"
_ENTRY = re.compile(r'\{L"((?:[^"\\]|\\.)*)",\s*Claim::(\w+),\s*Scope::(\w+)(?:,\s*Packers::(\w+))?\}')
_PLACEHOLDERS = {"<code>": r"\d+", "<nn>": r"\d\d", "<digit>": r"\d", "<hex>": r"[0-9A-F]{1,8}", "<file>": r"(.+)"}
_DEVICE = re.compile(r"(CON|PRN|AUX|NUL|CONIN\$|CONOUT\$|CLOCK\$|(COM|LPT)[1-9\u00b9\u00b2\u00b3])", re.IGNORECASE)


def _read_case_table() -> dict[int, str]:
    folded = {}
    for line in (Path(__file__).parent / "case_table.txt").read_text(encoding="ascii").splitlines():
        if line and not line.startswith("#"):
            source, target = line.split()
            folded[int(source, 16)] = chr(int(target, 16))
    return folded


_CASE = _read_case_table()


@dataclass(frozen=True)
class LauncherName:
    """One shape of the launcher's table: `claim`, `scope` and `packers` as the header names them."""

    shape: str
    claim: str
    scope: str
    packers: str

    def pattern(self, code: int | None = None) -> re.Pattern:
        """The shape as a pattern for a name's key (`windows_key`), with `<code>` for the code given or any; `<file>`
        is the first group. The shapes' letters are ASCII."""
        parts = re.split(r"(<\w+>)", self.shape)
        text = "".join(
            (str(code) if part == "<code>" and code is not None else _PLACEHOLDERS[part])
            if part in _PLACEHOLDERS
            else re.escape(part.upper())
            for part in parts
        )
        return re.compile(text)


def read_launcher_names(header: Path = _HEADER) -> list[LauncherName]:
    """The table `kLauncherNames` of the header, in its order; raises ValueError when it can't be found."""
    source = header.read_text(encoding="utf-8")
    table = re.search(r"kLauncherNames\[\] = \{(.*?)\n\};", source, re.DOTALL)
    if not table:
        raise ValueError(f"{header}: no table kLauncherNames")
    entries = [
        LauncherName(shape.replace("\\\\", "\\"), claim, scope, packers or "RefuseForAnyCode")
        for shape, claim, scope, packers in _ENTRY.findall(table[1])
    ]
    if not entries:
        raise ValueError(f"{header}: kLauncherNames is empty")
    return entries


LAUNCHER_NAMES = read_launcher_names()


class PackError(ValueError):
    """The folders can't be made into something that the launcher would apply correctly."""


def windows_key(name: str) -> str:
    """The form of a name by which Windows finds its file: each character folded alone by the table of case, which
    differs from Python's upper case ("ß" stays, where Python would make "SS" of it, and so do "ı" and "ς")."""
    return name.translate(_CASE)


def check_names(names: Iterable[str], games_folder: bool = True) -> None:
    """Refuses the first name, with backslashes between its folders, that the launcher would refuse: one that Windows
    takes for the same file as an earlier one, that may be the 8.3 alias of another, or, for what goes into a game's
    folder, one of the launcher's own files there."""
    taken: dict[str, str] = {}
    for name in names:
        for element in name.split("\\"):
            if fault := _fault(element):
                raise PackError(f"{name}: {fault}")
        if (earlier := taken.setdefault(windows_key(name), name)) != name:
            raise PackError(f"{earlier} and {name}: Windows takes the two names for one file")
    _check_folders(taken)
    _check_aliases(taken.values())
    if games_folder:
        _check_launcher_files(taken)


def _check_folders(taken: dict[str, str]) -> None:
    for key, name in taken.items():
        parts = key.split("\\")
        for end in range(1, len(parts)):
            if folder := taken.get("\\".join(parts[:end])):
                raise PackError(f"{folder} and {name}: the one would have to be a folder of the other")


def _check_aliases(names: Iterable[str]) -> None:
    """Windows, on a disk that makes them, and Wine on every disk, find a long name by an 8.3 alias as well, such as
    LONGFI~1.TXT or LONG~LMQ.TXT for longfilename.txt. Which alias a name gets depends on the disk, so a name of that
    shape is refused beside any long name that it could stand for."""
    by_folder: dict[str, dict[str, str]] = {}
    for name in names:
        parts = name.split("\\")
        for end, element in enumerate(parts):
            by_folder.setdefault(windows_key("\\".join(parts[:end])), {}).setdefault(windows_key(element), element)

    for elements in (list(folder.values()) for folder in by_folder.values()):
        for alias in filter(_ALIAS.fullmatch, elements):
            if other := next((name for name in elements if _may_have_alias(name, alias)), None):
                raise PackError(f"{other} and {alias}: Windows may find the one by the other's 8.3 alias")


def _may_have_alias(name: str, alias: str) -> bool:
    """An alias begins with the start of the long name's stem and ends in the start of its extension, upper-cased,
    without blanks and dots, and with "_" for a character that a short name can't hold."""
    if windows_key(name) == windows_key(alias) or _LEGAL_8DOT3.fullmatch(name):
        return False
    stem, _, extension = alias.rpartition(".") if "." in alias else (alias, "", "")
    long_stem, _, long_extension = name.rpartition(".") if "." in name else (name, "", "")
    return _begins(long_stem, stem.split("~")[0]) and _begins(long_extension, extension, whole=True)


def _begins(long: str, short: str, whole: bool = False) -> bool:
    letters = [character.upper() for character in long if character not in " ."]
    if len(letters) < len(short) or (whole and len(short) < min(len(letters), 3)):
        return False
    return all(wanted in ("_", letter) for wanted, letter in zip(short.upper(), letters))


def _check_launcher_files(taken: dict[str, str]) -> None:
    """The launcher keeps files of its own in a game's folder, and builds some beside the game's files. A folder of such
    a name would keep it from writing its file as much as a file would. The packers don't know the game's code, so a
    state file is refused for any code. A module of ours is no refusal: a game may ship one, and where ours lies in its
    folder, the launcher keeps ours."""
    for key, name in taken.items():
        parts = name.split("\\")
        for end in range(1, len(parts) + 1):
            path = windows_key("\\".join(parts[:end]))
            for launchers in LAUNCHER_NAMES:
                if (
                    launchers.claim == "Module"
                    or launchers.packers != "RefuseForAnyCode"
                    or (launchers.claim == "FileOnly" and end < len(parts))
                ):
                    continue
                if not (match := launchers.pattern().fullmatch(path)):
                    continue
                if launchers.claim != "BesideFile":
                    raise PackError(
                        f"{name}: the launcher keeps a file of its own under this name in the game's folder"
                    )
                if other := taken.get(match[1]):
                    raise PackError(
                        f"{other} and {name}: the launcher builds the second beside the first while it writes it"
                    )


def is_launchers(name: str, game_code: int) -> bool:
    """Whether the launcher keeps a file of this name, with backslashes, in the folder of the game `game_code`: one of
    its table's, or one inside a folder of the table's."""
    parts = name.split("\\")
    for launchers in LAUNCHER_NAMES:
        if launchers.claim == "BesideFile":
            continue
        ends = range(1, len(parts) + 1) if launchers.claim == "Folder" else [len(parts)]
        if any(launchers.pattern(game_code).fullmatch(windows_key("\\".join(parts[:end]))) for end in ends):
            return True
    return False


def files_below(folder: Path, games_folder: bool = True) -> dict[str, Path]:
    """The files below `folder`, in the order of their paths, by their names with backslashes, once the names are
    known to be sound on Windows, and, for what goes into a game's folder, none is the launcher's there. Packages and
    lists hold no folders, so empty ones are left out, with a word."""
    if not folder.is_dir():
        raise PackError(f"{folder}: no such folder")

    files = {}
    for path in sorted(folder.rglob("*")):
        parts = path.relative_to(folder).parts
        if "\\" in parts[-1]:
            raise PackError(f"{path}: Windows would take the backslash in this name for a folder")
        if path.is_file():
            files["\\".join(parts)] = path
        elif path.is_dir() and not any(path.iterdir()):
            print(f"{path}: left out, since it is an empty folder", file=sys.stderr)
    check_names(files, games_folder)
    return files


def _fault(element: str) -> str | None:
    if element.endswith((".", " ")):
        return "Windows drops the dots and blanks that end a name"
    if _FORBIDDEN.search(element):
        return 'Windows allows none of : * ? < > | " and control characters in a name'
    if any(0xD800 <= ord(character) <= 0xDFFF for character in element):
        return "the name is not UTF-8 text"
    if _DEVICE.fullmatch(element.split(".")[0].rstrip(" ")):
        return "Windows takes this name for a device"
    return None
