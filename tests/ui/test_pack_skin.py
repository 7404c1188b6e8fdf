"""The skin packer names the file and line of a fault. The C++ tests read what it makes of the gallery's skin."""

import re
from pathlib import Path

import pytest

from tools.pack_skin import pack
from tools.skin.source import SkinError


def write_skin(folder: Path, third_line: str) -> Path:
    (folder / "layouts").mkdir()
    layout = folder / "layouts" / "main.xml"
    start = '<skin><template name="loop"><use template="loop"/></template>\n<pane name="main"><control name="first"/>'
    layout.write_text(f'{start}\n{third_line}\n<control name="last"/></pane></skin>', encoding="utf-8")
    return layout


@pytest.mark.parametrize(
    "element, line, message",
    [
        ("<text name=a/>", 3, "not well-formed"),
        ("<label/>", 3, "no control <label>"),
        ('<text colour="ffffffff"/>', 3, 'no attribute "colour"'),
        ('<region bg_color="fff"/>', 3, "not a colour"),
        ('<image file="none.png"/>', 3, "not a file of the skin"),
        ('<image image_ref="first"/>', 3, "not an image of share_resource"),
        ('<control name="FIRST"/>', 3, "is taken at"),
        ('<control top="relative:0:parent.last.top_anchor"/>', 3, "comes before this one"),
        ("<text>${Nothing}</text>", 3, "neither a value nor a string"),
        ('<text style="none"/>', 3, 'no style "none"'),
        pytest.param(f"<control>{'x' * 1024}</control>", 3, "longer than", id="long text"),
        ('<use template="loop"/>', 1, "uses itself"),
    ],
)
def test_fault_is_reported_with_its_place(tmp_path, element, line, message):
    layout = write_skin(tmp_path, element)
    with pytest.raises(SkinError, match=f"^{re.escape(str(layout))}:{line}: error: .*{message}"):
        pack(tmp_path, "en", {})


def test_page_is_picked_by_language_and_its_strings_are_escaped(tmp_path):
    write_skin(tmp_path, "")
    (tmp_path / "pages").mkdir()
    (tmp_path / "pages" / "a.html").write_text("<p>${Name}")
    (tmp_path / "pages" / "a.ko.html").write_text("<b>${Name}")

    assert pack(tmp_path, "en", {"Name": "<x>"}).pages == {"a.html": b"<p>&lt;x&gt;"}
    assert pack(tmp_path, "ko", {"Name": "가"}).pages == {"a.html": "<b>가".encode()}
