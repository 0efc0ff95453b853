# Sourced by the tests that run the plug-in in Ardour 7, before the virtual X
# server starts: the test's own JACK server, Ardour's first-start marker, the
# built bundle indexed by Ardour's VST3 scanner, and a session made headless
# with a stereo track and the plug-in on it.

here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}
source "$here/jack_server.sh"
command -v ardour >/dev/null && command -v ardour7-lua >/dev/null || { echo "ardour is missing (package ardour)"; exit 1; }
command -v openbox >/dev/null || { echo "openbox is missing (package openbox)"; exit 1; }
ardour_scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$ardour_scanner" ] || { echo "Ardour's VST3 scanner is missing ($ardour_scanner)"; exit 1; }

# Ardour's superclock: its session file keeps times in 1/282240000 s.
ardour_superclock_rate=282240000

# begin_ardour_test NAME BUNDLE [PERIOD]: a fresh HOME, a JACK dummy server
# with PERIOD-sample periods (512 unless given), and the plug-in where
# Ardour finds it.
begin_ardour_test() {
    prepare_window_test "$1"
    start_dummy_jack_server "${3:-512}" || exit 1

    # Ardour asks its first-start questions unless it has run before.
    mkdir -p "$HOME/.config/ardour7"
    touch "$HOME/.config/ardour7/.a7"

    # Ardour takes VST3_PATH while it has never saved its configuration (a
    # fresh HOME), and trusts its cache entry of a module only when the
    # module is older.
    mkdir -p "$work/vst3"
    cp -r "$2" "$work/vst3/Orvanta.vst3"
    find "$work/vst3" -exec touch -d "-1 hour" {} +
    export VST3_PATH="$work/vst3"
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$ardour_scanner" -q "$work/vst3/Orvanta.vst3" >"$work/scan.log" 2>&1 \
        || { echo "Ardour's scanner did not index the plug-in:"; cat "$work/scan.log"; exit 1; }
}

# set_ardour_option NAME VALUE: an option of Ardour's own configuration,
# written before Ardour first runs (it keeps taking VST3_PATH).
set_ardour_option() {
    local config="$HOME/.config/ardour7/config"
    [ -f "$config" ] || printf '<?xml version="1.0" encoding="UTF-8"?>\n<Ardour>\n  <Config>\n  </Config>\n</Ardour>\n' >"$config"
    sed -i "s|  </Config>|    <Option name=\"$1\" value=\"$2\"/>\n  </Config>|" "$config"
}

# make_ardour_session NAME [LUA]: a session "NAME" (48 kHz) in $work/NAME
# with one stereo track that carries the plug-in; LUA runs before the save,
# with `s` the session and `track` the track. Sets `session` to its file.
make_ardour_session() {
    local dir="$work/$1"
    cat >"$work/$1.lua" <<LUA
AudioEngine:set_backend ("JACK", "", "")
local s = create_session ("$dir", "$1", 48000)
assert (s, "no session")
local tracks = s:new_audio_track (2, 2, nil, 1, "Audio", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
local plugin = ARDOUR.LuaAPI.new_plugin (s, "Orvanta", ARDOUR.PluginType.VST3, "")
assert (not plugin:isnil (), "Ardour does not know the plug-in")
assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "the plug-in was not inserted")
${2:-}
s:save_state ("", false, false, false, false, false)
close_session ()
LUA
    timeout 180 ardour7-lua "$work/$1.lua" >"$work/$1-lua.log" 2>&1
    session="$dir/$1.ardour"
    grep -q 'name="Orvanta"' "$session" 2>/dev/null || { echo "no session with the plug-in:"; tail -20 "$work/$1-lua.log"; exit 1; }
}

# set_ardour_loop SESSION START END: Ardour's Lua cannot make locations, so
# the loop range (in samples at 48 kHz) and the OSC surface, answering the
# port a question came from, go into the session file.
set_ardour_loop() {
    python3 - "$1" "$2" "$3" "$ardour_superclock_rate" <<'PY' || exit 1
import sys
path, start, end, superclock = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
text = open(path).read()
osc_off = '<Protocol name="Open Sound Control (OSC)" active="0"/>'
assert osc_off in text and "<Locations/>" in text, "unexpected session file"
text = text.replace(osc_off, '<Protocol name="Open Sound Control (OSC)" active="1" address-only="0" remote-port="8000"/>')
ticks = lambda samples: samples * superclock // 48000
text = text.replace("<Locations/>", f'<Locations><Location id="900001" name="Loop" start="a{ticks(start)}" '
                    f'end="a{ticks(end)}" flags="IsAutoLoop" locked="0" timestamp="1700000000" cue="0"/></Locations>')
open(path, "w").write(text)
PY
}

# set_ardour_tempo SESSION BPM: the session's one tempo.
set_ardour_tempo() {
    grep -q 'npm="120" enpm="120"' "$1" || { echo "unexpected tempo map in $1"; exit 1; }
    sed -i "s/npm=\"120\" enpm=\"120\"/npm=\"$2\" enpm=\"$2\"/" "$1"
}

# make_three_instance_session NAME: make_ardour_session's session with the
# plug-in on three tracks, A, B and C (in the mixer's strip order).
make_three_instance_session() {
    make_ardour_session "$1" '
track:set_name ("A")
for _, name in ipairs ({ "B", "C" }) do
    local more = s:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
    local other = ARDOUR.LuaAPI.new_plugin (s, "Orvanta", ARDOUR.PluginType.VST3, "")
    assert (more:front ():add_processor_by_index (other, 0, nil, true) == 0, "the plug-in was not inserted on " .. name)
end
'
    [ "$(grep -c 'name="Orvanta"' "$session")" -ge 3 ] || { echo "the session does not hold three instances"; exit 1; }
}

# bind_v_to_ardour_roll: V starts Ardour's transport wherever Ardour has the
# keyboard (Ardour reads the user's bindings in place of its own), so a V
# that reaches Ardour shows.
bind_v_to_ardour_roll() {
    sed -e '/<Binding key="v" /d' \
        -e 's|<Bindings name="Global">|&\n  <Press>\n   <Binding key="v" action="Transport/TransitionToRoll"/>\n  </Press>|' \
        /etc/ardour7/ardour.keys >"$HOME/.config/ardour7/ardour.keys"
}
