"""Install packages and setup programs, packed on request."""

import subprocess
from pathlib import Path

from tools import packages

from .control import command


@command
def pack_package(
    publisher,
    source: Path,
    output: Path,
    part_size: int | None = None,
    zip64: bool = False,
    rename: dict[str, str] = {},
) -> list[str]:
    """Packs a folder as `output` (".zip" or ".cab"), with its ".nfo" list beside it, and gives the parts' names.

    `rename` stores files under other names, which may be such as no honest package has.
    """
    entries = [
        packages.Entry(rename.get(entry.name, entry.name), entry.content, entry.modified)
        for entry in packages.read_tree(source)
    ]
    return [part.name for part in packages.write_package(entries, output, part_size, zip64).parts]


@command
def pack_with_gcab(publisher, source: Path, output: Path) -> None:
    """Packs a folder as one cabinet, with a tool that isn't ours."""
    names = [entry.name.replace("\\", "/") for entry in packages.read_tree(source)]
    output.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["gcab", "--create", "--zip", output, *names], cwd=source, check=True)


@command
def pack_setup_program(
    publisher,
    host: Path,
    output: Path,
    game_code: int,
    launcher: Path | None = None,
    source: Path | None = None,
    archive: str = "zip",
    part_size: int | None = None,
    kind: str = "game",
    engine_description: bytes = b"",
    firewall_names: dict[str, str] = {},
) -> list[str]:
    """Makes a setup program of the files in `launcher` and the game in `source`, and gives its files' names."""
    package = packages.Package()
    if source:
        package = packages.write_package(
            packages.read_tree(source), publisher.new_folder() / f"game.{archive}", part_size
        )
    files = [
        packages.LauncherFile(entry, firewall_name=firewall_names.get(entry.name, ""))
        for entry in (packages.read_tree(launcher, games_folder=False) if launcher else [])
    ]
    kind = packages.SetupKind[kind.upper()]
    written = packages.write_setup_program(host, output, game_code, files, package, kind, engine_description)
    return [path.name for path in written]


@command
def describe_install(publisher, program_url: str, other_urls: list[str] = []) -> bytes:
    """The install description of a setup program and its files."""
    return packages.install_description(program_url, other_urls)
