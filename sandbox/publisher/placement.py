"""The popup-placement service, which chooses the page behind a game's "qor://" panel address."""

import json

from .control import command
from .messages import Request, Response
from .routing import route

# A launcher has no keys until its settings of these names are given some.
KEYS = {"PlacementAccessKey": "sandbox-access-key", "PlacementSecretKey": "sandbox-secret-key"}

INSTALL_PANEL, PATCH_PANEL = 3, 4


class Placements(dict[tuple[str, int], dict]):
    """By service and placement."""


@command
def place_popup(publisher, service_id: str, placement: int, url: str, width: int, height: int) -> dict[str, str]:
    """Gives the settings that a launcher needs to be told of it."""
    publisher.state(Placements)[service_id, placement] = {"PopupUrl": url, "Width": width, "Height": height}
    return KEYS


@route("POST", "/contents/target/getList")
def get_list(publisher, request: Request) -> Response:
    if [request.headers.get("accesskey"), request.headers.get("secretkey")] != list(KEYS.values()):
        return Response.error(401)
    try:
        question = json.loads(request.body)
        found = publisher.state(Placements).get((question["serviceId"], question["placementIdx"]))
    except (ValueError, KeyError):
        return Response.error(400)
    return Response.json([found] if found else [])
