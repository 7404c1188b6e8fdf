"""The overrides that point a launcher at the sandbox in place of its real publisher."""

import re
import tempfile
from pathlib import Path

from tools import make_strings

from ..machine import ROOT, Prefix
from .control import command

KEY = r"HKEY_LOCAL_MACHINE\SOFTWARE\Zorun\QEL\Settings"


def defaults() -> dict[str, str]:
    """Every setting, and every address of the resource library, as they are built in."""
    table = (ROOT / "src/services/settings/settings.def").read_text(encoding="utf-8")
    strings = make_strings.read_table(ROOT / "resources/strings.txt")
    addresses = {entry.name: entry.texts["en"] for entry in strings if entry.is_address}
    return dict(re.findall(r'^QEL_SETTING\((\w+),\s*L"(.*)"\)', table, re.MULTILINE)) | addresses


@command
def overrides(publisher) -> dict[str, str]:
    """Each address with its path on this publisher, and each host as loopback."""
    values = {"DownloadNetworkSuffix": publisher.url.removeprefix("http://") + "/"}
    for name, default in defaults().items():
        if name.endswith("Url"):
            values[name] = re.sub(r"^https?://[^/]+", publisher.url, default)
        elif name.endswith("Host"):
            values[name] = "127.0.0.1"
    return values


def point_at(publisher, prefix: Prefix, **more: str) -> None:
    """Writes the overrides, and any more that are given, into a prefix's registry."""
    values = overrides(publisher) | more
    lines = ["Windows Registry Editor Version 5.00", "", f"[{KEY}]"]
    lines += [f"{_quote(name)}={_quote(value)}" for name, value in values.items()]
    with tempfile.TemporaryDirectory() as folder:
        script = Path(folder, "settings.reg")
        script.write_text("\r\n".join(lines) + "\r\n", encoding="utf-16")
        prefix.run_tool("reg", "import", prefix.windows_path(script), "/reg:32").check_returncode()


def _quote(text: str) -> str:
    return '"' + re.sub(r'(["\\])', r"\\\1", text) + '"'
