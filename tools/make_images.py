#!/usr/bin/env python3
"""Draws the game's sprites into src/images/: the player facing four ways and four ghosts.

Standard library only: shapes are sampled 4 x 4 per pixel for smooth edges and written as
RGBA PNG with zlib. Run from anywhere; the output goes next to this repository's sources.
"""

import math
import struct
import zlib
from pathlib import Path

SIZE = 128
SAMPLES = 4
OUT = Path(__file__).resolve().parent.parent / "src" / "images"

YELLOW = (255, 230, 0)
EYE_DARK = (30, 30, 30)
EYE_WHITE = (255, 255, 255)
PUPIL = (20, 40, 160)
GHOSTS = {
    "red_ghost.png": (230, 30, 30),
    "orange_ghost.png": (255, 160, 20),
    "pinck_ghost.png": (255, 120, 200),
    "blue_ghost.png": (40, 200, 255),
}
# Mouth direction as an angle in image coordinates (y downward).
FACINGS = {
    "nomnik-right.png": 0.0,
    "nomnik-down.png": math.pi / 2,
    "nomnik-left.png": math.pi,
    "nomnik-up.png": -math.pi / 2,
}


def png_bytes(pixels):
    """pixels: rows of (r, g, b, a) tuples, top row first."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    height, width = len(pixels), len(pixels[0])
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def render(color_at, size=SIZE):
    """color_at(x, y) -> (r, g, b) or None, x and y in 0..1 from the top-left corner."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    color = color_at(x, y)
                    if color is not None:
                        hits += 1
                        for i in range(3):
                            total[i] += color[i]
            if hits:
                alpha = round(255 * hits / SAMPLES**2)
                row.append(tuple(round(c / hits) for c in total) + (alpha,))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def inside_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def nomnik(facing):
    mouth_half_angle = math.radians(35)
    # The eye sits 70 degrees off the mouth, turned towards the top-left of the picture.
    turn = -1 if math.cos(facing) > 0.5 or math.sin(facing) < -0.5 else 1
    eye_angle = facing + turn * math.radians(70)
    eye_x = 0.5 + 0.22 * math.cos(eye_angle)
    eye_y = 0.5 + 0.22 * math.sin(eye_angle)

    def color_at(x, y):
        dx, dy = x - 0.5, y - 0.5
        if dx * dx + dy * dy > 0.47**2:
            return None
        off_axis = math.atan2(dy, dx) - facing
        off_axis = math.atan2(math.sin(off_axis), math.cos(off_axis))
        if abs(off_axis) < mouth_half_angle:
            return None
        if inside_circle(x, y, eye_x, eye_y, 0.055):
            return EYE_DARK
        return YELLOW

    return color_at


def ghost(body):
    def in_body(x, y):
        if x < 0.1 or x > 0.9 or y < 0.06:
            return False
        if y < 0.45:
            return inside_circle(x, y, 0.5, 0.45, 0.4)
        # Three scallops along the hem.
        hem = 0.86 + 0.06 * math.cos((x - 0.1) / 0.8 * 3 * 2 * math.pi)
        return y <= hem

    def color_at(x, y):
        if not in_body(x, y):
            return None
        for eye_x in (0.36, 0.64):
            if inside_circle(x, y, eye_x + 0.03, 0.42, 0.05):
                return PUPIL
            if ((x - eye_x) / 0.1) ** 2 + ((y - 0.4) / 0.13) ** 2 <= 1:
                return EYE_WHITE
        return body

    return color_at


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, facing in FACINGS.items():
        (OUT / name).write_bytes(png_bytes(render(nomnik(facing))))
    for name, body in GHOSTS.items():
        (OUT / name).write_bytes(png_bytes(render(ghost(body))))
    print(f"wrote {len(FACINGS) + len(GHOSTS)} images to {OUT}")


if __name__ == "__main__":
    main()
