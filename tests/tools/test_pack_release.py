"""The release packer's command line and refusals. That the launcher reads its output is tested with the engine."""

import gzip
import os
import random
import subprocess
import sys
from pathlib import Path

import pytest

from tools import pack_release
from tools.delta import END, HEADER, apply_delta, encode_add, make_delta


def make(folder: Path, files: dict[str, bytes]) -> Path:
    for name, content in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(content)
        os.utime(folder / name, (1658710800, 1658710800))
    return folder


def test_the_command_writes_a_release(tmp_path):
    old = make(tmp_path / "old", {"gone/한.dll": b"x"})
    new = make(tmp_path / "new", {"a.ver": b"\xff" * 200, "data/한.bin": b"abc"})
    out = tmp_path / "out"
    options = ["--previous", old, "--list-version", "300", "--last", "a.ver", "--ansi-names"]
    subprocess.run([sys.executable, pack_release.__file__, new, out, *options], check=True, cwd=tmp_path)

    assert (out / "files.nfo2").read_bytes().decode("cp949").splitlines()[:2] == [
        "NFO300",
        r'"data\한.bin","data\한.bin.gz","38404390","3","23","30973889","-579901440","0","0"',
    ]
    assert gzip.decompress((out / os.fsdecode(b"data/\xc7\xd1.bin.gz")).read_bytes()) == b"abc"
    assert (out / "delete-files.nfo2").read_bytes() == "gone\\한.dll\r\n".encode()


@pytest.mark.parametrize(
    "old, new",
    [
        ({"x": b""}, {"a,b": b""}),
        ({"x": b""}, {"\N{GRINNING FACE}": b""}),
        ({"x": b""}, {"a": b"", "A": b""}),
        ({"a": b"old"}, {"a": b"new"}),
        ({"a": b""}, {"a/b": b""}),
        ({"a/b": b""}, {"a": b""}),
    ],
)
def test_what_the_launcher_would_get_wrong_is_not_published(tmp_path, old, new):
    with pytest.raises(pack_release.PackError):
        pack_release.Release(tmp_path / "out").pack(make(tmp_path / "new", new), [make(tmp_path / "old", old)])
    assert not (tmp_path / "out" / "files.nfo2").exists()


def test_a_delta_is_about_as_small_as_the_change():
    old = random.Random(1).randbytes(1 << 20)
    inserted = random.Random(2).randbytes(50_000)
    new = old[700_001:] + inserted + old[3:500_000] + b"!" + old[500_001:600_000]
    assert len(inserted) < len(make_delta(old, new)) < len(inserted) + 100


@pytest.mark.parametrize(
    "old, new",
    [
        (b"", b"new"),
        (b"old", b""),
        (b"short", b"a short text"),
        (b"\0" * 100_000, b"\0" * 99_999 + b"!"),
        (bytes(range(256)) * 64, bytes(range(256)) * 64),
        (random.Random(3).randbytes(5000), random.Random(3).randbytes(5000)[17:] + b"tail"),
    ],
    ids=["from nothing", "to nothing", "shorter than a block", "zeros", "repeats", "shifted"],
)
def test_every_delta_makes_the_new_file(old, new):
    assert apply_delta(old, make_delta(old, new)) == new


def test_a_delta_that_would_not_make_the_file_is_not_published(tmp_path, monkeypatch):
    monkeypatch.setattr(pack_release, "make_delta", lambda old, new: HEADER + encode_add(b"wrong") + END)
    old, new = make(tmp_path / "old", {"a": b"old" * 100}), make(tmp_path / "new", {"a": b"new" * 99})
    with pytest.raises(pack_release.PackError):
        pack_release.Release(tmp_path / "out").pack(new, [old])
    assert not (tmp_path / "out" / "files.nfo2").exists()
