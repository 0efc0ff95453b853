#!/usr/bin/env python3
"""Pixel probes of the window tests' screenshots of the real standalone.

Each subcommand reads a screenshot, prints what it measured and exits 1 when
the check fails:
  tabs IMG X Y W            the centres (from X) of the runs of at least 10
                            pixels along one pixel row that differ from its
                            first pixel: the settings panel's tab pills
  pill IMG X Y W H          the pill's top edge differs from its fill, and
                            its label reads at 4.5:1 on the fill
  file-list IMG X Y W H     in the file dialog's window area: the title shows,
                            and every row showing a size and date shows a name
  alert IMG BOX EDITOR      BOX and EDITOR as X,Y,W,H: the box is centred on
                            the editor and its icon lies whole inside it
"""
import subprocess
import sys

MIN_CONTRAST = 4.5


def load(path):
    """The screenshot as rows of (r, g, b) tuples, through ImageMagick."""
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height * 3]
    return [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]


def luminance(rgb):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def differs(a, b, tolerance):
    return max(abs(p - q) for p, q in zip(a, b)) > tolerance


def ink(img, x0, y0, x1, y1, background, tolerance=40):
    """Whether any pixel of the rectangle differs clearly from the background."""
    return any(differs(img[y][x], background, tolerance) for y in range(y0, y1) for x in range(x0, x1))


def tabs(img, x, y, w):
    row = img[y][x:x + w]
    background = row[0]
    on = [differs(p, background, 12) for p in row]
    runs, start = [], None
    for i, v in enumerate(on + [False]):
        if v and start is None:
            start = i
        if not v and start is not None:
            if i - start >= 10:
                runs.append((start + i - 1) // 2)
            start = None
    print(" ".join(str(r) for r in runs))
    return True


def pill(img, x, y, w, h):
    fill = img[y + h // 2][x + 3]
    edge = img[y][x + w // 2]
    best = max(contrast(img[py][px], fill) for py in range(y + 3, y + h - 3) for px in range(x + 3, x + w - 3))
    print(f"edge {edge} on fill {fill}; label contrast {best:.2f}")
    ok = True
    if not differs(edge, fill, 8):
        print("the pill has no edge: its top row is its fill")
        ok = False
    if best < MIN_CONTRAST:
        print(f"the label reads at {best:.2f}:1, below {MIN_CONTRAST}:1")
        ok = False
    return ok


def file_list(img, x, y, w, h):
    background = img[y + h // 2][x + 2]
    ok = True
    # The title is centred in the strip above the browser.
    if not ink(img, x + w // 4, y + 4, x + 3 * w // 4, y + 28, background):
        print("no title above the file browser")
        ok = False
    # Rows: lines of text (4 to 20 pixels high, unlike the folder box above
    # the list and the list's outline) in the size and date columns, right of
    # 72 % of the width, above the name box and the buttons at the bottom;
    # each must have ink in its name column, right of the 20-pixel margin and
    # the 32-pixel icon column, left of 60 %.
    top, bottom = y + 40, y + h - 100
    detail = [ink(img, x + int(w * 0.72), r, x + w - 24, r + 1, background) for r in range(top, bottom)]
    bands, start = [], None
    for i, v in enumerate(detail + [False]):
        if v and start is None:
            start = i
        if not v and start is not None:
            if 4 <= i - start <= 20:
                bands.append((top + start, top + i))
            start = None
    print(f"{len(bands)} rows with a size and date: {bands}")
    if len(bands) < 3:
        print("fewer than three file rows show a size and date")
        ok = False
    for b0, b1 in bands:
        if not ink(img, x + 20 + 36, b0, x + int(w * 0.6), b1, background):
            print(f"the row at y {b0}..{b1} shows no name")
            ok = False
    return ok


def alert(img, box, editor):
    bx, by, bw, bh = box
    ex, ey, ew, eh = editor
    ok = True
    dx = (bx + bw / 2) - (ex + ew / 2)
    dy = (by + bh / 2) - (ey + eh / 2)
    print(f"box centre off the editor's by ({dx:.1f}, {dy:.1f})")
    if abs(dx) > 2 or abs(dy) > 2:
        print("the box is not centred on the editor")
        ok = False
    red = [(px, py) for py in range(by, by + bh) for px in range(bx, bx + bw)
           if img[py][px][0] > 150 and img[py][px][0] - max(img[py][px][1], img[py][px][2]) > 60]
    if not red:
        print("no warning icon in the box")
        return False
    left = min(p[0] for p in red) - bx
    top = min(p[1] for p in red) - by
    right = bx + bw - 1 - max(p[0] for p in red)
    bottom = by + bh - 1 - max(p[1] for p in red)
    size = max(p[1] for p in red) - min(p[1] for p in red) + 1
    print(f"icon {size} px high, margins left {left} top {top} right {right} bottom {bottom}")
    if min(left, top, right, bottom) < 4:
        print("the icon is cut off at the box's edge")
        ok = False
    if size > 64:
        print("the icon is larger than the box's text needs")
        ok = False
    return ok


def main(argv):
    command, path, args = argv[1], argv[2], argv[3:]
    img = load(path)
    if command == "tabs":
        return tabs(img, *(int(a) for a in args))
    if command == "pill":
        return pill(img, *(int(a) for a in args))
    if command == "file-list":
        return file_list(img, *(int(a) for a in args))
    if command == "alert":
        return alert(img, *(tuple(int(v) for v in a.split(",")) for a in args))
    raise SystemExit(f"unknown probe {command}")


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv) else 1)
