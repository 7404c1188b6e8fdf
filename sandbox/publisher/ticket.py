"""The public API's exchange of a web token for a game ticket."""

import json
from dataclasses import dataclass

from .control import command
from .messages import Request, Response
from .routing import route

PATH = "/uvo/live/public/v1/issue/ticket/by-web-token"


@dataclass
class TicketDesk:
    answer: Response | None = None  # in place of a ticket


def ticket_for(game_id: str) -> str:
    return f"sandbox-ticket-{game_id}"


@command
def answer_tickets(publisher, status: int, body: str) -> None:
    """Gives this answer to every request from now on."""
    publisher.state(TicketDesk).answer = Response(status, body.encode())


@command
def refuse_tickets(publisher, status: int, code: int) -> None:
    answer_tickets(publisher, status, json.dumps({"error": {"code": code}}))


@route("POST", PATH)
def issue_ticket(publisher, request: Request) -> Response:
    if answer := publisher.state(TicketDesk).answer:
        return answer
    if not request.headers.get("x-uvo-web-token"):
        return Response.json({"error": {"code": -9}}, 401)
    return Response.json({"ticket": ticket_for(json.loads(request.body)["gid"])})
