"""A delete list against a link that the player has put into the game's folder. Under Wine only the host can make one,
and only a link to a folder shows as one."""

from sandbox.publisher import files, releases, settings


def test_a_delete_list_neither_follows_nor_removes_a_link(prefix, tmp_path, publisher, build):
    settings.point_at(publisher, prefix)
    (tmp_path / "Game.exe").write_bytes(b"new")
    url = releases.publish_release(publisher, "/game", tmp_path).url
    files.serve(publisher, "/game/delete-files.nfo2", b"saves\\canary\r\nsaves\\old\r\nsaves\r\n")

    game, saves = prefix.drive_c / "Game", prefix.drive_c / "Saves"
    (saves / "old").mkdir(parents=True)
    (saves / "canary").write_text("alive")
    game.mkdir()
    (game / "saves").symlink_to(saves)

    assert prefix.run(build / "tests" / "patch_driver.exe", "patch", r"C:\Game", url).returncode == 0
    assert (saves / "canary").read_text() == "alive"
    assert (saves / "old").is_dir()
    assert (game / "saves").is_symlink()
    assert (game / "Game.exe").read_bytes() == b"new"
