"""The report service: the steps of a run, and one-line events."""

from dataclasses import dataclass

from .. import enumerations
from ..machine import ROOT
from .control import command
from .messages import Request, Response
from .routing import route

STEP_PATH = "/ifc/qel.aspx"
EVENT_PATH = "/ifc/qelcore.aspx"

Step = enumerations.read(ROOT / "src/services/report/step.h", "Step")


@dataclass(frozen=True)
class StepReport:
    game_code: int
    step: int  # a Step, unless the launcher reported a number that has no name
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
            int(request.query["gc"]),
            _named(int(request.query["tp"])),
            request.cookies,
            request.body.decode("utf-16-le"),
        )
        for request in publisher.requests(STEP_PATH)
    ]


@command
def core_events(publisher) -> list[str]:
    """The names of the events reported so far."""
    return [request.query["type"] for request in publisher.requests(EVENT_PATH)]


def _named(number: int) -> int:
    """Named, so that a failed comparison shows which steps differ."""
    try:
        return Step(number)
    except ValueError:
        return number
