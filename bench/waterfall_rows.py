#!/usr/bin/env python3
"""Rows per second of the waterfall from screenshots (binary 8-bit PPM) of a
sine switched on and off with a known period: the brightest column is the
sine's, and the shortest lag in rows at which that column repeats itself (one
row a pixel at scale 1) over the cycle in seconds is the rows per second.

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

        # The sine's column is bright for half of each cycle; the clicks at
        # its edges light the other columns for a row or a block's rows only.
        column = max(range(w), key=lambda x: sum(bright_rows(x)))
        rows = bright_rows(column)
        # The pattern repeats every cycle: the shortest lag at which the
        # column matches itself as well as at its best lag is the cycle in rows
        # (the clicks, a half cycle apart, match only where the sine is off).
        def agreement(lag):
            pairs = list(zip(rows, rows[lag:]))
            return sum(1 for a, b in pairs if a == b) / len(pairs)

        lags = range(8, h // 2)
        scores = {lag: agreement(lag) for lag in lags}
        best = max(scores.values())
        spacing = next(lag for lag in lags if scores[lag] >= best - 0.03
                       and scores[lag] >= scores.get(lag - 1, 0) and scores[lag] >= scores.get(lag + 1, 0))
        if best < 0.8:
            print(f"period {label}: {path}: column {column} shows no steady pattern ({best:.2f})")
            continue
        rates.append(spacing / cycle)
        print(f"period {label}: {path.rsplit('/', 1)[-1]}: column {column}, "
              f"cycle {spacing} px (agreement {best:.2f}) -> {spacing / cycle:.1f} rows/s")
    if rates:
        print(f"period {label}: {statistics.median(rates):.1f} rows/s (setting 120)")
    return 0 if rates else 1


sys.exit(main())
