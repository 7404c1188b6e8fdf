"""The launcher API's game information and maintenance notices.

    game = describe_game(game_code, setup_file_url=url, use_qel_uninstall=True)
    publish_game(publisher, game)
    start_maintenance(publisher, game_code, reason="New season")
"""

import json
from typing import Any

from .. import sample_game
from .control import command
from .messages import Request, Response
from .routing import route

# The API sends these as strings that hold the JSON of an array.
LISTS = ("thirdparty_install_list", "shortcut_install_list", "additional_uninstall_list", "extra_registry_list")


class Games(dict[str, dict]):
    """Descriptions, by the API's key."""


class Notices(dict[int, dict]):
    """The games in maintenance, by game code."""


def describe_game(game_code: int = sample_game.GAME_CODE, name: str = "Sample Game", **members: Any) -> dict:
    """A game's description, with plain Python lists. What `members` doesn't say is as for the sample game, with folder,
    keys and shortcuts named after `name`; a member that is None is left out."""
    word = name.replace(" ", "")
    description = {
        "game_code": game_code,
        "game_id": word.lower(),
        "game_name": name,
        "install_folder_name": name,
        "registry_root_key": rf"HKLM\Software\Zorun\{word}",
        "registry_uninstall_key": word,
        "executable_file_name": sample_game.EXECUTABLE,
        "command_line_info": "-passport:%DOM% -sid:%SID% -locale:%LOC% %ARG%",
        "shortcut_default_target": "%Executable%",
        "shortcut_install_list": [shortcut(rf"$DeskTop$\{name}"), shortcut(rf"$ProgramMenu$\Zorun\{name}")],
    }
    return {key: value for key, value in (description | members).items() if value is not None}


def shortcut(path: str, target: str = "", arguments: str = "", icon_index: int = 0) -> dict:
    """An item of "shortcut_install_list"."""
    return {"Path": path, "Target": target, "Arg": arguments, "Index": icon_index}


def uninstall_step(kind: str, path: str, question: str = "") -> dict:
    """An item of "additional_uninstall_list"; `kind` is "FILE", "FOLDER", "REG_KEY" and so on."""
    return {"Type": kind, "Path": path, "Confirm Message": question}


def registry_value(key: str, name: str, value: str, kind: str = "REG_SZ", in_64_bit_view: bool = False) -> dict:
    """An item of "extra_registry_list"; `key` begins with its root."""
    root, _, rest = key.partition("\\")
    return {
        "Root Key": root,
        "Key Name": rest,
        "Value Name": name,
        "Value": value,
        "Type": kind,
        "64bit": in_64_bit_view,
    }


@command
def publish_game(publisher, game: dict) -> None:
    """Publishes a description, for the service of its "channel", in place of an earlier one."""
    channel = game.get("channel", 0)
    key = f"{game['game_code']}_{channel:02}" if channel else str(game["game_code"])
    publisher.state(Games)[key] = game


@command
def publish_sample_game(publisher, **members: Any) -> dict:
    """`describe_game` and `publish_game` in one; gives the description."""
    game = describe_game(**members)
    publish_game(publisher, game)
    return game


@command
def start_maintenance(
    publisher, game_code: int, reason: str = "Server update", start: str = "06:00", end: str = "10:00", link: str = ""
) -> None:
    """Makes a game unavailable, both in its description and on the maintenance route."""
    notice = {"available": False, "start_time": start, "end_time": end, "reason": reason, "related_link": link}
    publisher.state(Notices)[game_code] = notice


@command
def end_maintenance(publisher, game_code: int) -> None:
    publisher.state(Notices).pop(game_code, None)


def _availability(publisher, game_code: int) -> dict:
    available = {"available": True, "start_time": "", "end_time": "", "reason": "", "related_link": ""}
    return {"gamecode": game_code} | publisher.state(Notices).get(game_code, available)


@route("GET", r"/game-info/(\w+)")
def get_game_info(publisher, request: Request, key: str) -> Response:
    game = publisher.state(Games).get(key)
    if game is None:
        return Response(204)
    lists = {name: json.dumps(game[name], ensure_ascii=False) for name in LISTS if name in game}
    return Response.json({"game_maintenance": _availability(publisher, game["game_code"])} | game | lists)


@route("GET", r"/game-maintenance-info/(\d+)")
def get_maintenance_info(publisher, request: Request, game_code: str) -> Response:
    return Response.json(_availability(publisher, int(game_code)))
