#!/usr/bin/env python3
"""The Ardour scope test's helpers: the test signal, the plug-in's state in a
session file, the screenshots taken while Ardour plays, and their check.

  ardour_scope.py signal SESSION_DIR BPM
      Writes the test signal over the samples of the session's bounced (silent)
      WAV files, the same in every channel: a 3 kHz cosine whose level steps
      at every beat of BPM, 0.1 higher each beat (0.1 to 0.8, then again), so
      every pass of a loop is louder than the one before, and the first pass
      after a loop's jump quieter than the last. A cosine starts each beat on
      a peak: a single sample of a pass drawn where another belongs stands
      out. Removes the waveform peaks Ardour made of the silence.

  ardour_scope.py state SESSION_FILE DIVISION
      The plug-in's state in the session file opens its editor on the
      oscilloscope at time division DIVISION (0 = "1/16", 2 = "1/4",
      3 = "1/2"), with no reference strip.

  ardour_scope.py capture OSC_PORT PLOT FRAMES_DIR NAME COUNT SECONDS
      COUNT screenshots of the plot (WxH+X+Y on the screen), one in each of
      COUNT equal stretches of SECONDS, as FRAMES_DIR/NAME-NN.png, each with
      Ardour's transport position asked over OSC just before; one line per
      frame goes to FRAMES_DIR/frames.txt.

  ardour_scope.py check FRAMES_DIR SCENE BPM DIVISION LOOP_START LOOP_END
      Checks every pixel column of each frame of the scene (SCENE-loop-NN
      while Ardour loops from LOOP_START to LOOP_END samples, SCENE-stop-NN
      once it has stopped) against the newest pass that played at its phase
      (see check_frame and wrong_columns); prints each failed frame and a
      summary, and exits 1 when a frame fails or fewer than 20 and 3 could be
      checked.
"""
import base64
import collections
import glob
import math
import os
import random
import re
import struct
import sys
import time
import zlib

sys.dont_write_bytecode = True  # no cache beside the sources
from ardour_osc import ask  # noqa: E402

RATE = 48000
SINE_HZ = 3000
LEVEL_STEP = 0.1
LEVELS = 8
DIVISION_BEATS = {0: 0.25, 1: 0.5, 2: 1.0, 3: 2.0, 4: 4.0}
VERTICAL_SCALE = 0.75


def samples_per_beat(bpm):
    return 60.0 * RATE / bpm


def level_at(position, bpm):
    """The test signal's level at a sample position of the timeline."""
    return LEVEL_STEP * (1 + int(position // samples_per_beat(bpm)) % LEVELS)


# ---------------------------------------------------------------------------
def write_signal(session_dir, bpm):
    files = glob.glob(os.path.join(session_dir, "interchange", "*", "audiofiles", "*.wav"))
    assert files, "no bounced audio in the session"
    for path in files:
        data = bytearray(open(path, "rb").read())
        assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", path
        at, fmt, chunk = 12, None, None
        while at + 8 <= len(data):
            tag, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
            if tag == b"fmt ":
                fmt = struct.unpack_from("<HHIIHH", data, at + 8)
            elif tag == b"data":
                chunk = (at + 8, size)
            at += 8 + size + (size & 1)
        assert fmt is not None and fmt[0] == 3 and fmt[1] == 1 and fmt[2] == RATE and fmt[5] == 32, \
            f"{path}: not mono 32-bit float at {RATE} Hz: {fmt}"
        start, size = chunk
        count = size // 4
        step = 2.0 * math.pi * SINE_HZ / RATE
        samples = [level_at(i, bpm) * math.cos(step * i) for i in range(count)]
        data[start:start + 4 * count] = struct.pack(f"<{count}f", *samples)
        open(path, "wb").write(data)
    for peak in glob.glob(os.path.join(session_dir, "peaks", "*")):
        os.remove(peak)
    print(f"signal written into {len(files)} files of {count} samples")


def set_state(session_file, division):
    """The plug-in's display state inside Ardour's VST3 preset chunk: the
    component's block is JUCE's "VC2!", its length, the XML and a zero byte,
    then JUCE's private data; the chunk list after it gives each block's
    place."""
    text = open(session_file).read()
    match = re.search(r"<chunk>([^<]*)</chunk>", text)
    assert match, "no plug-in state in the session"
    chunk = bytearray(base64.b64decode(match.group(1)))
    assert chunk[:4] == b"VST3"
    list_at = struct.unpack_from("<q", chunk, 40)[0]
    xml_at = chunk.index(b"VC2!") + 8
    old = b"<Display/>"
    new = f'<Display viewMode="1" timeDivision="{division}" refPanelVisible="0"/>'.encode()
    where = chunk.index(old, xml_at)
    delta = len(new) - len(old)
    chunk[where:where + len(old)] = new
    struct.pack_into("<I", chunk, xml_at - 4, struct.unpack_from("<I", chunk, xml_at - 4)[0] + delta)
    list_at += delta
    struct.pack_into("<q", chunk, 40, list_at)
    assert chunk[list_at:list_at + 4] == b"List"
    for i in range(struct.unpack_from("<i", chunk, list_at + 4)[0]):
        entry = list_at + 8 + i * 20
        offset, size = struct.unpack_from("<qq", chunk, entry + 4)
        if offset <= where < offset + size:
            size += delta
        elif offset > where:
            offset += delta
        struct.pack_into("<qq", chunk, entry + 4, offset, size)
    text = text[:match.start(1)] + base64.b64encode(bytes(chunk)).decode() + text[match.end(1):]
    open(session_file, "w").write(text)


# ---------------------------------------------------------------------------
class Screen:
    """The X screen's pixels, read with XGetImage: a frame takes a few
    milliseconds, so the transport positions around it lie close together."""

    def __init__(self):
        import ctypes
        import ctypes.util

        class XImage(ctypes.Structure):
            _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                        ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                        ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                        ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                        ("bits_per_pixel", ctypes.c_int)]

        self.ctypes = ctypes
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.display = self.x11.XOpenDisplay(None)
        assert self.display, "no X display"
        self.root = self.x11.XDefaultRootWindow(self.display)

    def grab(self, x, y, w, h):
        """The region as 8-bit RGB rows, top to bottom."""
        z_pixmap, all_planes = 2, 0xFFFFFFFF
        image = self.x11.XGetImage(self.display, self.root, x, y, w, h, all_planes, z_pixmap)
        assert image and image.contents.bits_per_pixel == 32
        line = image.contents.bytes_per_line
        raw = self.ctypes.string_at(image.contents.data, line * h)
        self.x11.XDestroyImage(image)
        rgb = bytearray(w * h * 3)
        for row in range(h):
            bgra = raw[row * line:row * line + 4 * w]
            at = row * w * 3
            rgb[at:at + 3 * w:3] = bgra[2::4]
            rgb[at + 1:at + 3 * w:3] = bgra[1::4]
            rgb[at + 2:at + 3 * w:3] = bgra[0::4]
        return bytes(rgb)


def write_png(path, w, h, rgb):
    """An 8-bit RGB PNG, every row unfiltered."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def read_png(path):
    """A PNG that write_png wrote: width, height and its RGB bytes."""
    data = open(path, "rb").read()
    at, w, h, idat = 8, 0, 0, b""
    while at < len(data):
        size = struct.unpack_from(">I", data, at)[0]
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + size]
        if kind == b"IHDR":
            w, h = struct.unpack_from(">II", body)
            assert body[8:10] == b"\x08\x02", "not 8-bit RGB"
        elif kind == b"IDAT":
            idat += body
        at += 12 + size
    rows = zlib.decompress(idat)
    stride = 3 * w + 1
    assert all(rows[y * stride] == 0 for y in range(h)), "filtered rows"
    return w, h, b"".join(rows[y * stride + 1:(y + 1) * stride] for y in range(h))


def transport_frame(port):
    answer = ask(port, "/transport_frame")
    return int(answer) if answer else -1


def capture(port, plot, frames_dir, scene, count, seconds):
    """COUNT frames spread over SECONDS: one at a random moment of each
    stretch, so every part of a loop is seen."""
    w, h, x, y = (int(v) for v in re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", plot).groups())
    screen = Screen()
    rng = random.Random(scene)
    stretch = seconds / count
    start = time.monotonic()
    with open(os.path.join(frames_dir, "frames.txt"), "a") as log:
        for i in range(count):
            due = start + (i + rng.random()) * stretch
            time.sleep(max(0.0, due - time.monotonic()))
            reported = transport_frame(port)
            rgb = screen.grab(x, y, w, h)
            path = os.path.join(frames_dir, f"{scene}-{i:02d}.png")
            write_png(path, w, h, rgb)
            log.write(f"{scene} {path} {reported}\n")
            log.flush()


def head_column(rgb, w, h):
    """The write head's line: the column with the most near-white pixels
    (white at alpha 0.8 over the plot), or None."""
    best, best_count = None, h // 4
    for x in range(w):
        count = 0
        for y in range(0, h, 2):
            at = (y * w + x) * 3
            if rgb[at] > 190 and rgb[at + 1] > 190 and rgb[at + 2] > 190:
                count += 1
        if count > best_count:
            best, best_count = x, count
    return best


class Plot:
    """One screenshot of the plot: its trace colour, where the write head
    stands, and per pixel column the top and bottom of the trace."""

    # A pixel of the trace blends the background with the trace's colour at
    # least this far (the column at a drawn span's end shows only half the
    # outline), and strays from that blend by no more than the tolerance.
    MIN_BLEND = 1 / 3
    BLEND_TOLERANCE = 30

    def __init__(self, path):
        self.w, self.h, self.rgb = read_png(path)
        w, h, rgb = self.w, self.h, self.rgb
        # No level reaches the plot's top or bottom sixth: there lie only the
        # background and the grid.
        edge = [rgb[i:i + 3] for rows in ((0, h // 6), (h - h // 6, h)) for i in range(3 * w * rows[0], 3 * w * rows[1], 3)]
        self.background = collections.Counter(edge).most_common(1)[0][0]
        middle = collections.Counter(rgb[i:i + 3] for i in range(3 * w * (h // 3), 3 * w * (2 * h // 3), 3))
        apart = [c for c, _ in middle.most_common() if max(abs(a - b) for a, b in zip(c, self.background)) > 60]
        self.trace = apart[0] if apart else None
        self.head = head_column(rgb, w, h)
        self.known = {}

    def is_trace(self, x, y):
        at = (y * self.w + x) * 3
        p = self.rgb[at:at + 3]
        known = self.known.get(p)
        if known is None:
            toward = [t - b for t, b in zip(self.trace, self.background)]
            span = sum(c * c for c in toward)
            share = sum((c - b) * d for c, b, d in zip(p, self.background, toward)) / span
            known = share >= self.MIN_BLEND and max(
                abs(c - (b + share * d)) for c, b, d in zip(p, self.background, toward)) <= self.BLEND_TOLERANCE
            self.known[p] = known
        return known

    def extent(self, x):
        """The trace's top and bottom row in column x, or None."""
        if self.trace is None:
            return None
        top = next((y for y in range(self.h) if self.is_trace(x, y)), None)
        if top is None:
            return None
        bottom = next(y for y in range(self.h - 1, top - 1, -1) if self.is_trace(x, y))
        return top, bottom


def newest_levels(newest, window, loop_start, loop_end, bpm):
    """At each phase of the window, the level of the newest sample that played
    there, for a loop whose newest sample played at position `newest` and
    that has played round at least once."""
    levels = [None] * window
    missing = window
    x = newest
    for _ in range(loop_end - loop_start):
        phase = x % window
        if levels[phase] is None:
            levels[phase] = level_at(x, bpm)
            missing -= 1
            if missing == 0:
                break
        x = x - 1 if x > loop_start else loop_end - 1
    return levels


def expected_columns(levels, width, height):
    """Per pixel column, the y of the trace's top and bottom that the levels
    owe: the largest and smallest sample of the column's positions, as the
    view takes them (the cosine's value at a position repeats every 16)."""
    window = len(levels)
    k = window / width
    centre = half = height / 2
    cosine = [math.cos(2.0 * math.pi * SINE_HZ * i / RATE) for i in range(RATE // SINE_HZ)]
    period = len(cosine)

    def y_of(v):
        return min(height, max(0.0, centre - v * half * VERTICAL_SCALE))

    columns = []
    for x in range(width):
        p0, p1 = int(x * k), min(window, int((x + 1) * k))
        values = [levels[p] * cosine[p % period] for p in range(p0, p1) if levels[p] is not None]
        columns.append((y_of(max(values)), y_of(min(values))) if values else None)
    return columns


# The outline sets a peak up to 2 pixels beyond it, antialiasing one more.
LEVEL_TOLERANCE = 3
# Columns around the write head's line and the fade ahead of it (a fiftieth
# of the width) are drawn over.
HEAD_MARGIN = 3
FADE_SHARE = 0.02


def wrong_columns(plot, owed):
    """The pixel columns whose trace does not stand where the owed picture
    puts it. A column's outline reaches half a pixel into the column before
    it, and its edge slopes toward the next column's: either neighbour's
    level may raise it, nothing may lower it."""
    wrong = []
    width = plot.w
    fade = math.ceil(FADE_SHARE * width)
    for x in range(width):
        if plot.head is not None and plot.head - HEAD_MARGIN <= x <= plot.head + fade + HEAD_MARGIN:
            continue
        if owed[x] is None:
            continue
        near = [owed[c] for c in (x - 1, x, x + 1) if 0 <= c < width and owed[c] is not None]
        highest = min(top for top, _ in near) - LEVEL_TOLERANCE
        lowest = max(bottom for _, bottom in near) + LEVEL_TOLERANCE
        top, bottom = owed[x]
        seen = plot.extent(x)
        if seen is None or seen[1] - seen[0] < 2:
            wrong.append((x, "empty"))
        elif not highest <= seen[0] <= top + LEVEL_TOLERANCE or not bottom - LEVEL_TOLERANCE <= seen[1] <= lowest:
            wrong.append((x, f"top {seen[0]} bottom {seen[1]}, owed {top:.0f} {bottom:.0f}"))
    return wrong


# How far (samples of loop time) the newest sample the view shows may lie
# from the transport position Ardour reports: Ardour processes a period or
# two ahead of it, and the view shows what it took at its last tick.
LEAD_BEFORE, LEAD_AFTER = -4096, 4096


def check_frame(path, reported, bpm, division, loop_start, loop_end):
    """What is wrong with one screenshot: a list of (column, what), or None
    when the frame cannot be read (no write head). The write head tells the
    phase of the newest sample shown; of the loop's positions at that phase,
    the one that played within a few periods of the transport position Ardour
    reported just before the screenshot is that sample. Where a loop plays a
    strip of the window twice within that time, both are taken, and the frame
    is judged by the picture it shows fewer wrong columns of."""
    plot = Plot(path)
    if plot.head is None or plot.trace is None:
        return None
    window = int(round(DIVISION_BEATS[division] * samples_per_beat(bpm)))
    phase = int((plot.head + 0.5) / plot.w * window) - 1
    length = loop_end - loop_start
    newest = []
    x = loop_start + (phase - loop_start) % window
    while x < loop_end:
        lead = (x - reported) % length
        if lead > length / 2:
            lead -= length
        if LEAD_BEFORE <= lead <= LEAD_AFTER:
            newest.append(x)
        x += window
    if not newest:
        return [(plot.head, f"no loop position at the head's phase {phase} near {reported}")]
    best = None
    for position in newest:
        owed = expected_columns(newest_levels(position, window, loop_start, loop_end, bpm), plot.w, plot.h)
        wrong = wrong_columns(plot, owed)
        if best is None or len(wrong) < len(best):
            best = wrong
    return best


def check(frames_dir, scene, bpm, division, loop_start, loop_end):
    """Checks the scene's frames; prints each failed one and a summary."""
    failed, checked, unread = {}, collections.Counter(), []
    for line in open(os.path.join(frames_dir, "frames.txt")):
        name, path, reported = line.split()
        if name not in (f"{scene}-loop", f"{scene}-stop"):
            continue
        wrong = check_frame(path, int(reported), bpm, division, loop_start, loop_end)
        frame = os.path.basename(path)[:-4]
        if wrong is None:
            unread.append(frame)
            continue
        checked[name] += 1
        if wrong:
            failed[frame] = wrong
    for frame, wrong in failed.items():
        columns = [x for x, _ in wrong]
        print(f"  {frame}: columns {', '.join(map(str, columns[:12]))}{' ...' if len(columns) > 12 else ''}:"
              f" {wrong[0][1]}")
    loops = sum(1 for f in failed if "-loop-" in f)
    print(f"{scene}: {loops} of {checked[scene + '-loop']} frames while looping and {len(failed) - loops} of "
          f"{checked[scene + '-stop']} stopped show a column off the newest pass"
          + (f"; {len(unread)} without a write head ({', '.join(unread)})" if unread else ""))
    return not failed and checked[scene + "-loop"] >= 20 and checked[scene + "-stop"] >= 3


def main():
    command = sys.argv[1]
    if command == "signal":
        write_signal(sys.argv[2], float(sys.argv[3]))
    elif command == "state":
        set_state(sys.argv[2], int(sys.argv[3]))
    elif command == "check":
        return 0 if check(sys.argv[2], sys.argv[3], float(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]),
                          int(sys.argv[7])) else 1
    elif command == "capture":
        capture(int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6]), float(sys.argv[7]))
    else:
        sys.exit(f"unknown command {command}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
