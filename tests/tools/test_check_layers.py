"""The layering check: includes point down the layers, and down the order of folders where a layer gives one."""

from pathlib import Path

import pytest

from tools import check_layers

DECLARATIONS = """\
# low (first) to high
qel_add_layer(low FOLDERS base text)
qel_add_layer(middle low)
qel_add_layer(high middle FOLDERS core top)
"""


def tree(root: Path, files: dict[str, str]) -> None:
    (root / "CMakeLists.txt").write_text(DECLARATIONS)
    for name, text in files.items():
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(text)


@pytest.mark.parametrize(
    "file, include, fault",
    [
        ("low/text/a.h", "low/base/b.h", None),
        ("low/base/b.h", "low/text/a.h", "base may not include from text"),
        ("high/top/a.h", "low/text/a.h", None),
        ("high/core/a.h", "high/top/b.h", "core may not include from top"),
        ("high/core/a.h", "high/face.h", "core may not include from the layer itself"),
        ("high/face.h", "high/top/b.h", None),
        ("middle/a.h", "low/text/a.h", None),
        ("middle/a.h", "low/text/a.h", None),
        ("middle/any/a.h", "middle/b.h", "src/middle/any: a folder that the order of middle doesn't name"),
        ("middle/a.h", "high/core/a.h", "middle may not include from high"),
        ("low/text/a.h", "middle/a.h", "low may not include from middle"),
    ],
)
def test_includes_point_down(tmp_path, monkeypatch, capsys, file, include, fault):
    monkeypatch.setattr(check_layers, "SOURCES", tmp_path)
    tree(tmp_path, {"low/base/b.h": "", "high/core/c.h": "", "high/top/b.h": "", file: f'#include "{include}"\n'})
    assert check_layers.main() == (1 if fault else 0)
    assert (fault or "") in capsys.readouterr().err


def test_a_folder_must_have_its_place(tmp_path, monkeypatch, capsys):
    monkeypatch.setattr(check_layers, "SOURCES", tmp_path)
    tree(
        tmp_path, {"low/base/b.h": "", "low/text/a.h": "", "low/json/c.h": "", "high/core/c.h": "", "high/top/b.h": ""}
    )
    assert check_layers.main() == 1
    assert "src/low/json: a folder that the order of low doesn't name" in capsys.readouterr().err


LAYERS_WITH_FOLDERS = [(name, folders) for name, _, folders in check_layers.declarations() if folders]


@pytest.mark.parametrize("layer, order", LAYERS_WITH_FOLDERS, ids=[name for name, _ in LAYERS_WITH_FOLDERS])
def test_each_layer_refuses_a_folder_cycle(tmp_path, monkeypatch, capsys, layer, order):
    """By the order that src/CMakeLists.txt gives: the top folder may include the floor, but not the other way round."""
    declarations = (check_layers.SOURCES / "CMakeLists.txt").read_text()
    monkeypatch.setattr(check_layers, "SOURCES", tmp_path)
    (tmp_path / "CMakeLists.txt").write_text(declarations)
    for name, _, folders in check_layers.declarations():
        for folder in folders or [""]:
            (tmp_path / name / folder).mkdir(parents=True, exist_ok=True)
    floor, top = order[0], order[-1]
    (tmp_path / layer / top / "top.h").write_text(f'#include "{layer}/{floor}/floor.h"\n')
    (tmp_path / layer / floor / "floor.h").write_text("")
    assert check_layers.main() == 0

    (tmp_path / layer / floor / "floor.h").write_text(f'#include "{layer}/{top}/top.h"\n')
    assert check_layers.main() == 1
    assert f"src/{layer}/{floor}/floor.h:1: {floor} may not include from {top}" in capsys.readouterr().err


def test_the_sources_keep_their_order():
    assert check_layers.main() == 0
