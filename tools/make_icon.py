#!/usr/bin/env python3
"""Draws the desktop icon: Nomnik, mouth open towards a row of pellets, on a wall-blue tile.

Usage: make_icon.py OUTPUT.png. Uses the sprite drawing of make_images.py (128 x 128 pixels).
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_images  # noqa: E402

TILE = (12, 0, 150)
PELLET = (255, 255, 0)
CORNER = 0.16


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
        sx, sy = (x - 0.06) / 0.66, (y - 0.17) / 0.66
        if 0 <= sx <= 1 and 0 <= sy <= 1:
            color = body(sx, sy)
            if color is not None:
                return color
        for px in (0.72, 0.88):
            if make_images.inside_circle(x, y, px, 0.5, 0.05):
                return PELLET
        return TILE

    return color_at


def main():
    out = Path(sys.argv[1])
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(make_images.png_bytes(make_images.render(icon())))


if __name__ == "__main__":
    main()
