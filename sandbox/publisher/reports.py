"""The report service: the steps of a run, and one-line events."""

from dataclasses import dataclass

from .control import command
from .messages import Request, Response
from .routing import route

STEP_PATH = "/ifc/qel.aspx"
EVENT_PATH = "/ifc/qelcore.aspx"


@dataclass(frozen=True)
class StepReport:
    game_code: int
    step: int
    cookies: dict[str, str]
    log: str  # only reports of an error carry it


@route("GET", STEP_PATH)
@route("POST", STEP_PATH)
@route("GET", EVENT_PATH)
def accept_report(publisher, request: Request) -> Response:
    """The publisher records every request anyway."""
    return Response()


@command
def step_reports(publisher) -> list[StepReport]:
    """The steps reported so far, in order."""
    return [
        StepReport(
            int(request.query["gc"]), int(request.query["tp"]), request.cookies, request.body.decode("utf-16-le")
        )
        for request in publisher.requests(STEP_PATH)
    ]


@command
def core_events(publisher) -> list[str]:
    """The names of the events reported so far."""
    return [request.query["type"] for request in publisher.requests(EVENT_PATH)]
