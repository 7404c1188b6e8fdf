"""A patch from a delta that the release packer made, of a file that changed as new builds of a program do."""

import random

from sandbox.publisher import releases, settings

MIB = 1 << 20


def changed(old: bytes) -> bytes:
    """`old` with bytes inserted and deleted in scattered places, two large parts swapped and one repeated."""
    generator = random.Random(2)
    pieces, done = [], 0
    for spot in sorted(generator.sample(range(len(old)), 3000)):
        if spot >= done:
            pieces.append(old[done:spot])
            if generator.random() < 0.5:
                pieces.append(generator.randbytes(generator.randint(1, 300)))
                done = spot
            else:
                done = spot + generator.randint(1, 300)
    edited = b"".join([*pieces, old[done:]])
    third = len(edited) // 3
    return edited[2 * third :] + edited[third : 2 * third] + edited[:third] + edited[third : third + MIB]


def test_a_packed_delta_rebuilds_the_file_byte_for_byte(prefix, tmp_path, publisher, build):
    # Larger than the applier's batch, so that copies land in more than one, from all over the old file.
    old = random.Random(1).randbytes(24 * MIB)
    new = changed(old)
    settings.point_at(publisher, prefix)
    for content in (old, new):
        (tmp_path / "data.bin").write_bytes(content)
        published = releases.publish_release(publisher, "/game", tmp_path)
    (prefix.drive_c / "Game").mkdir()
    (prefix.drive_c / "Game" / "data.bin").write_bytes(old)

    command = [build / "tests" / "patch_driver.exe", "patch", r"C:\Game", publisher.url + "/game"]
    assert prefix.run(*command).returncode == 0
    assert (prefix.drive_c / "Game" / "data.bin").read_bytes() == new
    assert publisher.requests("*.zrgz") == [] and publisher.requests("*.delta")

    # Little more than what was inserted, about 1 % of the file: the moves and the repeat cost a few commands each.
    [delta] = published.folder.glob("*.delta")
    assert delta.stat().st_size < len(new) // 50
