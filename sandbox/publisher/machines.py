"""The secure-login service's register of players' machines."""

import json

from .control import command
from .messages import Request, Response
from .routing import route

PATH = "/api/qel.svc/SavePCInfo"


class Machines(list[dict[str, str]]):
    """In the order of their registration."""


@command
def registered_machines(publisher) -> list[dict[str, str]]:
    """The token ("req"), identifier ("mid") and name ("pcname") of each."""
    return list(publisher.state(Machines))


@route("POST", PATH)
def register_machine(publisher, request: Request) -> Response:
    try:
        fields = json.loads(request.body)
        publisher.state(Machines).append({name: fields[name] for name in ("req", "mid", "pcname")})
    except (ValueError, KeyError):
        return Response.error(400)
    return Response()
