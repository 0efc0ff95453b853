#!/usr/bin/env bash
# The plug-in in a real host: Ardour 7 under a virtual X server with a window
# manager (openbox), on a JACK server of the test's own with its dummy driver,
# the plug-in on a stereo track and its editor open from the mixer. After a
# click into the editor, typed as a user types (xdotool):
#  1. V switches the editor's view (the footer changes in a screenshot);
#  2. space starts Ardour's transport, and space again stops it;
#  3. l starts loop play over the session's loop range;
#  4. Ctrl+S saves the session.
# Ardour's state is read from Ardour itself: its transport from its OSC
# surface on 127.0.0.1, the save from the session file. Screenshots of each
# step go to the output folder.
set -u
bundle="$1"
outdir="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/ardour-*.png

source "$here/jack_server.sh"
command -v ardour >/dev/null && command -v ardour7-lua >/dev/null || { echo "ardour is missing (package ardour)"; exit 1; }
command -v openbox >/dev/null || { echo "openbox is missing (package openbox)"; exit 1; }
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || { echo "Ardour's VST3 scanner is missing ($scanner)"; exit 1; }

prepare_window_test ardour-keys
start_dummy_jack_server || exit 1

# Ardour asks its first-start questions unless it has run before.
mkdir -p "$HOME/.config/ardour7"
touch "$HOME/.config/ardour7/.a7"

# Ardour takes VST3_PATH while it has never saved its configuration (a fresh
# HOME), and trusts its cache entry of a module only when the module is older.
mkdir -p "$work/vst3"
cp -r "$bundle" "$work/vst3/Orvanta.vst3"
find "$work/vst3" -exec touch -d "-1 hour" {} +
export VST3_PATH="$work/vst3"
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -q "$work/vst3/Orvanta.vst3" >"$work/scan.log" 2>&1 \
    || { echo "Ardour's scanner did not index the plug-in:"; cat "$work/scan.log"; exit 1; }

# A session with one stereo track and the plug-in on it, made headless.
session_dir="$work/session"
cat >"$work/session.lua" <<LUA
AudioEngine:set_backend ("JACK", "", "")
local s = create_session ("$session_dir", "keys", 48000)
assert (s, "no session")
local tracks = s:new_audio_track (2, 2, nil, 1, "Audio", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local plugin = ARDOUR.LuaAPI.new_plugin (s, "Orvanta", ARDOUR.PluginType.VST3, "")
assert (not plugin:isnil (), "Ardour does not know the plug-in")
assert (tracks:front ():add_processor_by_index (plugin, 0, nil, true) == 0, "the plug-in was not inserted")
s:save_state ("", false, false, false, false, false)
close_session ()
LUA
timeout 120 ardour7-lua "$work/session.lua" >"$work/session.log" 2>&1
session="$session_dir/keys.ardour"
grep -q 'name="Orvanta"' "$session" 2>/dev/null || { echo "no session with the plug-in:"; tail -20 "$work/session.log"; exit 1; }

# Ardour's Lua cannot make locations: the loop range (1 s to 2 s, in Ardour's
# superclock ticks of 1/282240000 s) and the OSC surface, answering the port
# a question came from, go into the session file.
python3 - "$session" <<'PY' || exit 1
import sys
path = sys.argv[1]
text = open(path).read()
osc_off = '<Protocol name="Open Sound Control (OSC)" active="0"/>'
assert osc_off in text and "<Locations/>" in text, "unexpected session file"
text = text.replace(osc_off, '<Protocol name="Open Sound Control (OSC)" active="1" address-only="0" remote-port="8000"/>')
text = text.replace("<Locations/>", '<Locations><Location id="900001" name="Loop" start="a282240000" '
                    'end="a564480000" flags="IsAutoLoop" locked="0" timestamp="1700000000" cue="0"/></Locations>')
open(path, "w").write(text)
PY

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
session="$1"; outdir="$2"; work="$3"; here="$4"
status=0
wm_pid=""; ardour_pid=""; xev_pid=""

finish() {
    [ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null && wait "$xev_pid" 2>/dev/null
    if [ -n "$ardour_pid" ] && kill "$ardour_pid" 2>/dev/null; then
        for _ in $(seq 1 40); do kill -0 "$ardour_pid" 2>/dev/null || break; sleep 0.25; done
        kill -9 "$ardour_pid" 2>/dev/null
        wait "$ardour_pid" 2>/dev/null
    fi
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
}
trap finish EXIT
fail() { echo "FAILED: $*"; import -window root "$outdir/ardour-failed.png"; tail -20 "$work/ardour.log"; exit 1; }
shot() { import -window root "$outdir/ardour-$1.png"; }
# poll SECONDS COMMAND...: until the command succeeds.
poll() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.25
    done
}
geometry() {
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "gx=" $NF } /Absolute upper-left Y/ { print "gy=" $NF }
                                     /Width:/ { print "gw=" $NF } /Height:/ { print "gh=" $NF }')"
}
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }

openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
poll 10 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' || fail "openbox did not start"

xdotool mousemove 1919 1079
ardour "$session" >"$work/ardour.log" 2>&1 &
ardour_pid=$!

# The Audio/MIDI Setup dialog offers ALSA first: JACK is the next entry of
# its first menu (at the dialog's left, 49 pixels down); then its button
# at the bottom right connects to the running server.
poll 90 has_window "Audio/MIDI Setup" || fail "no Audio/MIDI Setup dialog"
setup=$(window_named "Audio/MIDI Setup")
sleep 1
geometry "$setup"
first_width=$gw
xdotool mousemove $((gx + 287)) $((gy + 49)) click 1
sleep 1
xdotool key Down Return
poll 10 eval 'geometry "$setup"; [ "$gw" != "$first_width" ]' || fail "JACK was not chosen"
sleep 0.5
connect() { xdotool mousemove $((gx + gw - 70)) $((gy + gh - 30)) click 1; }
connect

# The memory-lock warning (and any other notice before the session is up)
# answers to Return; a click that a busy dialog missed is repeated.
session_up() { has_window "^keys - Ardour"; }
dismiss_notices() {
    session_up && return 0
    if has_window "Audio/MIDI Setup"; then
        sleep 2
        has_window "Audio/MIDI Setup" && connect
    else
        xdotool key Return
    fi
    return 1
}
poll 120 dismiss_notices || fail "the session did not open"
ardour_window=$(window_named "^keys - Ardour")

port=""
poll 30 eval 'port=$(python3 "$here/ardour_osc.py" --port-of "$ardour_pid")' || fail "no OSC surface"
osc() { python3 "$here/ardour_osc.py" "$port" "$1"; }
speed() { osc /transport_speed; }
rolling() {
    local now
    now=$(speed) && [ -n "$now" ] && [ "$now" != "0.0" ]
}
stopped() { [ "$(speed)" = "0.0" ]; }
poll 20 stopped || fail "Ardour's OSC surface does not answer"

# The mixer (Alt+M), and a double-click on the plug-in in the track's strip.
xdotool key alt+m
sleep 2
geometry "$ardour_window"
for _ in 1 2 3; do
    xdotool mousemove $((gx + 330)) $((gy + 215))
    sleep 0.5
    xdotool click --repeat 2 --delay 80 1
    poll 10 has_window "Orvanta \(by Vexlune\)" && break
done
plugin_window=$(window_named "Orvanta \(by Vexlune\)")
[ -n "$plugin_window" ] || fail "the plug-in's editor did not open"
# The editor's own X window is the deepest one in the plug-in window, once
# the editor is there.
editor_shown() {
    editor_window=$(xwininfo -tree -id "$plugin_window" | awk '/^ +0x/ { depth = match($0, /[^ ]/); if (depth > best) { best = depth; id = $1 } } END { print id }')
    [ -n "$editor_window" ] && geometry "$editor_window" && [ "$gw" -ge 400 ] && [ "$gh" -ge 300 ]
}
poll 20 editor_shown || fail "no editor in the plug-in's window"
sleep 1
ex=$gx; ey=$gy; ew=$gw; eh=$gh
echo "editor at $ex,$ey size ${ew}x$eh"
# What reaches the plug-in window's own X window: a key typed into the
# editor arrives there only when sent on to it.
xev -id "$plugin_window" -event keyboard >"$work/xev.log" 2>&1 &
xev_pid=$!
sleep 0.5
# The footer: 52 high above the 24-high hint bar.
footer() { convert "$outdir/ardour-$1.png" -crop "${ew}x52+$ex+$((ey + eh - 24 - 52))" +repage "$work/footer-$1.png"; }
expect() {
    if "${@:2}"; then echo "  ok   $1"; else echo "  FAIL $1"; status=1; fi
}

# A click on the header's empty middle.
xdotool mousemove $((ex + ew / 3)) $((ey + 20))
sleep 0.5
xdotool click 1
sleep 1.5
shot 1-clicked
footer 1-clicked
xdotool key v
view_switched() {
    shot 2-v
    footer 2-v
    [ "$(compare -metric AE "$work/footer-1-clicked.png" "$work/footer-2-v.png" null: 2>&1)" != "0" ]
}
expect "V switches the editor's view" poll 10 view_switched

xdotool key space
expect "space starts Ardour's transport" poll 10 rolling
shot 3-space
# Only a rolling transport can show that space stops it.
stops_again() {
    rolling || return 1
    xdotool key space
    poll 10 stopped
}
expect "space again stops it" stops_again

# Loop play stays inside the loop range (48000 to 96000 samples) for longer
# than the range lasts.
in_loop() {
    local frame
    frame=$(osc /transport_frame) || return 1
    rolling && [ "$frame" -ge 47000 ] && [ "$frame" -le 97000 ]
}
looping() {
    poll 10 in_loop || return 1
    local end=$((SECONDS + 3))
    while [ $SECONDS -lt $end ]; do
        in_loop || return 1
        sleep 0.2
    done
}
xdotool key l
expect "l starts loop play" looping
shot 4-loop
xdotool key space
poll 10 stopped

saved_at=$(stat -c %y "$session")
saved() { [ "$(stat -c %y "$session")" != "$saved_at" ]; }
xdotool key ctrl+s
expect "Ctrl+S saves the session" poll 10 saved
shot 5-saved

# Each press that went on, with its modifiers, was followed by its release.
sleep 0.5
pressed_and_released() {
    python3 - "$work/xev.log" <<'PY'
import re, sys
events = {}
for kind, state, keysym in re.findall(
        r"(KeyPress|KeyRelease) event, serial \d+, synthetic YES.*?state (0x[0-9a-f]+), keycode \d+ \(keysym (0x[0-9a-f]+)",
        open(sys.argv[1]).read(), re.S):
    events.setdefault(keysym, []).append((kind, int(state, 16)))
ok = True
for keysym, name, ctrl in (("0x20", "space", False), ("0x6c", "l", False), ("0x73", "Ctrl+S", True)):
    seen = events.get(keysym, [])
    kinds = [kind for kind, _ in seen]
    paired = bool(seen) and kinds == ["KeyPress", "KeyRelease"] * (len(kinds) // 2)
    # xdotool lets Ctrl go before S: only the presses are sure to hold it.
    with_ctrl = all(bool(state & 4) == ctrl for kind, state in seen if kind == "KeyPress")
    print(f"    {name}: {' '.join(f'{k[3:]}/{s:#x}' for k, s in seen) or 'nothing'}")
    ok = ok and paired and with_ctrl
# The editor's own shortcut stays with the editor.
print(f"    V: {len(events.get('0x76', []))} events")
ok = ok and "0x76" not in events
sys.exit(0 if ok else 1)
PY
}
expect "every key sent on is pressed and released in the plug-in's window, V is not" pressed_and_released

exit $status
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$session" "$outdir" "$work" "$here"
