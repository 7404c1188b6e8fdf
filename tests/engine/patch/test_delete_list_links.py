"""A delete list against a link that the player has put into the game's folder. Under Wine only the host can make one,
and it lists a link to a file as that file."""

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


def test_a_link_to_a_players_file_outside_the_game_is_left_as_it_is(prefix, tmp_path, publisher, build):
    # The player keeps their settings in their profile and links them into the game's folder, once by a name that
    # the list names and once inside a folder that it names; the link inside a kept folder is named as well.
    settings.point_at(publisher, prefix)
    (tmp_path / "Game.exe").write_bytes(b"new")
    url = releases.publish_release(publisher, "/game", tmp_path).url
    files.serve(publisher, "/game/delete-files.nfo2", b"data\\linked.cfg\r\nold\r\nold.dll\r\n")

    profile, game = prefix.drive_c / "users" / "player", prefix.drive_c / "Game"
    profile.mkdir(parents=True, exist_ok=True)
    (profile / "my_settings.cfg").write_text("the player's")
    (profile / "my_keys.cfg").write_text("the player's keys")
    (game / "data").mkdir(parents=True)
    (game / "old").mkdir()
    (game / "old.dll").write_bytes(b"old")
    (game / "data" / "linked.cfg").symlink_to(profile / "my_settings.cfg")
    (game / "old" / "keys.cfg").symlink_to(profile / "my_keys.cfg")

    patch = prefix.run(build / "tests" / "patch_driver.exe", "patch", r"C:\Game", url)
    assert patch.returncode == 0, patch.stdout
    assert (profile / "my_settings.cfg").read_text() == "the player's"
    assert (profile / "my_keys.cfg").read_text() == "the player's keys"
    assert (game / "data" / "linked.cfg").is_symlink()
    assert (game / "old" / "keys.cfg").is_symlink()
    assert not (game / "old.dll").exists()
    assert "delete-files.nfo2 leaves a link as it is : C:\\Game\\data\\linked.cfg" in patch.stdout, patch.stdout


def test_a_line_that_reaches_another_of_the_games_files_through_the_players_link_is_left(
    prefix, tmp_path, publisher, build
):
    # The player moved `addons` into `data` and linked it back; the release drops `addons`.
    settings.point_at(publisher, prefix)
    (tmp_path / "Game.exe").write_bytes(b"new")
    url = releases.publish_release(publisher, "/game", tmp_path).url
    files.serve(publisher, "/game/delete-files.nfo2", b"addons\\a.pak\r\naddons\\sub\\b.pak\r\naddons\r\nold.dll\r\n")

    game = prefix.drive_c / "Game"
    moved = game / "data" / "addons_moved"
    (moved / "sub").mkdir(parents=True)
    (moved / "a.pak").write_bytes(b"a")
    (moved / "sub" / "b.pak").write_bytes(b"b")
    (game / "old.dll").write_bytes(b"old")
    (game / "addons").symlink_to(moved)

    patch = prefix.run(build / "tests" / "patch_driver.exe", "patch", r"C:\Game", url)
    assert patch.returncode == 0, patch.stdout
    assert (moved / "a.pak").read_bytes() == b"a"
    assert (moved / "sub" / "b.pak").read_bytes() == b"b"
    assert (game / "addons").is_symlink()
    assert not (game / "old.dll").exists()
    assert (game / "Game.exe").read_bytes() == b"new"
    assert (
        "delete-files.nfo2 leaves a line that reaches another of the game's files through a link : addons\\a.pak"
        in patch.stdout
    ), patch.stdout
