#!/usr/bin/env python3
"""Prints the centres (x offsets from LEFT) of the settings panel's tab pills
in a screenshot: along the row Y, from LEFT over WIDTH pixels, the runs of at
least 10 pixels unlike the row's first pixel (the panel's background).

Usage: tab_pills.py SCREENSHOT LEFT Y WIDTH"""
import re
import subprocess
import sys

shot, left, y, width = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
row = subprocess.run(["convert", shot, "-crop", f"{width}x1+{left}+{y}", "+repage", "txt:-"],
                     capture_output=True, text=True, check=True).stdout.splitlines()
px = [tuple(int(v) for v in m.groups()) for m in (re.search(r"\((\d+),(\d+),(\d+)", l) for l in row) if m]
bg = px[0]
on = [max(abs(a - b) for a, b in zip(p, bg)) > 12 for p in px]
runs, start = [], None
for i, v in enumerate(on + [False]):
    if v and start is None:
        start = i
    if not v and start is not None:
        if i - start >= 10:
            runs.append((start + i - 1) // 2)
        start = None
print(" ".join(str(r) for r in runs))
