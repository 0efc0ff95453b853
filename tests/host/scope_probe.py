#!/usr/bin/env python3
"""Whether the oscilloscope shows, across its whole window, what the host
played there: each part of the window at the height of the pass whose samples
played there last.

  scope_probe.py IMG REPORT

REPORT is the host's: the plot on the screenshot (plot=X Y W H), the window's
length and the sine's period in samples (window=, period=), the write head's
share of the window (head=), and one segment=FROM TO LEVEL line per run of the
window (in shares of its width) whose newest played samples were a sine of
that level in the left channel (the right one is half as loud).

The trace's colour is the commonest colour, clearly apart from the background,
in the plot. A pixel of the trace blends the background with that colour, at
least a third of the way: the tips of sharp peaks are such blends, and so is a
column that one tick's drawing covers only by half. In every segment, less
MARGIN columns at its edges inside the window (the window's first and last
columns are checked too) and around the write head's line and the dark fade
ahead of it, every pixel column holds at least 3 pixels of the trace, and in
every run of columns one sine period wide the topmost of them stands where the
level puts the sine's peak: y = centre - level x (height / 2) x 0.75, the
view's default vertical scale (the trace's outline sets peaks 0 to 2 pixels
above that). A part too narrow for one period is skipped, with a note. Prints
what it measured per segment and exits 1 on any mismatch.
"""
import collections
import math
import sys

from theme_probe import differs, load

MIN_PIXELS = 3
MIN_BLEND = 1 / 3
# How far a pixel may stray from the blend of background and trace: the
# other channel's trace and the grid lie much further off it.
BLEND_TOLERANCE = 30
VERTICAL_SCALE = 0.75
# Columns next to a segment's edge inside the window mix two passes (at the
# window's ends there is no other pass to mix with); the head's column is
# drawn over, and its fade darkens a fiftieth of the width ahead of it.
MARGIN = 3
FADE_SHARE = 0.03
# Neighbouring levels stand 0.1 x 0.75 of the half height apart: some sixteen
# pixels on a plot 434 high.
PEAK_TOLERANCE = 3


def read_report(path):
    report = {"segment": []}
    with open(path) as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            if key == "segment":
                report["segment"].append(tuple(float(v) for v in value.split()))
            elif key:
                report[key] = value
    return report


def checked_ranges(first, end, excluded):
    """Columns first..end-1 less the excluded range, as (from, to) pairs."""
    ranges = []
    for a, b in ((first, min(end, excluded[0])), (max(first, excluded[1]), end)):
        if a < b:
            ranges.append((a, b))
    return ranges


def main(image_path, report_path):
    report = read_report(report_path)
    x, y, w, h = (int(v) for v in report["plot"].split())
    window, period, head = int(report["window"]), float(report["period"]), float(report["head"])
    img = load(image_path, f"{w}x{h}+{x}+{y}")

    pixels = [p for row in img for p in row]
    background = collections.Counter(pixels).most_common(1)[0][0]
    apart = [p for p in pixels if differs(p, background, 60)]
    if not apart:
        print("no trace at all in the plot")
        return False
    trace = collections.Counter(apart).most_common(1)[0][0]

    toward = [t - b for t, b in zip(trace, background)]
    span = sum(c * c for c in toward)

    def is_trace(p):
        share = sum((c - b) * d for c, b, d in zip(p, background, toward)) / span
        blend = [b + share * d for b, d in zip(background, toward)]
        return share >= MIN_BLEND and max(abs(c - e) for c, e in zip(p, blend)) <= BLEND_TOLERANCE

    def rows(px):
        return [py for py in range(h) if is_trace(img[py][px])]

    period_columns = max(1, math.ceil(period / window * w))
    head_excluded = (int(head * w) - MARGIN, math.ceil((head + FADE_SHARE) * w) + MARGIN)
    print(f"background {background}, trace {trace}; a sine period spans {period_columns} columns; "
          f"the head stands at column {int(head * w)}")

    ok = True
    for start, stop, level in report["segment"]:
        expected = h / 2 - level * (h / 2) * VERTICAL_SCALE
        first = math.ceil(start * w) + (MARGIN if start > 0 else 0)
        end = int(stop * w) - (MARGIN if stop < 1 else 0)
        ranges = checked_ranges(first, end, head_excluded)
        columns = [px for a, b in ranges for px in range(a, b)]
        missing = [px for px in columns if len(rows(px)) < MIN_PIXELS]
        tops, skipped = [], []
        for a, b in ranges:
            runs = (b - a) // period_columns
            if runs == 0:
                skipped.append((a, b))
                continue
            for i in range(runs):
                end = b if i == runs - 1 else a + (i + 1) * period_columns
                found = [min(r) for r in (rows(px) for px in range(a + i * period_columns, end)) if r]
                tops.append(min(found) if found else None)
        off = [t for t in tops if t is None or abs(t - expected) > PEAK_TOLERANCE]
        measured = sorted(t for t in tops if t is not None)
        summary = (f"{measured[0]}..{measured[-1]}, median {measured[len(measured) // 2]}" if measured
                   else "none")
        print(f"segment {start:.4f}-{stop:.4f} (columns {math.ceil(start * w)}-{int(stop * w)}) level {level:.2f}: "
              f"peaks expected at y {expected:.1f}, measured {summary} in {len(tops)} runs, {len(off)} off; "
              f"{len(missing)} of {len(columns)} columns without trace"
              + (f" (from column {missing[0]})" if missing else "")
              + "".join(f"; columns {a}-{b} narrower than a period, skipped" for a, b in skipped))
        ok = ok and not off and not missing
    return ok


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv[1], sys.argv[2]) else 1)
