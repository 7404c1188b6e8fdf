"""What the main window shows for a game without a page of its own: ridges under a night sky."""

import math
import random
from collections.abc import Iterator

from PIL import Image, ImageDraw, ImageFilter, ImageOps

WIDTH, HEIGHT = 3 * 684, 3 * 369  # three times its final size


def fade(top: str, bottom: str, start: float = 0, end: float = 1) -> Image.Image:
    ramp = Image.linear_gradient("L").resize((WIDTH, HEIGHT))
    return ImageOps.colorize(ramp, top, bottom, blackpoint=round(255 * start), whitepoint=round(255 * end))


def disc(x: float, y: float, radius: float, strength: int, blur: float = 0) -> Image.Image:
    mask = Image.new("L", (WIDTH, HEIGHT))
    ImageDraw.Draw(mask).ellipse((x - radius, y - radius, x + radius, y + radius), strength)
    return mask.filter(ImageFilter.GaussianBlur(blur))


def ridge(chance: random.Random, level: float, roughness: float) -> Image.Image:
    waves = [(2.1**octave * 2.3, chance.uniform(0, math.tau), roughness / 2.0**octave) for octave in range(6)]
    crest = [
        (x, HEIGHT * (level + sum(size * abs(math.sin(rate * x / WIDTH + phase)) for rate, phase, size in waves)))
        for x in range(0, WIDTH + 6, 6)
    ]
    mask = Image.new("L", (WIDTH, HEIGHT))
    ImageDraw.Draw(mask).polygon([*crest, (WIDTH, HEIGHT), (0, HEIGHT)], 255)
    return mask


def draw(values: dict[str, str]) -> Iterator[tuple[str, Image.Image]]:
    chance = random.Random(11)
    picture = fade("#070d1a", "#3f8f6b", end=0.75)
    stars = ImageDraw.Draw(picture, "RGBA")
    for _ in range(220):
        x, y, size = chance.uniform(0, WIDTH), chance.triangular(0, HEIGHT * 0.55, 0), chance.uniform(2, 5)
        stars.ellipse((x, y, x + size, y + size), (255, 255, 255, chance.randint(50, 220)))

    moon = (WIDTH * 0.68, HEIGHT * 0.36)
    picture.paste("#" + values["accent"][2:], mask=disc(*moon, 300, 110, blur=130))
    picture.paste("#eeffc0", mask=disc(*moon, 130, 255))

    for depth, color in enumerate(("#2b6b5c", "#1d4f4b", "#143739", "#0e2228")):
        level = 0.34 + 0.13 * depth
        picture.paste(fade(color, "#10181b", start=level), mask=ridge(chance, level, 0.15 - 0.02 * depth))
    yield "BINARY/IMG_DEFAULT.JPG", picture.resize((WIDTH // 3, HEIGHT // 3), Image.LANCZOS)
