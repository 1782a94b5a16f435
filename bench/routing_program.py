#!/usr/bin/env python3
"""Writes a large routing program for the toolpath and preview figures.

  bench/routing_program.py LINES OUT

Straight routing moves in pockets of 100 moves each (a zigzag in a 60 by 40 mm cell) spread
over a 2800 by 2000 mm panel, every tenth pocket closed with an arc, with the router of the
demo home (tool 28). The program has about LINES lines.
"""
import sys


def main():
    lines, out = int(sys.argv[1]), sys.argv[2]
    text = ["G71 X2800 Y2000 Z18", "(GENERATED ROUTING)"]
    cols, cell_w, cell_h = 40, 68.0, 48.0
    pocket = 0
    while len(text) < lines - 1:
        cx = 20 + (pocket % cols) * cell_w
        cy = 20 + (pocket // cols % 40) * cell_h
        text.append(f"G88 X{cx:.1f} Y{cy:.1f} Z6 T28 F6000 S18000")
        for i in range(1, 100):
            x = cx + (60.0 if i % 2 else 0.0)
            y = cy + i * 0.4
            text.append(f"G1 X{x:.1f} Y{y:.1f}")
        if pocket % 10 == 9:
            text.append(f"G2 X{cx:.1f} Y{cy + 40.0:.1f} R20")
        pocket += 1
    with open(out, "w", newline="\r\n") as f:
        f.write("\n".join(text[:lines]) + "\n")


if __name__ == "__main__":
    main()
