"""Deleting a tree that has links in it. Under Wine only the host can make one, so this is driven from outside."""


def delete_tree(prefix, build, path: str) -> bool:
    return prefix.run(build / "tests" / "delete_tree.exe", path).returncode == 0


def test_a_link_is_not_followed(prefix, build):
    game, saves = prefix.drive_c / "game", prefix.drive_c / "saves"
    for file in (game / "data" / "file", saves / "canary"):
        file.parent.mkdir(parents=True)
        file.write_text("alive")
    (game / "data" / "link").symlink_to(saves)

    delete_tree(prefix, build, r"C:\game")

    assert not (game / "data" / "file").exists()
    assert (saves / "canary").read_text() == "alive"


def test_a_system_folder_is_known_behind_a_link(prefix, build):
    canary = prefix.drive_c / "Program Files" / "canary"
    canary.write_text("alive")
    (prefix.drive_c / "alias").symlink_to(prefix.drive_c)

    assert not delete_tree(prefix, build, r"C:\alias\Program Files")
    assert canary.exists()
