#!/usr/bin/env python3
"""Writes the levels of src/levels/ from the pictures below, after checking each.

A picture is drawn as the screen shows it: top row first, '#' wall, '.' open. The level file
is written the other way up (its first line is the bottom row), 0 open and 1 wall, with no
line end after the last line, like logic/field. Run from anywhere: python3 tools/make_levels.py
"""
import pathlib
import sys

ROWS, COLS = 12, 18
# (row, col), rows counted from the bottom: the player's start, the ghosts' start, their homes.
MUST_BE_OPEN = [(10, 0), (7, 10), (1, 16), (1, 1), (10, 16), (9, 1)]

LEVELS = {
    "02-spiral": """
##################
..................
..##############..
#..............#.#
#.#.####...###.#.#
#.#.#.........##..
#.#.#.#######.#.#.
#.#.#.........#.#.
#.#.###########.#.
#...............#.
..##############..
..................
""",
    "03-columns": """
##################
..................
..#.#.#.#.#.#.#...
..................
..#.#.#.#...#.#.#.
..................
..#.#.#.#.#.#.#.#.
..................
..#.#.#.#.#.#.#.#.
..................
..#.#.#.#.#.#.#...
..................
""",
    "04-rooms": """
##################
.......#..........
..####.#.#######..
.#.........#...#..
.#.###.#.......#..
...#...#...#####..
####.#####.#.#####
.....#.....#......
.#.###.###.###.#..
.#.....#.....#.#..
..####.#.#####.#..
.......#..........
""",
    "05-cross": """
##################
..................
..######..######..
.#......##......#.
.#.####....####.#.
...#..........#...
#.....##..##.....#
...#..........#...
.#.####.##.####.#.
.#..............#.
..######..######..
..................
""",
    "06-zigzag": """
##################
..................
..#############.#.
..................
#.########.#####.#
..................
.################.
..................
#.##############.#
..................
..##############..
..................
""",
    "07-diamond": """
##################
........###.......
..#####..#..####..
.#....##...##..#..
.#.##..........#..
.#..#.##...##.##..
.##...#.....#.....
.#..#.##.#.##.##..
.#.##.........#...
.#....##...##.#.#.
..#####..#..###...
........###.......
""",
    "08-comb": """
##################
..................
..#.#.#.#.#.#.#...
..#.#.#.#.#.#.#...
..#.#.#.#...#.#...
..................
#.#.#.#.#.#.#.#.##
..................
..#.#.#.#.#.#.#...
..#.#.#.#.#.#.#...
..#.#.#.#.#.#.#...
..................
""",
    "09-islands": """
##################
..........##......
..##.####....###..
.#.......##.....#.
...###.......##...
##.....####.....##
...#.##....###.#..
.#.#....##......#.
.#...##....###..#.
.###.#..##..#.###.
.........#........
....##.......##...
""",
}


def grid_of(picture):
    lines = [line for line in picture.strip("\n").split("\n")]
    if len(lines) != ROWS or any(len(line) != COLS for line in lines):
        raise ValueError(f"not {ROWS} lines of {COLS}")
    if set("".join(lines)) - set("#."):
        raise ValueError("only # and . may be drawn")
    return [[1 if ch == "#" else 0 for ch in line] for line in reversed(lines)]


def reachable(grid, start):
    seen, todo = {start}, [start]
    while todo:
        r, c = todo.pop()
        for nr, nc in ((r + 1, c), (r - 1, c), (r, c + 1), (r, c - 1)):
            if 0 <= nr < ROWS and 0 <= nc < COLS and grid[nr][nc] == 0 and (nr, nc) not in seen:
                seen.add((nr, nc))
                todo.append((nr, nc))
    return seen


def problems(grid):
    found = []
    if not all(grid[ROWS - 1]):
        found.append("the top row is not all wall")
    found += [f"{cell} is a wall" for cell in MUST_BE_OPEN if grid[cell[0]][cell[1]]]
    open_cells = {(r, c) for r in range(ROWS) for c in range(COLS) if grid[r][c] == 0}
    found += [f"{cell} cannot be reached" for cell in sorted(open_cells - reachable(grid, MUST_BE_OPEN[0]))]
    return found


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "src" / "levels"
    out.mkdir(exist_ok=True)
    failed = False
    for name, picture in LEVELS.items():
        grid = grid_of(picture)
        if found := problems(grid):
            print(f"{name}: " + "; ".join(found), file=sys.stderr)
            failed = True
            continue
        (out / name).write_text("\n".join("".join(map(str, row)) for row in grid))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
