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
  notice IMG X Y W SCALE TEXT STATE [new-palette]
                            the standalone's feedback notice at the top of the
                            window's inside (X, Y, W wide) at UI scale SCALE
                            and text size TEXT: its height, text and button
                            label scaled from the first picture probed with
                            this STATE file, the label whole, the strip in the
                            editor's palette (and, with new-palette, in
                            another palette than the picture probed before)
"""
import json
import os
import subprocess
import sys

MIN_CONTRAST = 4.5


def load(path, crop=None):
    """The screenshot, or its part CROP (ImageMagick's WxH+X+Y), as rows of
    (r, g, b) tuples, through ImageMagick."""
    region = ["-crop", crop, "+repage"] if crop else []
    data = subprocess.run(["convert", path, *region, "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout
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


def orange(p):
    """A pixel mostly covered by the notice's warning colour (the loudness
    panel's orange, 0xd9881f: its mark and its button's label), on a dark or
    a light ground."""
    return p[0] > 110 and p[0] - p[2] > 90


def ink_box(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def words(columns):
    """The ink's columns split at their widest gap: the widths of the part
    before and the part after it."""
    columns = sorted(set(columns))
    gaps = [(columns[i + 1] - columns[i], i) for i in range(len(columns) - 1)]
    if not gaps:
        return columns[-1] - columns[0] + 1, 0
    _, i = max(gaps)
    return columns[i] - columns[0] + 1, columns[-1] - columns[i + 1] + 1


def notice(img, x, y, w, scale, text_scale, state_path, new_palette):
    ok = True
    # The mark spans the strip's height less 4 logical pixels above and below:
    # its first row and the row after its last add up to the strip's height.
    column = x + round(6 * scale)
    rows = [r for r in range(y, y + round(40 * scale)) if orange(img[r][column])]
    if not rows:
        print("no warning mark at the strip's left")
        return False
    height = (rows[0] - y) + (rows[-1] + 1 - y)
    expected_height = 30 * scale
    print(f"strip about {height} px high (mark rows {rows[0] - y}..{rows[-1] - y}); expected {expected_height:.1f}")
    if abs(height - expected_height) > 2:
        print("the strip is not as high as the notice at this scale")
        ok = False

    # The strip's ground, right of its text and left of its button, beside the
    # editor's header right under it (the header's top rows are its ground).
    strip = img[y + round(15 * scale)][x + int(w * 0.6)]
    header = img[y + int(expected_height) + round(3 * scale)][x + int(w * 0.6)]
    print(f"strip ground {strip}, editor header ground {header}")
    if differs(strip, header, 3):
        print("the strip is not in the editor's palette")
        ok = False

    # The text: ink clearly off the ground between the mark and 55 % of the width.
    top, bottom = y + 1, y + int(expected_height) - 1
    text = [(px, py) for py in range(top, bottom) for px in range(x + round(12 * scale), x + int(w * 0.55))
            if differs(img[py][px], strip, 60)]
    # The button's label: the warning colour right of 70 % of the width.
    label = [(px, py) for py in range(top, bottom) for px in range(x + int(w * 0.7), x + w) if orange(img[py][px])]
    if not text or not label:
        print("no text" if not text else "no label on the button")
        return False
    tx0, ty0, tx1, ty1 = ink_box(text)
    lx0, ly0, lx1, ly1 = ink_box(label)
    first, second = words(p[0] for p in label)
    measured = {"text_w": tx1 - tx0, "text_h": ty1 - ty0, "label_w": lx1 - lx0, "label_h": ly1 - ly0,
                "scale": scale, "text_scale": text_scale}
    print(f"text {tx1 - tx0}x{ty1 - ty0}; label {lx1 - lx0}x{ly1 - ly0} (words {first} and {second} wide), "
          f"{x + w - lx1} px from the strip's right end")

    # "UNMUTE OUTPUT": two words of six letters, as wide as each other, the
    # last letter's bar at the top of the label; a label cut short is
    # narrower, and one ended in dots ends low.
    end = [(px, py) for px, py in label if px >= lx1 - max(2, second // 8) and py < ly0 + max(1, (ly1 - ly0) // 3)]
    if second == 0 or abs(first - second) > max(2, 0.1 * first) or not end:
        print("the button's label is not whole")
        ok = False
    if x + w - lx1 < round(4 * scale) + 2:
        print("the label runs into the strip's right end")
        ok = False

    state = {}
    if os.path.exists(state_path):
        with open(state_path) as f:
            state = json.load(f)
    base = state.get("baseline")
    if base is None:
        state["baseline"] = measured
    else:
        grow = scale * text_scale / (base["scale"] * base["text_scale"])
        for key in ("text_w", "label_w", "text_h", "label_h"):
            want = base[key] * grow
            slack = 2 + want * (0.06 if key.endswith("_w") else 0.12)
            good = abs(measured[key] - want) <= slack
            print(f"{key} {measured[key]}, expected {want:.1f} ± {slack:.1f}{'' if good else '  <- off'}")
            if not good:
                print("the notice's text is not scaled with the editor")
                ok = False
    previous = state.get("previous")
    if new_palette and previous is not None and not differs(strip, tuple(previous), 12):
        print(f"the strip kept the palette it had ({tuple(previous)})")
        ok = False
    # Only a picture that passes counts as the one before the next.
    if ok:
        state["previous"] = list(strip)
        with open(state_path, "w") as f:
            json.dump(state, f)
    return ok


def main(argv):
    command, path, args = argv[1], argv[2], argv[3:]
    if command == "notice":
        # Only the strip and the top of the editor's header: a whole screen
        # takes seconds to read.
        x, y, w, scale = int(args[0]), int(args[1]), int(args[2]), float(args[3])
        img = load(path, f"{w}x{round(45 * scale)}+{x}+{y}")
        return notice(img, 0, 0, w, scale, float(args[4]), args[5], len(args) > 6 and args[6] == "new-palette")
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
