"""The gallery's pictures. The flat ones have colours that a test can tell apart."""

import io
from collections.abc import Iterator

from PIL import Image, ImageDraw

RED, GREEN, BLUE, YELLOW = "#ff0000", "#00ff00", "#0000ff", "#ffff00"


def strip(colors: list[str], width: int, height: int) -> Image.Image:
    image = Image.new("RGBA", (width * len(colors), height))
    for index, color in enumerate(colors):
        image.paste(color, (index * width, 0, (index + 1) * width, height))
    return image


def quarters() -> Image.Image:
    image = Image.new("RGBA", (20, 20))
    image.paste(strip([RED, GREEN], 10, 10), (0, 0))
    image.paste(strip([BLUE, YELLOW], 10, 10), (0, 10))
    return image


def rounded(size: tuple[int, int], radius: int, fill: str, outline: str | None = None) -> Image.Image:
    image = Image.new("RGBA", size)
    ImageDraw.Draw(image).rounded_rectangle((0, 0, size[0] - 1, size[1] - 1), radius, fill, outline)
    return image


def side_by_side(frames: list[Image.Image]) -> Image.Image:
    width, height = frames[0].size
    image = Image.new("RGBA", (width * len(frames), height))
    for index, frame in enumerate(frames):
        image.paste(frame, (index * width, 0))
    return image


def blinking() -> bytes:
    """Its second frame has no delay of its own."""
    first, *others = [Image.new("RGB", (20, 20), color) for color in (RED, GREEN, BLUE)]
    output = io.BytesIO()
    first.save(output, "GIF", save_all=True, append_images=others, duration=[200, 0, 300], loop=0)
    return output.getvalue()


def draw(values: dict[str, str]) -> Iterator[tuple[str, Image.Image | bytes]]:
    accent = "#" + values["accent"][2:]
    yield "quarters.png", quarters()
    yield "blink.gif", blinking()
    yield "four.png", strip([RED, GREEN, BLUE, YELLOW], 20, 20)
    yield "seven.png", strip([f"#0000{level}0" for level in range(1, 8)], 10, 10)
    yield "background.png", rounded((24, 24), 0, "#191919", "#3a3a3a")
    yield "button.png", side_by_side([rounded((96, 28), 6, fill) for fill in ("#3a3a3a", "#555555", "#262626", accent)])
    yield "check.png", side_by_side([rounded((14, 14), 3, fill, "#999999") for fill in ["#262626"] * 3 + [accent] * 4])
    yield "track.png", rounded((12, 12), 3, "#303030")
    yield "thumb.png", rounded((10, 12), 3, "#808080")
    yield "bar.png", rounded((12, 10), 2, accent)
    yield "line.png", strip([accent], 8, 3)
    yield "sheen.png", strip([f"#ffffff{alpha:02x}" for alpha in range(0, 240, 3)], 1, 3)
    yield "BINARY/QUARTERS.PNG", quarters()
