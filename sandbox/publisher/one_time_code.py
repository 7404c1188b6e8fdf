"""The one-time-code service. It issues a code, and then waits until a test or the demo plays the player's phone."""

import collections
from urllib.parse import parse_qsl

from .control import command
from .messages import Request, Response
from .routing import route

PATH = "/service/qelauth.aspx"
AUTH_KEY = "sandbox-auth-key"
CODE = 427
GAME_TOKEN = "YH12:player:0:1001:sandbox-confirmed-token"

CONFIRMED, WAITING, NEW_CODE, WRONG_ENTRY = range(4)


class Answers(collections.deque[bytes]):
    """For the coming requests."""


def _document(**elements: int | str) -> bytes:
    children = "".join(f"<{name.upper()}>{value}</{name.upper()}>" for name, value in elements.items())
    return f'<?xml version="1.0" encoding="utf-8"?><QELResponse>{children}</QELResponse>'.encode()


@command
def answer_one_time_code(publisher, returncode: int, **elements: int | str) -> None:
    """Queues an answer, with any of the further elements otpcode, authkey, passport and interval."""
    usual = {"passport": GAME_TOKEN} if returncode == CONFIRMED else {}
    answer_one_time_code_raw(publisher, _document(returncode=returncode, **usual | elements))


@command
def answer_one_time_code_raw(publisher, body: bytes) -> None:
    publisher.state(Answers).append(body)


@route("POST", PATH)
def poll(publisher, request: Request) -> Response:
    if answers := publisher.state(Answers):
        return Response(body=answers.popleft())
    if "Token" in dict(parse_qsl(request.body.decode())):
        return Response(body=_document(returncode=WAITING))
    return Response(body=_document(returncode=WAITING, otpcode=CODE, authkey=AUTH_KEY, interval=1))
