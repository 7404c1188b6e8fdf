"""Sound inputs for each reader of outside data, most of them made by the project's own packers."""

import base64
import gzip
import hashlib
import io
import json
import random
import struct
from collections.abc import Callable
from dataclasses import dataclass
from pathlib import Path

from PIL import Image

from sandbox.machine import ROOT
from sandbox.publisher import games, login, login_packets
from tools import smart_stream
from tools.make_strings import read_table
from tools.pack_skin import pack
from tools.delta import encode_copy, make_delta
from tools.pack_release import Release
from tools.packages import Entry, install_description, write_package
from tools.skin import archive
from tools.skin.source import read_xml

SKIN = ROOT / "resources" / "skin"
GALLERY_SKIN = ROOT / "sandbox" / "gallery" / "skin"
OLD = random.Random(1).randbytes(3000)
NEW = OLD[:700] + b"a new line" * 9 + OLD[2000:] + b"end" + OLD[900:1100]
ENTRIES = [Entry("Game.exe", b"MZ" * 300), Entry("data\\empty", b""), Entry("data\\a.pak", OLD[:100])]
ENVELOPE_FLAGS = (0, smart_stream.SCRAMBLED, smart_stream.COMPRESSED)


@dataclass(frozen=True)
class Reader:
    """One of programs/readers.cpp. `make_samples` may leave files that the reader needs in the folder that it gets."""

    name: str
    make_samples: Callable[[Path], list[bytes]]
    in_memory: bool


READERS: list[Reader] = []


def in_memory(function: Callable[[Path], list[bytes]]) -> None:
    READERS.append(Reader(function.__name__, function, in_memory=True))


def on_disk(function: Callable[[Path], list[bytes]]) -> None:
    READERS.append(Reader(function.__name__, function, in_memory=False))


def _write_files(folder: Path, files: dict[str, bytes]) -> Path:
    folder.mkdir(exist_ok=True)
    for name, content in files.items():
        (folder / name).write_bytes(content)
    return folder


def _encoded(*texts: str) -> list[bytes]:
    return [text.encode() for text in texts]


@in_memory
def patch_list(folder: Path) -> list[bytes]:
    old = _write_files(folder / "old", {"Game.exe": OLD})
    new = _write_files(folder / "new", {"Game.exe": NEW, "지도 1.pak": b"map", "empty": b""})
    releases = [Release(folder / str(version), version) for version in (200, 300, 400)]
    for release in releases:
        release.pack(new, [old], time=1_700_000_000)
    return [(release.folder / "files.nfo2").read_bytes() for release in releases]


@in_memory
def package_list(folder: Path) -> list[bytes]:
    return [write_package([Entry("a.pak", OLD)], folder / "game.zip", part_size=1000).listing()]


@in_memory
def file_name(_: Path) -> list[bytes]:
    return _encoded("Game.exe", "data\\지도/.\\COM10.tar.gz")


@in_memory
def url(_: Path) -> list[bytes]:
    return _encoded("http://127.0.0.1", "https://files.zorun.example:8443/a%20b/c.nfo?x=1&y=2#top")


@in_memory
def delta(folder: Path) -> list[bytes]:
    _write_files(folder, {"old": OLD, "new": NEW})
    stream = make_delta(OLD, NEW)
    far_copies = b"".join(encode_copy(1 << bits, 1 << bits // 2) for bits in (16, 24, 32))  # these add nothing
    return [stream, stream[:-1] + far_copies, gzip.compress(stream, mtime=0)]


@on_disk
def object_delta(folder: Path) -> list[bytes]:
    _write_files(folder, {"old": OLD, "new": OLD[100:200] + b"new" + OLD[:2000]})
    short = struct.pack("<BBB BB3s BHH", 0x00, 100, 100, 0x40, 3, b"new", 0x14, 0, 2000)
    wide = struct.pack("<BII BQ3s BQQ", 0x28, 100, 100, 0x4C, 3, b"new", 0x3C, 0, 2000)
    return [short, wide]


@on_disk
def whole_zip(folder: Path) -> list[bytes]:
    return [write_package(ENTRIES, folder / "game.zip", zip64=wide).parts[0].read_bytes() for wide in (False, True)]


@on_disk
def split_zip(folder: Path) -> list[bytes]:
    _, last = write_package([Entry("b.pak", OLD), *ENTRIES], folder / "game.zip", part_size=3000).parts
    return [last.read_bytes()]


@on_disk
def cabinet(folder: Path) -> list[bytes]:
    single = write_package(ENTRIES, folder / "game.cab").parts[0].read_bytes()
    entries = [*ENTRIES, Entry("b.pak", random.Random(2).randbytes(70_000))]
    first, *_ = write_package(entries, folder / "game.cab", part_size=1 << 16).parts
    return [single, first.read_bytes()]


def _manifest_bodies() -> list[bytes]:
    def describe(size: int, count: int) -> dict:
        objects = {index: hashlib.sha1(bytes(index)).hexdigest() for index in range(count)}
        whole = hashlib.sha1("".join(objects.values()).encode()).hexdigest()
        return {"objects": objects, "hash": whole, "uncompressed_size": size}

    files = {b"Game.exe": describe(600, 1), b"data\\a.pak": describe(5 << 20, 2), b"empty": describe(0, 0)}
    table = {base64.b64encode(path).decode(): file for path, file in files.items()}
    return _encoded(*(json.dumps({"version": "1.0", "files": form}) for form in (table, json.dumps(table))))


@in_memory
def manifest(_: Path) -> list[bytes]:
    return _manifest_bodies()


@on_disk
def stored_manifest(_: Path) -> list[bytes]:
    return _manifest_bodies()


@on_disk
def embedded_zip(folder: Path) -> list[bytes]:
    """The reader takes the three places that the setup block gives from the start of the file."""
    place = struct.Struct("<3I")
    samples = []
    for wide in (False, True):
        package = write_package(ENTRIES, folder / "game.zip", zip64=wide)
        listing = package.listing()
        head = place.pack(place.size, len(listing), place.size + len(listing))
        samples.append(head + listing + package.parts[0].read_bytes())
    return samples


@on_disk
def delete_list(_: Path) -> list[bytes]:
    """The reader's game has Game.exe, data\\a.pak, data\\maps\\1.map and saves\\slot 1."""
    return _encoded(
        "Game.exe\r\n",
        "data\\maps\r\nnone.dll\n\nsaves/slot 1\r\n",
    )


@in_memory
def xml(_: Path) -> list[bytes]:
    return [install_description("https://a.example/Setup.exe", ["https://a.example/a&b.bin"])] + _encoded(
        '<ServerConfig IgnoreForceRedirect="1"><!-- a note --><NoteServer><Server URL="http://a.example/"/></NoteServer>'
        '<AuthServer><Server ID="0x1" PublicIP="127.0.0.1" ClientPort="47611"/></AuthServer></ServerConfig>',
        '<?xml version="1.0" encoding="utf-8"?><QELResponse><RETURNCODE>0</RETURNCODE><OTPCODE>1234</OTPCODE>'
        "<AUTHKEY>&#65;&#xD55C;&lt;글</AUTHKEY><PASSPORT>p</PASSPORT><INTERVAL>500</INTERVAL></QELResponse>",
    )


def _game_descriptions(_: Path) -> list[bytes]:
    game = games.describe_game(
        channel=3,
        os_version="6.1",
        dx_version="11",
        reinstall_version=2,
        install_panel_image_width=640,
        use_qel_uninstall=True,
        thirdparty_install_list=["runtime"],
        additional_uninstall_list=[games.uninstall_step("FOLDER_EX", "saves", "지울까요?")],
        extra_registry_list=[games.registry_value(r"HKCU\Software\Game", "Size", "7", "REG_DWORD")],
        game_maintenance={"gamecode": 7, "available": False, "start_time": "06:00", "reason": "Update"},
    )
    return _encoded(json.dumps(game | {member: json.dumps(game[member]) for member in games.LISTS}))


READERS += [Reader(each, _game_descriptions, in_memory=True) for each in ("game_json", "game_cache")]


@in_memory
def stream_file(_: Path) -> list[bytes]:
    objects = b"some objects" * 4
    writer = smart_stream.Writer()
    frame = struct.Struct(f"<II{len(objects)}sI")
    writer.write("blob", frame.pack(archive.STREAM_MAGIC, len(objects), objects, archive.STREAM_TRAILER))
    return [writer.envelope(flags) for flags in ENVELOPE_FLAGS]


@in_memory
def skin(_: Path) -> list[bytes]:
    layouts = read_xml(SKIN / "layouts" / "login.xml")[:2]
    return [archive.make_archive(layouts, {"a.png": OLD[:40], "b.png": b""}, flags) for flags in ENVELOPE_FLAGS]


@in_memory
def image(_: Path) -> list[bytes]:
    picture = Image.new("RGBA", (20, 12), "#3d8bfd")
    picture.paste("#ff0000", (0, 0, 10, 6))
    frames = [Image.new("P", (8, 8), index) for index in range(3)]

    def encoded(frame: Image.Image, kind: str, **options) -> bytes:
        output = io.BytesIO()
        frame.save(output, kind, **options)
        return output.getvalue()

    return [
        encoded(picture, "PNG"),
        encoded(picture.convert("RGB"), "JPEG", quality=80),
        encoded(picture.convert("RGB"), "BMP"),
        encoded(frames[0], "GIF", save_all=True, append_images=frames[1:], duration=[200, 0, 300], loop=0),
    ]


@on_disk
def skin_controls(_: Path) -> list[bytes]:
    """Builds windows, so it counts among the slow readers."""
    strings = {entry.name: entry.texts["ko"] for entry in read_table(ROOT / "resources" / "strings.txt")}
    return [pack(GALLERY_SKIN, "ko", strings).archive]


@in_memory
def html(_: Path) -> list[bytes]:
    page = (
        '<body bgcolor="#102030"><div style="padding:1px 2px 3px 4px;width:50%;font-size:14px;line-height:20px">'
        '<h1>A &amp; &#xD55C;</h1><ul><li><a href="x">link</a> <b>bold</b><br><img src=a.png width=10 height="20">'
        '</ul><table width=300><tr><td width="30%" align=right>a<td height=9><table><tr><th>b</table></table>'
        "<!-- note --><script>1 < 2</script><center><font color=red class=FcRd>end</font></center></div>"
    )
    return [page.encode(), page.encode("utf-16"), *map(Path.read_bytes, sorted((SKIN / "pages").glob("*alert*")))]


@in_memory
def login_frame(_: Path) -> list[bytes]:
    texts = dict.fromkeys(("passport", "token", "message", "detail", "text"), "some text")
    packets = [login_packets.Packet(code, texts) for code, fields in login_packets.LAYOUTS.items() if fields]
    return [login_packets.encode(packet, flags=flags) for packet in packets for flags in ENVELOPE_FLAGS]


@in_memory
def command_line(_: Path) -> list[bytes]:
    return _encoded(
        f"-mode:launch -game:106534:0 -token:{login.PASSPORT} -passarg:'-a b' -age:19 -service:3 -timestamp:17 -run",
        "qel://launch/ -mode:install -game:7 -token:'YH20:a:1:2:3:4:tail' -architectureplatform:x64 -locale:KR",
        """-mode:launch -token:'SIGNIN:{"webtoken":"t","gid":"g"}' -sid:1 -m3vt:2 -procid:44 -stealth""",
        r"-mode:smallpatch -patchurl:'http://a.example/' -patchdir:'C:\Game\' -sfxpath:'\\host\share\a.exe'",
        "qel://ZorunComTPAAuth/?token=abc",
    )
