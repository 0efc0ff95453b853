#!/usr/bin/env bash
# The real standalone program under a virtual X server, on a JACK server with
# its dummy driver:
#  1. Shift+1 typed before any click reaches the editor (MID's output muted);
#  2. a click on the footer's view pill opens its menu, whose item switches to
#     the waterfall; closing the window (as its close button does) saves the
#     choice with the plug-in state;
#  3. after a restart the waterfall is back; the pill switches to the
#     oscilloscope, and after another restart the oscilloscope is shown;
#  4. with a project whose reference file plays, 'r' and then a bare Ctrl tap,
#     typed before any click, switch listening on and off (the GHOST pill).
# Screenshots of each step go to the output folder.
set -u
standalone="$1"
closewindow="$2"
outdir="$3"
mkdir -p "$outdir"
rm -f "$outdir"/footer-*.png

source "$(dirname "$0")/jack_server.sh"

begin_window_test footer-test

start_dummy_jack_server || exit 1

unmute_standalone_input

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
standalone="$1"; closewindow="$2"; outdir="$3"; work="$4"; here="$5"
# For edit_saved_display; the rest of this test keeps its own steps.
source "$here/program_session.sh"
status=0
spid=""; window=""
"$closewindow" --intern || { echo "cannot name the close request's atoms"; exit 1; }

start() {
    xdotool mousemove 1919 1079 >/dev/null 2>&1
    "$standalone" >>"$work/standalone.log" 2>&1 &
    spid=$!
    window=""
    for _ in $(seq 1 120); do
        kill -0 "$spid" 2>/dev/null || { echo "the standalone exited early"; cat "$work/standalone.log"; exit 1; }
        window=$(xdotool search --onlyvisible --name "Orvanta" 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.5
    done
    [ -n "$window" ] || { echo "no standalone window"; exit 1; }
    sleep 3
    # At the bottom of the screen, so the footer's menus open upwards over the
    # editor: a bare X server has no window manager, and a click on a menu
    # outside the program's window does not reach it.
    xdotool windowmove "$window" 0 $((1080 - 600))
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wx=$X; wy=$Y
    echo "window at $wx,$wy size ${WIDTH}x$HEIGHT"
}

# Closed as by its close button: the wrapper saves the plug-in state and quits.
quit() {
    "$closewindow" "$window" || { echo "the close request was not sent"; status=1; }
    for _ in $(seq 1 40); do
        kill -0 "$spid" 2>/dev/null || break
        sleep 0.25
    done
    if kill -0 "$spid" 2>/dev/null; then
        echo "the standalone did not quit on the close request"; status=1
        kill "$spid"; 
    fi
    wait "$spid" 2>/dev/null
}

# A value of the plug-in state the wrapper saved: the "Display" tree's
# attribute, or a parameter's value.
saved() {
    python3 - "$HOME/.config/Orvanta.settings" "$1" "$2" <<'PY'
import base64, struct, sys, xml.etree.ElementTree as ET
settings, kind, name = sys.argv[1:4]
root = ET.parse(settings).getroot()
state = next((v.get("val") for v in root.iter("VALUE") if v.get("name") == "filterState"), None)
if state is None:
    print("none"); sys.exit(0)
# JUCE's base64 form: "<size>.<text>" in its own alphabet.
size, text = state.split(".", 1)
alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
bits = 0; nbits = 0; out = bytearray()
for ch in text:
    bits |= alphabet.index(ch) << nbits
    nbits += 6
    while nbits >= 8 and len(out) < int(size):
        out.append(bits & 0xff); bits >>= 8; nbits -= 8
length = struct.unpack("<I", out[4:8])[0]
plugin = ET.fromstring(bytes(out[8:8 + length]).decode("utf-8"))
if kind == "display":
    display = plugin.find("Display")
    print(display.get(name) if display is not None else "none")
else:
    for p in plugin.iter("PARAM"):
        if p.get("id") == name:
            print(p.get("value")); break
    else:
        print("none")
PY
}

# The footer row of a screenshot, for comparing what its pills show.
footer_crop() {
    convert "$1" -crop "$((WIDTH))x52+$wx+$((wy + HEIGHT - 24 - 52))" +repage "$2"
}

differs() {
    [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != "0" ]
}

expect() {
    if [ "$2" = "$3" ]; then echo "  ok   $1 ($2)"; else echo "  FAIL $1: got $2, expected $3"; status=1; fi
}

# The view pill is the footer's first item: the footer is 52 high above the
# 24-high hint bar, the pill 28 high in its middle. Its menu opens right above
# it, one 22-pixel row per view above a 1-pixel border.
# Each click is repeated until the menu shows, and the item's press until it
# has closed the menu: a loaded machine now and then loses one.
choose_view() {
    local pill_y=$((wy + HEIGHT - 24 - 26))
    item_y=$((pill_y - 14 - 1 - 22 * (2 - $1) - 11))
    click_until $((wx + 40)) "$pill_y" window_shows "menu" || { echo "  FAIL the view pill opened no menu"; status=1; return; }
    sleep 1
    import -window root "$outdir/footer-menu-$1.png"
    act_until press_item menu_gone || { echo "  FAIL the view menu stayed open"; status=1; }
    sleep 2
}
# Moved onto the item in steps and held there, as a hand would. The menu
# follows the button by polling it, and a Debug build drawing the live
# oscilloscope keeps the message thread busy: a press held this long is seen
# all the same.
press_item() {
    xdotool mousemove $((wx + 40)) $((item_y - 4))
    sleep 0.3
    xdotool mousemove $((wx + 44)) "$item_y"
    sleep 0.5
    xdotool mousedown 1
    sleep 1.5
    xdotool mouseup 1
}
menu_gone() { ! window_shows "menu"; }

start
# Keys reach the editor without a click first.
xdotool key shift+1
sleep 0.5
choose_view 2
import -window root "$outdir/footer-waterfall.png"
quit
expect "Shift+1 muted MID's output" "$(saved param outputPrimaryEnable)" "0.0"
expect "the waterfall is saved" "$(saved display viewMode)" "2"

start
import -window root "$outdir/footer-restart-waterfall.png"
choose_view 1
import -window root "$outdir/footer-oscilloscope.png"
quit
expect "the oscilloscope is saved" "$(saved display viewMode)" "1"

start
import -window root "$outdir/footer-restart-oscilloscope.png"
quit
expect "the restarted editor showed the oscilloscope and stored it again" "$(saved display viewMode)" "1"

# A project with a playing reference file: a comparison source exists, so 'r'
# and a bare Ctrl tap switch listening, which the GHOST pill's speaker shows.
python3 - "$work/reference.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<hh", v, v) for v in
                           (int(8000 * math.sin(2 * math.pi * 440 * i / 48000)) for i in range(3 * 48000))))
PY
edit_saved_display viewMode=0 refFilePath="$work/reference.wav" refSource=1 refPlaying=1 refPanelVisible=0
start
sleep 2
import -window root "$outdir/footer-keys-before.png"
xdotool key r
sleep 1
import -window root "$outdir/footer-keys-r.png"
xdotool keydown ctrl
sleep 0.3
xdotool keyup ctrl
sleep 1
import -window root "$outdir/footer-keys-ctrl.png"
footer_crop "$outdir/footer-keys-before.png" "$work/before.png"
footer_crop "$outdir/footer-keys-r.png" "$work/r.png"
footer_crop "$outdir/footer-keys-ctrl.png" "$work/ctrl.png"
if differs "$work/before.png" "$work/r.png"; then echo "  ok   'r' switched listening on"; else echo "  FAIL 'r' changed nothing"; status=1; fi
if differs "$work/r.png" "$work/ctrl.png"; then echo "  ok   a bare Ctrl tap switched it again"; else echo "  FAIL the Ctrl tap changed nothing"; status=1; fi
if differs "$work/before.png" "$work/ctrl.png"; then echo "  FAIL the footer after 'r' and Ctrl differs from before"; status=1; else echo "  ok   the footer is as before"; fi
quit
expect "the reference played on" "$(saved display refPlaying)" "1"
exit "$status"
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$inner" "$standalone" "$closewindow" "$outdir" "$work" "$(cd "$(dirname "$0")" && pwd)" || exit 1
echo "footer view test passed; screenshots in $outdir"
