"""Writes the packages that the launcher installs games from (docs/formats.md). Also a command: see __main__.py."""

from .description import install_description
from .entries import Entry, read_tree
from .package import Package, write_package
from .setup_program import LauncherFile, SetupKind, write_setup_program

__all__ = [
    "Entry",
    "LauncherFile",
    "Package",
    "SetupKind",
    "install_description",
    "read_tree",
    "write_package",
    "write_setup_program",
]
