#!/usr/bin/env bash
# The real standalone program under a virtual X server, on a JACK server with
# its dummy driver, a JACK client's sines wired into its inputs, driven with
# xdotool:
#  1. a preset whose monitor gain is -12 dB is chosen from the header's menu
#     (it shows the reference strip, MATCH off);
#  2. a white-noise reference file is opened through the strip's file dialog;
#  3. MATCH is clicked;
#  4. what the program sends to its outputs is measured (libebur128, 12 s
#     each) while the mix is heard, then while 'r' lets the reference be
#     heard: the two must lie within 0.5 LU.
# Screenshots of each step go to the output folder (match-*.png).
set -u
standalone="$1"
loudness="$2"
outdir="$3"
mkdir -p "$outdir"
rm -f "$outdir"/match-*.png

source "$(dirname "$0")/jack_server.sh"
command -v jack_simple_client >/dev/null || { echo "jack_simple_client is missing (package jackd2)"; exit 1; }

begin_window_test reference-match
mkdir -p "$HOME/Music" "$HOME/.config/Vexlune/Orvanta/Presets"
start_dummy_jack_server || exit 1
unmute_standalone_input

# 30 s of white noise at 48 kHz, independent on the two channels, a quarter of
# full scale: several LU louder than the sines it is compared with.
python3 - "$HOME/Music/noise-reference.wav" <<'PY'
import array, os, sys, wave
frames = 48000 * 30
samples = array.array("h", os.urandom(4 * frames))
samples = array.array("h", (s >> 2 for s in samples))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
    w.writeframes(samples.tobytes())
PY

cat >"$HOME/.config/Vexlune/Orvanta/Orvanta.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="refBrowseDir" val="$HOME/Music"/>
</PROPERTIES>
XML
# A preset as the plug-in saves one in a project: the monitor turned down by
# 12 dB, the reference strip shown with MATCH off.
cat >"$HOME/.config/Vexlune/Orvanta/Presets/Quiet monitor.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Preset>
  <Parameters>
    <PARAM id="gain" value="-12.0"/>
  </Parameters>
  <Display refPanelVisible="1" refMatchLoudness="0"/>
</Preset>
XML

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
standalone="$1"; loudness="$2"; outdir="$3"; work="$4"; hostdir="$5"
shot_prefix=match-
source "$hostdir/standalone_session.sh"
start_standalone_at_origin

for _ in $(seq 1 40); do
    jack_lsp 2>/dev/null | grep -q "^Orvanta:in_2$" && break
    sleep 0.5
done
jack_lsp 2>/dev/null | grep -q "^Orvanta:in_2$" || fail "the program has no JACK inputs"
# The live signal: 240 Hz on the left input, 720 Hz on the right.
jack_simple_client >"$work/sine.log" 2>&1 &
for _ in $(seq 1 20); do
    jack_lsp 2>/dev/null | grep -q "^jack_simple_client:output2$" && break
    sleep 0.25
done
jack_connect jack_simple_client:output1 Orvanta:in_1 || fail "cannot wire the sines into the program"
jack_connect jack_simple_client:output2 Orvanta:in_2 || fail "cannot wire the sines into the program"

heard() { "$loudness" 12 Orvanta:out_1 Orvanta:out_2 || fail "cannot measure the outputs"; }

# The header: 40 high; the preset pill left of the divider before the three
# 28-wide icons at its right end. The reference strip: 56 high above the
# 52-high footer and the 24-high hint bar, its items 28 high in its middle;
# MATCH ends 132 px from the right edge (margin, Close, gap, divider, gap and
# the 64-wide trim readout).
header_y=$((wy + 20))
preset_x=$((wx + W - 12 - 28 - 8 - 28 - 8 - 28 - 12 - 20))
strip_y=$((wy + H - 24 - 52 - 28))
strip_area="$((W - 24))x56+$((wx + 12))+$((wy + H - 24 - 52 - 56))"
match_x=$((wx + W - 132 - 20))

# 1. The preset from the preset pill's menu: "Init", a separator, then the
# preset, whose row's middle lies 44 px below the menu's top.
shot start
click_until "$preset_x" "$header_y" window_shows "menu" || fail "the preset menu did not open"
menu=$(window_named "menu") || fail "the preset menu did not open"
sleep 0.5
shot menu
eval "$(xdotool getwindowgeometry --shell "$menu")"
# Moved onto the item in steps and held there, as a hand would: the menu
# follows the pointer by polling it. A Debug build drawing the live spectrum
# keeps the message thread busy: a press held this long is seen all the same.
pick_preset() {
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 40))
    sleep 0.3
    xdotool mousemove $((X + WIDTH / 2 + 4)) $((Y + 44))
    sleep 0.5
    xdotool mousedown 1
    sleep 1.5
    xdotool mouseup 1
}
menu_gone() { ! window_shows "menu"; }
act_until pick_preset menu_gone || fail "the preset menu stayed open"
sleep 2
shot preset
crop "$outdir/match-preset.png" "$strip_area" "$work/preset.png"

# 2. The reference file through the dialog that a click on the empty
# waveform opens; its name typed and Return.
click_until $((wx + W / 2)) "$strip_y" window_shows "Open File..." || fail "no file dialog"
dialog=$(window_named "Open File...") || fail "no file dialog"
sleep 2
shot file-dialog
# Its file-name box lies 63 px above its bottom edge; Ctrl+A first, so that
# a repeat replaces what an earlier try typed.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
open_reference() {
    click $((X + WIDTH / 2)) $((Y + HEIGHT - 63))
    xdotool key ctrl+a
    xdotool type --delay 50 noise-reference.wav
    xdotool key Return
}
dialog_gone() { ! window_shows "Open File..."; }
act_until open_reference dialog_gone || fail "the file dialog did not close"
shot_until_changed loaded "$strip_area" "$work/preset.png" || fail "the reference did not load"
sleep 3
shot loaded
crop "$outdir/match-loaded.png" "$strip_area" "$work/loaded.png"

# 3. MATCH, after the mix has been measured for some seconds: the trim
# readout (56 wide, 68 from the strip's right end) shows the gain it sets,
# where the pointer's hover over MATCH does not reach.
readout_area="56x56+$((wx + W - 12 - 68 - 56))+$((wy + H - 24 - 52 - 56))"
crop "$outdir/match-loaded.png" "$readout_area" "$work/readout-loaded.png"
sleep 4
click_until "$match_x" "$strip_y" looks_changed matched "$readout_area" "$work/readout-loaded.png" \
    || fail "MATCH changed nothing on the strip"
xdotool mousemove 1919 1079
sleep 1
shot matched

# 4. What the outputs carry: the mix, then the reference ('r'), then the mix
# again. A click on the hint bar gives the editor the keyboard; each switch
# is seen in the footer's REF and GHOST pills before the outputs are measured.
footer_area="$((W - 24))x52+$((wx + 12))+$((wy + H - 24 - 52))"
xdotool mousemove 1919 1079
mix=$(heard)
echo "heard mix: $mix LUFS"
shot mix
crop "$outdir/match-mix.png" "$footer_area" "$work/footer-mix.png"
listen() { click $((wx + 40)) $((wy + H - 12)); xdotool mousemove 1919 1079; xdotool key r; }
act_until listen looks_changed listening "$footer_area" "$work/footer-mix.png" || fail "'r' did not switch to the reference"
sleep 1
reference=$(heard)
echo "heard reference: $reference LUFS"
shot listening
crop "$outdir/match-listening.png" "$footer_area" "$work/footer-listening.png"
xdotool key r
shot_until_changed mix-again "$footer_area" "$work/footer-listening.png" || fail "'r' did not switch back to the mix"
sleep 1
mix_again=$(heard)
echo "heard mix again: $mix_again LUFS"

holds "the reference is heard within 0.5 LU of the mix ($reference against $mix LUFS)" \
    "python3 -c 'import sys; sys.exit(0 if abs($reference - $mix) <= 0.5 else 1)'"
holds "the mix is heard as before ($mix_again against $mix LUFS)" \
    "python3 -c 'import sys; sys.exit(0 if abs($mix_again - $mix) <= 0.5 else 1)'"
holds "the monitor is turned down (mix at $mix LUFS)" "python3 -c 'import sys; sys.exit(0 if $mix < -20 else 1)'"

kill "$spid" 2>/dev/null; wait "$spid" 2>/dev/null
exit "$status"
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$standalone" "$loudness" "$outdir" "$work" \
    "$(cd "$(dirname "$0")" && pwd)" || exit 1
echo "Reference match test passed; screenshots in $outdir"
