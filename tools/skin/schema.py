"""What each keyword takes. The toolkit passes over whatever it doesn't understand, so mistakes are caught here."""

import re
from dataclasses import dataclass


@dataclass(frozen=True)
class Form:
    """The values that an attribute can have."""

    description: str
    pattern: str

    def accepts(self, value: str) -> bool:
        return re.fullmatch(self.pattern, value, re.DOTALL) is not None


def one_of(*words: str) -> Form:
    return Form("one of " + ", ".join(words), "|".join(words))


def any_of(*words: str) -> Form:
    return Form("any of " + ", ".join(words), rf"(({'|'.join(words)})\b[ ,|]*)*")


TEXT = Form("text", ".*")
NUMBER = Form("a whole number", r"-?\d+")
HEX = Form("a hexadecimal number", "[0-9a-fA-F]{1,8}")
COLOR = Form("a colour as aarrggbb", "[0-9a-fA-F]{8}")
SWITCH = one_of("true", "false")
ANCHOR = Form(
    "a number, absolute:N, relative:N[:PATH] or proportional:N:PATH[:PATH]",
    r"-?\d+|absolute:-?\d+|relative:-?\d+(:[\w.]+)?|proportional:-?\d+(:[\w.]+){1,2}",
)
FILE = Form("a file of the skin", ".+")
SHARED = Form("an image of share_resource", ".+")
FRAMES = Form("a frame from 0 to 3, or two with a colon", "[0-3](:[0-3])?")

EDGES = ("left", "right", "top", "bottom")


def each(form: Form, names: str) -> dict[str, Form]:
    return dict.fromkeys(names.split(), form)


COMMON = (
    each(TEXT, "name help_string")
    | each(NUMBER, "width height zdepth")
    | dict.fromkeys(EDGES, ANCHOR)
    | each(SWITCH, "visible transparent selectable focusable allow_frame_move hit_transparent_check no_hit_test")
    | each(SWITCH, "track_status self_clip no_clip auto_focus editable")
)
_FONT = {
    "font_face": TEXT,
    "font_size": NUMBER,
    "font_color": COLOR,
    "font_style": any_of("bold", "italic", "underline", "strikeout", "outline"),
    "bg_color": COLOR,
}
_RICH_TEXT = _FONT | each(NUMBER, "hpadding vpadding") | {"halign": one_of("left", "center", "right")}
_TEXT = _RICH_TEXT | {
    "valign": one_of("top", "center", "bottom"),
    "trimming": one_of("none", "character", "word", "ellipsis_character", "ellipsis_word", "ellipsis_path"),
    "format_flag": any_of(
        *"right_to_left vertical no_fit_blackbox no_font_fallback use_trailing_space no_wrap line_limit no_clip".split()
    ),
    "outline_color": COLOR,
    "line_space": NUMBER,
}
_PICTURE = {"file": FILE, "image_ref": SHARED}
_IMAGE = _PICTURE | each(NUMBER, "fixed_left fixed_right fixed_top fixed_bottom") | {"center_fill_color": COLOR}
_FRAMED = _PICTURE | {"bgcolor": COLOR, "no_scale": SWITCH}
_BUTTON = (
    _FRAMED
    | each(FRAMES, "disabled_state normal_state hover_state clicked_state alert_state")
    | each(SWITCH, "repeat_animation disabled")
)
_SCROLL = (
    each(SHARED, "v_outer_ref v_inner_ref")
    | each(NUMBER, "top_padding bottom_padding")
    | {f"vs_{edge}": ANCHOR for edge in EDGES}
)

KEYWORDS: dict[str, dict[str, Form]] = {
    "control": {},
    "pane": each(NUMBER, "default_width default_height min_width min_height max_width max_height")
    | {"resizable": SWITCH},
    "anchor": {"type": ANCHOR},
    "grip": {"type": one_of("ns", "we", "nesw", "nwse", "all")},
    "region": {"bg_color": COLOR, "border_color": COLOR, "border_size": NUMBER},
    "text": _TEXT,
    "textbutton": _TEXT,
    "richtext": _RICH_TEXT,
    "image": _IMAGE,
    "aniimage": _FRAMED | {"frame": Form("milliseconds, each followed by a colon", r"(\d+:)+"), "play": SWITCH},
    "button": _BUTTON,
    "blendbutton": _BUTTON,
    "check": _PICTURE | each(SWITCH, "checked disabled"),
    "progress": _FONT | {"border_color": COLOR, "progress_bar_ref": SHARED},
    "html": {"url": TEXT},
    "scrollpane": _SCROLL,
    "list": {"border_color": COLOR, "border_size": HEX},
    "listscroll": _SCROLL,
    "listitemcontainer": {},
    "listitem": each(COLOR, "bg_color bottom_line_color"),
    "listtitle": each(COLOR, "bg_color bottom_border_color separator_left_color separator_right_color")
    | each(HEX, "separator_yoffset separator_height"),
    "qeltextbutton": _TEXT,
    "qelprogress": _IMAGE | {"use_animation": SWITCH, "progress_bar_ref": SHARED},
    "qelmainprogress": {},
    "qeledit": {},
    "qelgamelogo": {},
}

# Without one of each group, the control shows nothing.
REQUIRED: dict[str, list[tuple[str, ...]]] = {
    **dict.fromkeys(("text", "textbutton", "qeltextbutton", "richtext"), [("font_size",), ("font_color",)]),
    **dict.fromkeys(("image", "qelprogress", "button", "blendbutton", "check"), [("file", "image_ref")]),
}
