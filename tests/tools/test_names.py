"""What the packers refuse to publish: names that the launcher would refuse, and names that are one file on Windows."""

import re
import subprocess
import sys
from pathlib import Path

import pytest

from tools import names, pack_manifest, pack_release, packages

# Every kind of name that Windows holds; the last makes a path of more than 260 characters once installed.
LONG_NAME = "\\".join(f"folder {number} with a long name" for number in range(8)) + "\\the last of them all.txt"
SOUND_NAMES = ["a b+c#d%20e.txt", "데이터\\지도 1.map", "ひらがな\\カタカナ.dat", "ＦＵＬＬ ｗｉｄｔｈ.bin", "empty", LONG_NAME]
INSTALL_FOLDER = r"C:\Program Files (x86)\Zorun\Game"


def make(folder: Path, files: list[str]) -> Path:
    for name in files:
        path = folder.joinpath(*name.split("\\"))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"" if name == "empty" else name.encode())
    return folder


PACKERS = {
    "release": lambda game, out: pack_release.Release(out).pack(game),
    "manifest": lambda game, out: pack_manifest.ObjectStore(out).pack(game, "release"),
    "zip": lambda game, out: packages.write_package(packages.read_tree(game), out / "game.zip"),
    "cabinet": lambda game, out: packages.write_package(packages.read_tree(game), out / "game.cab"),
}


@pytest.mark.parametrize("packer", PACKERS)
@pytest.mark.parametrize(
    "files, named",
    [
        (["A.txt", "a.txt"], "A.txt and a.txt"),
        (["data/\u00c9t\u00e9", "DATA/\u00e9T\u00c9"], "DATA\\\u00e9T\u00c9 and data\\\u00c9t\u00e9"),
        (["\u0414\u0430", "\u0434\u0410"], "\u0414\u0430 and \u0434\u0410"),
        (["\uff21", "\uff41"], "\uff21 and \uff41"),
        (["x", "x."], "x."),
        (["x", "x "], "x "),
        (["dir./a"], "dir.\\a"),
        (["a:b"], "a:b"),
        (["a*b"], "a*b"),
        (["a?"], "a?"),
        (['a"b'], 'a"b'),
        (["a|b"], "a|b"),
        (["a\tb"], "a\tb"),
        (["con.txt"], "con.txt"),
        (["data/LPT1"], "data\\LPT1"),
        (["aux .tar.gz"], "aux .tar.gz"),
        (["a\\b"], "a\\b"),
        (["data", "DATA/x"], "data and DATA\\x"),
        (["longfilename.txt", "LONG~LMQ.TXT"], "longfilename.txt and LONG~LMQ.TXT"),
        (["a long folder/x", "ALONGF~1/y"], "a long folder and ALONGF~1"),
        (["settings.ini", "SETTINGS.INI.new"], "settings.ini and SETTINGS.INI.new"),
        (["game.pak", "game.pak.1.__reboot__.bak"], "game.pak and game.pak.1.__reboot__.bak"),
        (["4242_QEL_v2"], "4242_QEL_v2"),
        (["4242_qel_V1"], "4242_qel_V1"),
        (["rfm-manifest-4242/x"], "rfm-manifest-4242\\x"),
        (["data/map.bin", "DATA/map.bin.zrgz/x"], "data\\map.bin and DATA\\map.bin.zrgz\\x"),
        (["QEL_patch/202601010000/files.nfo2"], "QEL_patch\\202601010000\\files.nfo2"),
        (["Game.exe", "QEL.log"], "QEL.log"),
        (["x64/qeldll.dll"], "x64\\qeldll.dll"),
        (["~1f-2.tmp"], "~1f-2.tmp"),
        (["Download"], "Download"),
    ],
)
def test_a_name_that_windows_gets_wrong_is_refused_by_name(tmp_path, packer, files, named):
    game = tmp_path / "game"
    for name in files:
        (game / name).parent.mkdir(parents=True, exist_ok=True)
        (game / name).write_bytes(b"x")
    with pytest.raises(names.PackError) as refusal:
        PACKERS[packer](game, tmp_path / "out")
    assert named in str(refusal.value)
    assert not (tmp_path / "out").exists() or not any(path.is_file() for path in (tmp_path / "out").rglob("*"))


@pytest.mark.parametrize("packer", PACKERS)
def test_every_name_that_windows_holds_is_packed_and_empty_folders_are_told(tmp_path, capsys, packer):
    # A manifest holds Latin-1 names, and its server names objects by the Base64 of their paths.
    files = SOUND_NAMES if packer != "manifest" else [name for name in SOUND_NAMES[:-1] if name.isascii()]
    game = make(tmp_path / "game", files)
    (game / "saves" / "slot 1").mkdir(parents=True)
    assert len(INSTALL_FOLDER) + 1 + len(LONG_NAME) > 260

    PACKERS[packer](game, tmp_path / "out")
    assert "saves/slot 1: left out, since it is an empty folder" in capsys.readouterr().err


def test_the_commands_name_the_file_that_they_refuse(tmp_path):
    game = make(tmp_path / "game", ["Game.exe", "GAME.EXE"])
    commands = [
        [sys.executable, pack_release.__file__, game, tmp_path / "release"],
        [sys.executable, pack_manifest.__file__, game, tmp_path / "manifest", "r"],
        [sys.executable, "-m", "tools.packages", "archive", game, tmp_path / "game.zip"],
    ]
    for command in commands:
        result = subprocess.run(command, capture_output=True, text=True, cwd=Path(names.__file__).parents[1])
        assert result.returncode == 1
        assert "GAME.EXE and Game.exe: Windows takes the two names for one file" in result.stderr


def test_a_manifest_refuses_a_path_too_long_to_name_its_objects(tmp_path):
    game = make(tmp_path / "game", [LONG_NAME])
    with pytest.raises(names.PackError, match="too long for a manifest"):
        pack_manifest.ObjectStore(tmp_path / "out").pack(game, "release")


def test_a_release_packed_for_no_games_folder_names_the_launchers_files_too(tmp_path):
    """As a publisher's own tool that knows nothing of the launcher would, also after a release that held them: what
    the launcher would refuse in a game's folder is the launcher's to refuse."""
    ours = ["4242_QEL_v2", "QEL.log", "x64\\QELDll.dll", "Download", "~1f-2.tmp", "rfm-manifest-4242\\x"]
    first = make(tmp_path / "first", ["Game.exe", *ours])
    second = make(tmp_path / "second", ["Game.exe", "QEL.log"])
    for game in (first, second):
        with pytest.raises(names.PackError):
            pack_release.Release(tmp_path / "refused").pack(game)
        with pytest.raises(names.PackError):
            pack_manifest.ObjectStore(tmp_path / "refused").pack(game, "release")

    release = pack_release.Release(tmp_path / "release")
    assert [entry.name for entry in release.pack(first, games_folder=False)] == sorted(["Game.exe", *ours])
    release.pack(second, [first], games_folder=False)
    deleted = (tmp_path / "release" / pack_release.DELETE_LIST_NAME).read_text().split()
    assert sorted(deleted) == sorted(set(ours) - {"QEL.log"})

    store = pack_manifest.ObjectStore(tmp_path / "manifest")
    assert len(store.pack(first, "a", games_folder=False)) == len(ours) + 1
    assert len(store.pack(second, "b", {"a": first}, games_folder=False)) == 2


def test_case_is_folded_as_windows_folds_it():
    # Beside the letters of every script, Windows folds those beyond 16 bits and the Greek with iota below.
    same = [
        ("\u00e9", "\u00c9"),
        ("\u03c3", "\u03a3"),
        ("\u0434", "\u0414"),
        ("\uff41", "\uff21"),
        ("\U00010428", "\U00010400"),
        ("\u1fb3", "\u1fbc"),
        ("\u01c6", "\u01c4"),
    ]
    # It keeps apart what Python's upper case joins.
    other = [
        ("\u00df", "SS"),
        ("\u00e9", "e\u0301"),
        ("\uff41", "a"),
        ("\u3042", "\u30a2"),
        ("\u0131", "I"),
        ("\u017f", "s"),
        ("\u00b5", "\u03bc"),
        ("\u03c2", "\u03c3"),
        ("\u01c5", "\u01c6"),
    ]
    assert all(names.windows_key(first) == names.windows_key(second) for first, second in same)
    assert all(names.windows_key(first) != names.windows_key(second) for first, second in other)


def test_the_launchers_own_names_in_a_games_folder_are_those_of_its_game():
    ours = ["4242_QEL_v2", "4242_qel_v1", "4242_QEL_RESTORE_FLAG", "RFM-MANIFEST-4242", "4242.dat", "4242_07.dat"]
    ours += ["QEL_patch\\202601010000\\files.nfo2", "download\\4242\\install\\x", "QEL.exe", "qeldll.dll"]
    ours += ["QEL64.exe", "qel.log", "x64\\QELDll.dll", "~1f-2.tmp", "Download"]
    theirs = ["1234_QEL_v2", "4242_QEL_v2\\x", "data\\4242.dat", "4242_7.dat", "Download\\42420\\x", "data\\QEL.log"]
    assert [name for name in ours if not names.is_launchers(name, 4242)] == []
    assert [name for name in theirs if names.is_launchers(name, 4242)] == []


def test_the_formats_document_lists_the_launchers_names_of_the_table():
    document = (Path(names.__file__).parents[1] / "docs" / "formats.md").read_text(encoding="utf-8")
    table = document[document.index("| Name | What the launcher keeps there |") :].split("\n\n")[0]
    listed = {
        shape.replace("\\…", "")
        for row in table.splitlines()[2:]
        for shape in re.findall(r"`([^`]+)`", row.split("|")[1])
    }
    assert listed == {launchers.shape for launchers in names.LAUNCHER_NAMES}
