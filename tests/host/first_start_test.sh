#!/usr/bin/env bash
# The real standalone program's first start (a fresh HOME, no settings file at
# all) under a virtual X server, on a JACK server with its dummy driver:
#  1. a JACK client's sine wired into the program's inputs shows in the
#     spectrum within a few seconds, with no click anywhere;
#  2. meanwhile the program's outputs are silent, under a notice whole inside
#     the window;
#  3. the notice's button lets the program be heard: the notice goes, the
#     outputs carry the signal, and the choice is kept for the next start.
# Screenshots of each step go to the output folder.
set -u
standalone="$1"
closewindow="$2"
outdir="$3"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/first-start-*.png

source "$here/jack_server.sh"
command -v jack_simple_client >/dev/null && command -v jack_rec >/dev/null \
    || { echo "jack_simple_client and jack_rec are missing (package jackd2)"; exit 1; }

# The sine's client ends with the server.
prepare_window_test first-start
start_dummy_jack_server || exit 1

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
standalone="$1"; closewindow="$2"; outdir="$3"; work="$4"
source "$5"
"$closewindow" --intern || { echo "cannot name the close request's atoms"; exit 1; }
start_program "$standalone" "$work/standalone.log"
fail() { echo "FAILED: $*"; grep -v BadAtom "$work/standalone.log" | tail -20; kill "$program_pid" 2>/dev/null; exit 1; }
# Wholly on the screen: a bare X server has no window manager to place it.
xdotool windowmove "$window" 0 0
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
wx=$X; wy=$Y; W=$WIDTH; H=$HEIGHT
echo "window at $wx,$wy size ${W}x$H"

# The notice is 30 high above the editor (1100 x 600 on a first start). In
# the editor: the 40-high header, then the spectrum down to the 52-high
# footer over the 24-high hint bar, between 12-pixel margins.
notice=30
check "window height: the editor with the notice above it" "$H" $((600 + notice))
spectrum_top=$((wy + notice + 40))
spectrum_h=$((600 - 40 - 52 - 24))
# The upper half of the spectrum: empty while the trace lies at the floor.
upper="$((W - 24))x$((spectrum_h / 2))+$((wx + 12))+$spectrum_top"

shot() { import -window root "$outdir/first-start-$1.png"; }
crop() { convert "$outdir/first-start-$1.png" -crop "$2" +repage "$work/$1-crop.png"; }
changed_pixels() { compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
# The loudest sample the program sends to its outputs over one second.
output_peak() {
    rm -f "$work/out.wav"
    jack_rec -f "$work/out.wav" -d 1 -b 16 Orvanta:out_1 Orvanta:out_2 >/dev/null 2>&1
    python3 - "$work/out.wav" <<'PY'
import array, sys, wave
try:
    with wave.open(sys.argv[1]) as w:
        samples = array.array("h", w.readframes(w.getnframes()))
    print(max((abs(s) for s in samples), default=-1))
except Exception:
    print(-1)
PY
}

for _ in $(seq 1 40); do
    jack_lsp 2>/dev/null | grep -q "^Orvanta:in_2$" && break
    sleep 0.5
done
jack_lsp 2>/dev/null | grep -q "^Orvanta:in_2$" || fail "the program has no JACK inputs"

# 1. Silence, then the sine: no click anywhere.
sleep 2
shot silent
crop silent "$upper"
jack_simple_client >"$work/sine.log" 2>&1 &
sine_pid=$!
for _ in $(seq 1 20); do
    jack_lsp 2>/dev/null | grep -q "^jack_simple_client:output2$" && break
    sleep 0.25
done
jack_connect jack_simple_client:output1 Orvanta:in_1 || fail "cannot wire the sine into the program"
jack_connect jack_simple_client:output2 Orvanta:in_2 || fail "cannot wire the sine into the program"
shown=""
for i in $(seq 1 20); do
    sleep 0.5
    shot sine
    crop sine "$upper"
    pixels=$(changed_pixels "$work/silent-crop.png" "$work/sine-crop.png")
    if [ "${pixels:-0}" -gt 300 ]; then shown=1; echo "  ok   the sine shows in the spectrum within $((i * 500)) ms ($pixels pixels changed)"; break; fi
done
[ -n "$shown" ] || { echo "  FAIL the spectrum did not change with the sine wired in (${pixels:-0} pixels)"; status=1; }

# 2. The outputs stay silent meanwhile.
check "the outputs are silent while the notice shows" "$(output_peak)" 0

# 3. The notice's button, at its right end: the notice goes and the window
# keeps the editor alone.
window_height_is() { eval "$(xdotool getwindowgeometry --shell "$window")"; [ "$HEIGHT" = "$1" ]; }
click_until $((wx + W - 4 - 20)) $((wy + notice / 2)) window_height_is 600
check "window height once unmuted: the editor alone" "$HEIGHT" 600
shot unmuted
peak=$(output_peak)
if [ "$peak" -gt 1000 ]; then echo "  ok   the outputs carry the sine once unmuted (peak $peak)"; else echo "  FAIL the outputs stay silent once unmuted (peak $peak)"; status=1; fi

close_program "$closewindow"
kill "$sine_pid" 2>/dev/null
check "the unmuted outputs are kept for the next start" "$(stored "$HOME/.config/Orvanta.settings" shouldMuteInput)" 0
exit "$status"
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$inner" "$standalone" "$closewindow" "$outdir" "$work" \
    "$here/program_session.sh" || exit 1
echo "first start test passed; screenshots in $outdir"
