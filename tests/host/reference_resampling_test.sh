#!/usr/bin/env bash
# The real standalone program on a JACK server's dummy driver at 48 kHz under a
# virtual X server. A project whose reference file plays is opened, listened
# to with the 'r' key, and the program's outputs are recorded with jack_rec:
#  1. a 44.1 kHz file: its 18 kHz sine is heard at its level (within 0.2 dB),
#     as is the 1 kHz sine beside it;
#  2. a 96 kHz file: its 30 kHz sine, above what 48 kHz can carry, leaves
#     nothing at 18 kHz, where it would fold, above -80 dB of its level; the
#     1 kHz sine beside it keeps its level.
# Levels are the median over eight quarter-second windows, so that a block
# the loaded machine drops cannot decide a reading. Screenshots of each step go
# to the output folder.
set -u
standalone="$1"
closewindow="$2"
outdir="$3"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/reference-rate-*.png

source "$here/jack_server.sh"
command -v jack_rec >/dev/null || { echo "jack_rec is missing (package jackd2)"; exit 1; }

begin_window_test reference-resampling
start_dummy_jack_server || exit 1
unmute_standalone_input

# Four seconds of each file; the loop plays its middle two. Half scale for the
# high sine, a quarter for the 1 kHz one.
python3 - "$work" <<'PY'
import math, struct, sys, wave
def write(name, rate, tones):
    with wave.open(f"{sys.argv[1]}/{name}", "wb") as w:
        w.setnchannels(2); w.setsampwidth(3); w.setframerate(rate)
        frames = bytearray()
        for i in range(4 * rate):
            v = sum(a * math.sin(2 * math.pi * f * i / rate) for f, a in tones)
            s = int(round(v * 8388607)).to_bytes(3, "little", signed=True)
            frames += s + s
        w.writeframes(bytes(frames))
write("cd.wav", 44100, [(1000, 0.25), (18000, 0.5)])
write("hires.wav", 96000, [(1000, 0.25), (30000, 0.5)])
PY

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
standalone="$1"; closewindow="$2"; outdir="$3"; work="$4"
shot_prefix="reference-rate-"
source "$5"
"$closewindow" --intern || { echo "cannot name the close request's atoms"; exit 1; }

# Levels in dB below full scale of the recorded left output at the given
# frequencies: a Hann-windowed single-bin DFT per quarter second, the median
# over the windows.
levels() {
    python3 - "$1" "${@:2}" <<'PY'
import array, math, statistics, struct, sys
# jack_rec's 32-bit WAV: its header may be the extensible kind, which
# Python's wave module does not read; the chunks are walked here.
data = open(sys.argv[1], "rb").read()
at, channels, rate, bits, samples = 12, 0, 0, 0, None
while at + 8 <= len(data):
    name, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
    body = data[at + 8:at + 8 + size]
    if name == b"fmt ":
        _, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
    elif name == b"data":
        samples = array.array("i", body[:len(body) // 4 * 4])
    at += 8 + size + (size & 1)
assert channels == 2 and bits == 32 and samples is not None
left = [s / 2147483648.0 for s in samples[0::2]]
n = rate // 4
window = [0.5 - 0.5 * math.cos(2 * math.pi * j / n) for j in range(n)]
for f in map(float, sys.argv[2:]):
    readings = []
    for start in range(0, len(left) - n + 1, n):
        re = im = 0.0
        step = 2 * math.pi * f / rate
        for j in range(n):
            x = left[start + j] * window[j]
            re += x * math.cos(step * j); im += x * math.sin(step * j)
        amplitude = 2 * math.hypot(re, im) / (n * 0.5)
        readings.append(20 * math.log10(max(amplitude, 1e-12)))
    print("%.2f" % statistics.median(readings), end=" ")
print()
PY
}
near() { python3 -c "import sys; sys.exit(0 if abs($1 - ($2)) <= $3 else 1)"; }
below() { python3 -c "import sys; sys.exit(0 if $1 < $2 else 1)"; }

# A first start saves a state whose display tree the cases then edit.
start_standalone_at_origin
close_program "$closewindow"

for case in cd hires; do
    edit_saved_display refFilePath="$work/$case.wav" refSource=1 refPlaying=1 refPanelVisible=1 \
        refLoopStart=1 refLoopEnd=3 refMatchLoudness=0 refTrimDb=0
    start_standalone_at_origin
    sleep 2
    xdotool key r
    sleep 2
    shot "$case"
    rm -f "$work/$case-out.wav"
    jack_rec -f "$work/$case-out.wav" -d 2 -b 32 Orvanta:out_1 Orvanta:out_2 >/dev/null 2>&1
    [ -s "$work/$case-out.wav" ] || fail "nothing was recorded"
    read -r low high <<<"$(levels "$work/$case-out.wav" 1000 18000)"
    echo "$case: 1 kHz at $low dB, 18 kHz at $high dB"
    # A quarter of full scale is -12.04 dB, a half -6.02 dB.
    holds "$case: the 1 kHz sine is heard at its level" "near $low -12.04 0.2"
    if [ "$case" = cd ]; then
        holds "cd: the 18 kHz sine is heard at its level, not dulled" "near $high -6.02 0.2"
    else
        holds "hires: the 30 kHz sine folds to nothing at 18 kHz" "below $high -86.02"
    fi
    close_program "$closewindow"
done
exit "$status"
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$inner" "$standalone" "$closewindow" "$outdir" "$work" \
    "$here/standalone_session.sh" || exit 1
echo "reference resampling test passed; screenshots in $outdir"
