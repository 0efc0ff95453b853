#!/usr/bin/env python3
"""Whether the oscilloscope's trace reaches the right end of its window, with
the samples of the pass that ended there.

  scope_probe.py IMG X Y W H HEAD

X Y W H is the plot on the screenshot, HEAD the write head's share of the
window (the transport stopped there). Right of the head the window shows the
pass before the current one: a sine one step louder than every older pass.
The trace's colour is the commonest colour, clearly apart from the background,
in the plot left of the head. Checked in the plot's last 3 %, but for its last
pixel column (which the outline of the trace's last column covers only by
half): every column holds at least 3 pixels of the trace, and the sine's peaks
stand as high as right of the head (an older, quieter pass stands lower).
Prints what it measured and exits 1 when the trace stops short of the window's
end or shows an older pass there.
"""
import statistics
import collections
import sys

from theme_probe import differs, load

MIN_PIXELS = 3
STRIP_SHARE = 0.03
# Columns that surely hold a peak of the 220 Hz sine (a period spans about
# nine of them), and how far a peak may stand from the others.
PEAK_WINDOW = 10
PEAK_TOLERANCE = 3


def main(path, x, y, w, h, head):
    img = load(path)
    pixels = [img[py][px] for py in range(y, y + h) for px in range(x, x + w)]
    background = collections.Counter(pixels).most_common(1)[0][0]
    left, right = x + int(0.05 * w), x + int((head - 0.02) * w)
    apart = [img[py][px] for py in range(y, y + h) for px in range(left, right)
             if differs(img[py][px], background, 60)]
    if not apart:
        print("no trace at all left of the write head")
        return False
    trace = collections.Counter(apart).most_common(1)[0][0]

    def rows(px):
        return [py for py in range(y, y + h) if not differs(img[py][px], trace, 40)]

    def peaks(first, end):
        """The highest trace pixel of each run of PEAK_WINDOW columns."""
        result = []
        for start in range(first, end - PEAK_WINDOW + 1, PEAK_WINDOW):
            tops = [min(r) for r in (rows(px) for px in range(start, start + PEAK_WINDOW)) if r]
            result.append(min(tops) if tops else None)
        return result

    strip = max(20, int(STRIP_SHARE * w))
    first = x + w - strip
    missing = [px for px in range(first, x + w - 1) if len(rows(px)) < MIN_PIXELS]
    older = peaks(x + int((head + 0.05) * w), first)
    expected = statistics.median(p for p in older if p is not None)
    ends = peaks(x + w - 1 - 3 * PEAK_WINDOW, x + w - 1)
    low = [p for p in ends if p is None or abs(p - expected) > PEAK_TOLERANCE]
    print(f"background {background}, trace {trace}; {len(missing)} of the {strip - 1} columns before the last "
          f"show no trace" + (f" (from x = {missing[0]})" if missing else "")
          + f"; peaks at y {expected} right of the head, {ends} at the window's end")
    return not missing and not low


if __name__ == "__main__":
    a = sys.argv[1:]
    sys.exit(0 if main(a[0], int(a[1]), int(a[2]), int(a[3]), int(a[4]), float(a[5])) else 1)
