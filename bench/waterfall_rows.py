#!/usr/bin/env python3
"""Rows per second of the waterfall from screenshots (binary 8-bit PPM) of a
sine switched on and off with a known period: the column where the pictures
vary most is the sine's; its bright runs are the dashes, and the spacing of
their upper edges in pixels (one row a pixel at scale 1) over the period in
seconds is the rows per second.

  waterfall_rows.py PERIOD_LABEL SECONDS_PER_CYCLE SHOT.ppm ...
"""
import statistics
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        if data[pos : pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255", "expects 8-bit binary PPM"
    return int(fields[1]), int(fields[2]), data[pos + 1 :]


def main():
    label, cycle, paths = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
    rates = []
    for path in paths:
        w, h, pixels = read_ppm(path)
        level = lambda x, y: sum(pixels[3 * (y * w + x) : 3 * (y * w + x) + 3])

        def bright_rows(x):
            return [level(x, y) > 300 for y in range(h)]

        # The sine's column switches between bright and dark most often.
        def switches(x):
            rows = bright_rows(x)
            return sum(1 for a, b in zip(rows, rows[1:]) if a != b)

        column = max(range(0, w, 1), key=switches)
        rows = bright_rows(column)
        starts = [y for y in range(1, h) if rows[y] and not rows[y - 1]]
        gaps = [b - a for a, b in zip(starts, starts[1:])]
        if len(gaps) < 2:
            print(f"period {label}: {path}: fewer than three dashes in column {column}")
            continue
        spacing = statistics.median(gaps)
        rates.append(spacing / cycle)
        print(f"period {label}: {path.rsplit('/', 1)[-1]}: column {column}, dash starts {starts}, "
              f"spacing {spacing} px -> {spacing / cycle:.1f} rows/s")
    if rates:
        print(f"period {label}: {statistics.median(rates):.1f} rows/s (setting 120)")
    return 0 if rates else 1


sys.exit(main())
