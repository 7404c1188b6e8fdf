"""Commands: how a test that runs inside Wine scripts the publisher.

A command is posted to /_sandbox/<name> with its arguments as a JSON object, and answers with its result as JSON. Bytes
travel as Base64 both ways, and an argument that is annotated as a Path is a path of the caller's Wine prefix.
"""

import base64
import dataclasses
import json
import traceback
import typing
from collections.abc import Callable
from pathlib import Path
from typing import Any

from ..machine import Prefix
from .messages import Request, Response

PREFIX = "/_sandbox/"

_commands: dict[str, Callable] = {}


def command(function: Callable) -> Callable:
    """Offers `function(publisher, ...)` to C++ tests, under its own name."""
    if _commands.setdefault(function.__name__, function) is not function:
        raise ValueError(f"there are two commands named {function.__name__}")
    return function


def execute(publisher, request: Request) -> Response:
    """Runs the command that a request names. A failure is answered with its traceback, for the test to show."""
    try:
        function = _commands[request.path.removeprefix(PREFIX)]
        hints = typing.get_type_hints(function)
        prefix = Prefix(Path(request.headers["wine-prefix"].encode("latin-1").decode()), display=None)
        arguments = {name: _decode(value, hints.get(name), prefix) for name, value in json.loads(request.body).items()}
        return Response(body=json.dumps(function(publisher, **arguments), default=_encode).encode())
    except Exception:
        return Response(500, traceback.format_exc().encode())


def _decode(value: Any, hint: Any, prefix: Prefix) -> Any:
    kinds = (hint, *typing.get_args(hint))
    if isinstance(value, list):
        return [_decode(item, kinds[-1], prefix) for item in value]
    if isinstance(value, dict):
        return {name: _decode(item, kinds[-1], prefix) for name, item in value.items()}
    if isinstance(value, str) and Path in kinds:
        return prefix.host_path(value)
    if isinstance(value, str) and bytes in kinds:
        return base64.b64decode(value)
    return value


def _encode(value: Any) -> Any:
    if isinstance(value, bytes):
        return base64.b64encode(value).decode()
    if isinstance(value, Path):
        return "Z:" + str(value.resolve()).replace("/", "\\")
    return dataclasses.asdict(value)
