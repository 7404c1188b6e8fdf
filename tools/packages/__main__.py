"""Packs a game for installing.

    python3 -m tools.packages archive game/ www/game.zip --part-size 1000000000
    python3 -m tools.packages setup GameSetup.exe --host QELSetup.exe --launcher launcher/ --game-code 7 --source game/
    python3 -m tools.packages description www/game.xml https://host/Setup.exe https://host/data.bin
"""

import argparse
import tempfile
from pathlib import Path

from . import LauncherFile, Package, SetupKind, install_description, read_tree, write_package, write_setup_program


def pack_archive(options: argparse.Namespace) -> list[Path]:
    """Writes a zip archive or cabinets, and their list, for a download server."""
    package = write_package(read_tree(options.source), options.output, options.part_size, options.zip64)
    return [options.output.with_suffix(".nfo"), *package.parts]


def pack_setup(options: argparse.Namespace) -> list[Path]:
    """Writes a setup program that carries the launcher and, with --source, the game."""
    firewall_names = dict(options.firewall)
    launcher = [
        LauncherFile(file, firewall_name=firewall_names.get(file.name, ""))
        for file in read_tree(options.launcher, games_folder=False)
    ]
    kind = SetupKind[options.kind.upper()]
    engine_description = options.engine_description.read_bytes() if options.engine_description else b""
    if options.game_code != 0 and not options.source and kind not in (SetupKind.WEB_INSTALL, SetupKind.ENGINE):
        raise ValueError("this kind of setup program needs --source")

    with tempfile.TemporaryDirectory(dir=options.output.parent) as work:
        package = Package()
        if options.source:
            archive = Path(work, f"package.{options.format}")
            package = write_package(read_tree(options.source), archive, options.part_size, options.zip64)
        return write_setup_program(
            options.host, options.output, options.game_code, launcher, package, kind, engine_description
        )


def pack_description(options: argparse.Namespace) -> list[Path]:
    """Writes an install description."""
    options.output.write_bytes(install_description(options.program_url, options.other_urls))
    return [options.output]


def make_parser() -> argparse.ArgumentParser:
    """The command line."""
    parser = argparse.ArgumentParser(
        "python3 -m tools.packages", description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    commands = parser.add_subparsers(required=True)

    def add_command(name: str, action) -> argparse.ArgumentParser:
        command = commands.add_parser(name, help=action.__doc__)
        command.set_defaults(action=action)
        return command

    archive = add_command("archive", pack_archive)
    archive.add_argument("source", type=Path, help="the game's folder")
    archive.add_argument("output", type=Path, help="a name that ends in .zip or .cab")

    setup = add_command("setup", pack_setup)
    setup.add_argument("output", type=Path)
    setup.add_argument("--host", type=Path, required=True, help="the built QELSetup.exe")
    setup.add_argument("--launcher", type=Path, required=True, help="a folder with its modules and <game code>.dat")
    setup.add_argument("--game-code", type=int, required=True, help="0 installs the launcher alone")
    setup.add_argument("--source", type=Path, help="the game's folder")
    setup.add_argument("--format", choices=["zip", "cab"], default="zip")
    setup.add_argument("--kind", choices=[kind.name.lower() for kind in SetupKind], default="game")
    setup.add_argument("--engine-description", type=Path, help="for the kind 'engine'")
    setup.add_argument("--firewall", nargs=2, metavar=("FILE", "NAME"), action="append", default=[])

    for command in (archive, setup):
        command.add_argument("--part-size", type=int, metavar="BYTES", help="split the package into parts")
        command.add_argument("--zip64", action="store_true", help="use Zip64 records also where none are needed")

    description = add_command("description", pack_description)
    description.add_argument("output", type=Path)
    description.add_argument("program_url")
    description.add_argument("other_urls", nargs="*")
    return parser


def main() -> None:
    """Runs a command, and prints the files that it wrote."""
    parser = make_parser()
    options = parser.parse_args()
    try:
        print(*options.action(options), sep="\n")
    except (OSError, ValueError) as error:
        parser.exit(1, f"error: {error}\n")


if __name__ == "__main__":
    main()
