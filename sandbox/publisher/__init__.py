"""A publisher on loopback: the web services and download servers that the launcher talks to.

    with Publisher() as publisher:
        files.serve(publisher, "/game/readme.txt", b"hello")
        faults.inject(publisher, "/game/*", "cut", after=2, times=1)
        ... publisher.url ...

Every module of this package is loaded, and adds to the publisher through two decorators:

    @route("GET", r"/patch-url/(\\d+)")
    def get_patch_url(publisher, request, game_code): return Response(body=...)

    @command
    def set_patch_url(publisher, game_code: int, url: str): ...

A command is a plain function for Python, and is called by name from C++ (tests/support/sandbox.h). A module keeps its
data in a class of its own, through `publisher.state`.
"""

import importlib
import pkgutil

from .control import command
from .messages import Request, Response
from .routing import route
from .server import Publisher

__all__ = ["Publisher", "Request", "Response", "command", "route"]

for _module in pkgutil.iter_modules(__path__):
    importlib.import_module(f"{__name__}.{_module.name}")
