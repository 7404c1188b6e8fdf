"""Buttons, icons and bars. Each is drawn large and scaled down, which smooths its edges."""

from collections.abc import Iterator

from PIL import Image, ImageDraw

SCALE = 4
DARK, LIGHT, GREY, RED = "#101010", "#eeeeee", "#999999", "#ff5a5f"


class Sketch:
    """A transparent picture, drawn on in the pixels of its final size."""

    def __init__(self, width: int, height: int):
        self._size = (width, height)
        self._image = Image.new("RGBA", (width * SCALE, height * SCALE), "#19191900")
        self._draw = ImageDraw.Draw(self._image)

    def ground(self, radius: float, fill: str | None, outline: str | None = None) -> "Sketch":
        box = (0, 0, self._image.width - 1, self._image.height - 1)
        self._draw.rounded_rectangle(box, round(radius * SCALE), fill, outline, SCALE)
        return self

    def line(self, color: str, width: float, *points: tuple[float, float]) -> "Sketch":
        scaled = [(x * SCALE, y * SCALE) for x, y in points]
        self._draw.line(scaled, color, round(width * SCALE), "curve")
        for x, y in scaled:
            radius = width * SCALE / 2 - 0.5
            self._draw.ellipse((x - radius, y - radius, x + radius, y + radius), color)
        return self

    def done(self) -> Image.Image:
        return self._image.resize(self._size, Image.LANCZOS)


def strip(frames: list[Sketch]) -> Image.Image:
    images = [frame.done() for frame in frames]
    result = Image.new("RGBA", (images[0].width * len(images), images[0].height))
    for index, image in enumerate(images):
        result.paste(image, (index * image.width, 0))
    return result


def button(width: int, height: int, fills: list[str], outline: str | None = None) -> Image.Image:
    """Normal, under the pointer, pressed and disabled."""
    return strip([Sketch(width, height).ground(6, fill, outline) for fill in fills])


def title_button(hover: str, *strokes: list[tuple[float, float]]) -> Image.Image:
    frames = []
    for fill, ink in ((None, GREY), (hover, "#ffffff"), (hover, GREY), (None, "#555555")):
        frames.append(Sketch(34, 28).ground(5, fill) if fill else Sketch(34, 28))
        for stroke in strokes:
            frames[-1].line(ink, 1.4, *stroke)
    return strip(frames)


def tick(size: int, fill: str, radius: float | None = None) -> Sketch:
    points = [(x * size, y * size) for x, y in ((0.28, 0.52), (0.44, 0.67), (0.73, 0.35))]
    return Sketch(size, size).ground(radius or size / 2, fill).line(DARK, max(size / 11, 1.6), *points)


def exclamation(size: int) -> Sketch:
    middle, width = size / 2, max(size / 10, 1.8)
    stem, dot = [(middle, size * 0.27), (middle, size * 0.54)], [(middle, size * 0.73)] * 2
    return Sketch(size, size).ground(middle, RED).line(DARK, width, *stem).line(DARK, width, *dot)


def question(ink: str) -> Sketch:
    hook = [(6.6, 6.8), (7.4, 5.2), (9, 4.7), (10.7, 5.3), (11.3, 7), (9, 9.2), (9, 10.3)]
    return Sketch(18, 18).ground(9, None, ink).line(ink, 1.4, *hook).line(ink, 1.7, (9, 13.2), (9, 13.2))


def draw(values: dict[str, str]) -> Iterator[tuple[str, Image.Image]]:
    accent, edge = ("#" + values[name][2:] for name in ("accent", "edge"))
    greys = ["#2c2c2c", "#3c3c3c", "#222222", "#1d1d1d"]

    yield "primary.png", button(124, 36, [accent, "#d6ff5c", "#9fd400", "#4a5a1a"])
    yield "secondary.png", button(124, 36, greys, "#454545")
    yield "small.png", button(80, 34, greys, "#454545")
    yield "close.png", title_button("#c4303b", [(12.5, 9.5), (21.5, 18.5)], [(21.5, 9.5), (12.5, 18.5)])
    yield "minimize.png", title_button("#333333", [(12, 14.5), (22, 14.5)])
    yield "help.png", strip([question(ink) for ink in (GREY, LIGHT, accent, "#555555")])

    empty = [Sketch(16, 16).ground(4, fill, GREY) for fill in greys]
    yield "check.png", strip([*empty[:3], *(tick(16, fill, 4) for fill in (accent, "#d6ff5c", "#9fd400")), empty[3]])

    yield "mark.png", Sketch(16, 16).ground(4, accent).line(DARK, 2, (5, 5), (11, 5), (5, 11), (11, 11)).done()
    yield "done.png", tick(32, accent).done()
    yield "enough.png", tick(14, accent).done()
    yield "warning.png", exclamation(32).done()
    yield "lacking.png", exclamation(14).done()
    yield "bullet.png", Sketch(5, 5).ground(2.5, accent).done()
    yield "layer.png", Sketch(24, 24).ground(6, "#303030", "#555555").done()

    yield "track.png", Image.new("RGBA", (8, 6), edge)
    yield "bar.png", Image.new("RGBA", (8, 6), accent)
    sheen = Image.new("RGBA", (80, 3), "white")
    sheen.putalpha(Image.linear_gradient("L").rotate(90).resize(sheen.size))
    yield "sheen.png", sheen
