"""The routes that the modules of this package have declared."""

import re
from collections.abc import Callable

from .messages import Request, Response

_routes: list[tuple[str, re.Pattern, Callable]] = []


def route(method: str, pattern: str) -> Callable:
    """Lets `handler(publisher, request, *groups)` answer the paths that match `pattern`; a GET route serves HEAD too.

    A handler that returns None leaves the request to the next route.
    """

    def declare(handler: Callable) -> Callable:
        _routes.append((method, re.compile(pattern), handler))
        return handler

    return declare


def dispatch(publisher, request: Request) -> Response | None:
    """The answer of the first route that has one."""
    wanted = "GET" if request.method == "HEAD" else request.method
    for method, pattern, handler in _routes:
        if method == wanted and (match := pattern.fullmatch(request.path)):
            if response := handler(publisher, request, *match.groups()):
                return response
    return None
