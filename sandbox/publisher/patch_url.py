"""The launcher API's record of where each game is patched from."""

import json

from .control import command
from .messages import Request, Response
from .routing import route


class PatchUrls(dict[int, str]):
    """By game code."""


@command
def set_patch_url(publisher, game_code: int, url: str) -> None:
    publisher.state(PatchUrls)[game_code] = url


@route("GET", r"/patch-url/(\d+)")
def get_patch_url(publisher, request: Request, game_code: str) -> Response:
    return Response(body=publisher.state(PatchUrls).get(int(game_code), "None").encode())


@route("POST", r"/patch-url/(\d+)")
def post_patch_url(publisher, request: Request, game_code: str) -> Response:
    try:
        set_patch_url(publisher, int(game_code), json.loads(request.body)["patchData"])
    except (ValueError, KeyError):
        return Response.error(400)
    return Response()
