"""The names that a release, a manifest or a package may hold: only those that the launcher takes, one for each file.

Windows compares names without regard to case, and drops the dots and blanks that end them, so a folder that is sound on
Linux may hold two files that would be one on the players' disks. Such a folder is refused, with the names at fault.
"""

import re
import sys
from collections.abc import Iterable
from pathlib import Path

_FORBIDDEN = re.compile(r'[:*?<>|"\x00-\x1f\x7f]')
_DEVICE = re.compile(r"(CON|PRN|AUX|NUL|CONIN\$|CONOUT\$|CLOCK\$|(COM|LPT)[1-9\u00b9\u00b2\u00b3])", re.IGNORECASE)
_LAST_UNIT = 0xFFFF  # Windows folds each UTF-16 unit alone, so it leaves the characters beyond them as they are.


class PackError(ValueError):
    """The folders can't be made into something that the launcher would apply correctly."""


def windows_key(name: str) -> str:
    """The form of a name by which Windows finds its file: each character upper-cased alone, as the file system's
    upcase table does it ("ß" stays, where Python would make "SS" of it)."""
    return "".join(_upper(character) for character in name)


def check_names(names: Iterable[str]) -> None:
    """Refuses the first name, with backslashes between its folders, that the launcher would refuse, or that Windows
    takes for the same file as an earlier one."""
    taken: dict[str, str] = {}
    for name in names:
        for element in name.split("\\"):
            if fault := _fault(element):
                raise PackError(f"{name}: {fault}")
        if (earlier := taken.setdefault(windows_key(name), name)) != name:
            raise PackError(f"{earlier} and {name}: Windows takes the two names for one file")


def files_below(folder: Path) -> dict[str, Path]:
    """The files below `folder`, in the order of their paths, by their names with backslashes, once the names are
    known to be sound on Windows. Packages and lists hold no folders, so empty ones are left out, with a word."""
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
    check_names(files)
    return files


def _upper(character: str) -> str:
    upper = character.upper()
    return upper if len(upper) == 1 and ord(character) <= _LAST_UNIT else character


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
