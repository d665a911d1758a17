#!/usr/bin/env python3
"""Draws the icon: Nomnik, mouth open towards a row of pellets, on a wall-blue tile.

Usage: make_icon.py OUTPUT_DIR [WINDOW_ICON.png]
  OUTPUT_DIR gets the freedesktop hicolor theme's files: NxN/apps/nomnik.png for every size
  desktops ask for, and scalable/apps/nomnik.svg, the same shapes as vectors.
  WINDOW_ICON.png, when given, gets the 128 px picture the game puts on its window
  (src/images/icon.png is that file, kept in the repository like the sprites).
The pixels come from the sprite drawing of make_images.py, so both agree with the game.
"""

import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_images  # noqa: E402

TILE = (12, 0, 150)
PELLET = (255, 255, 0)
CORNER = 0.16
# Where Nomnik sits in the tile: its own unit square scaled by BODY_SCALE from BODY_ORIGIN.
BODY_ORIGIN = (0.06, 0.17)
BODY_SCALE = 0.66
PELLETS_X = (0.72, 0.88)
PELLET_RADIUS = 0.05
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
WINDOW_ICON_SIZE = 128


def in_rounded_tile(x, y):
    # Distance outside the tile's inner rectangle, whose corners are rounded by CORNER.
    dx = max(CORNER - x, 0, x - (1 - CORNER))
    dy = max(CORNER - y, 0, y - (1 - CORNER))
    return dx * dx + dy * dy <= CORNER * CORNER


def icon():
    # Nomnik shrunk into the left part of the tile, the pellets on the right.
    body = make_images.nomnik(0.0)

    def color_at(x, y):
        if not in_rounded_tile(x, y):
            return None
        sx, sy = (x - BODY_ORIGIN[0]) / BODY_SCALE, (y - BODY_ORIGIN[1]) / BODY_SCALE
        if 0 <= sx <= 1 and 0 <= sy <= 1:
            color = body(sx, sy)
            if color is not None:
                return color
        for px in PELLETS_X:
            if make_images.inside_circle(x, y, px, 0.5, PELLET_RADIUS):
                return PELLET
        return TILE

    return color_at


def hex_color(rgb):
    return "#%02x%02x%02x" % rgb


def svg():
    # The same figures as icon(), on a 256-unit canvas: make_images.nomnik(0.0) is a disc of
    # radius 0.47 with a 70-degree mouth facing right and its eye 70 degrees above the mouth.
    unit = 256

    def at(x, y):
        return f"{x * unit:.2f} {y * unit:.2f}"

    def body_point(x, y):
        return (BODY_ORIGIN[0] + x * BODY_SCALE, BODY_ORIGIN[1] + y * BODY_SCALE)

    cx, cy = body_point(0.5, 0.5)
    radius = 0.47 * BODY_SCALE
    mouth = math.radians(35)
    upper = (cx + radius * math.cos(-mouth), cy + radius * math.sin(-mouth))
    lower = (cx + radius * math.cos(mouth), cy + radius * math.sin(mouth))
    eye_angle = math.radians(-70)
    eye = body_point(0.5 + 0.22 * math.cos(eye_angle), 0.5 + 0.22 * math.sin(eye_angle))
    pellets = "".join(
        f'  <circle cx="{x * unit:.2f}" cy="{0.5 * unit:.2f}" r="{PELLET_RADIUS * unit:.2f}" '
        f'fill="{hex_color(PELLET)}"/>\n'
        for x in PELLETS_X
    )
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{unit}" height="{unit}" viewBox="0 0 {unit} {unit}">\n'
        f'  <rect width="{unit}" height="{unit}" rx="{CORNER * unit:.2f}" fill="{hex_color(TILE)}"/>\n'
        f'  <path d="M {at(cx, cy)} L {at(*upper)} A {radius * unit:.2f} {radius * unit:.2f} 0 1 0 {at(*lower)} Z" '
        f'fill="{hex_color(make_images.YELLOW)}"/>\n'
        f'  <circle cx="{eye[0] * unit:.2f}" cy="{eye[1] * unit:.2f}" r="{0.055 * BODY_SCALE * unit:.2f}" '
        f'fill="{hex_color(make_images.EYE_DARK)}"/>\n'
        f"{pellets}"
        "</svg>\n"
    )


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    theme = Path(sys.argv[1])
    pictures = {}
    for size in SIZES:
        pictures[size] = make_images.png_bytes(make_images.render(icon(), size))
        out = theme / f"{size}x{size}" / "apps" / "nomnik.png"
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_bytes(pictures[size])
    scalable = theme / "scalable" / "apps" / "nomnik.svg"
    scalable.parent.mkdir(parents=True, exist_ok=True)
    scalable.write_text(svg())
    if len(sys.argv) == 3:
        window_icon = Path(sys.argv[2])
        window_icon.parent.mkdir(parents=True, exist_ok=True)
        window_icon.write_bytes(pictures[WINDOW_ICON_SIZE])


if __name__ == "__main__":
    main()
