#!/usr/bin/env bash
# The tempo-locked oscilloscope in a real host: Ardour 7 under a virtual X
# server with a window manager (openbox), on a JACK server of the test's own
# with its dummy driver, loop play over a stereo track whose audio is a 3 kHz
# cosine one level higher every beat, the plug-in on that track with its
# editor open on the oscilloscope. For each scene (a loop, the JACK period,
# the tempo and the time division), screenshots of the plot while Ardour loops
# and after it stops; every pixel column of each, the first and the last
# included, must stand at the level of the newest pass that played at its
# phase, and no column inside a played strip may be left empty.
set -u
bundle="$1"
outdir="$2/ardour-scope"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/*.png "$outdir"/frames.txt
outdir=$(cd "$outdir" && pwd)

source "$here/ardour_session.sh"
begin_ardour_test ardour-scope "$bundle" 256
# Ardour's default crossfade at a loop's ends would hide the last samples
# before each jump.
set_ardour_option loop-fade-choice NoLoopFade
# Ardour meets the server of each period as new: with its configuration as
# written here and sessions of its own.
cp -r "$HOME/.config/ardour7" "$work/ardour7-config"

# Ardour's Lua cannot import audio: a silent region of the length the loops
# need, bounced from the empty track, takes the test signal afterwards. Its
# fades would dim the loop's first samples.
bounce='local region = track:bounce_range (0, 200000, ARDOUR.InterThreadInfo (), track:main_outs (), false, "signal")
assert (not region:isnil (), "nothing was bounced")
region:to_audioregion ():set_fade_in_active (false)
region:to_audioregion ():set_fade_out_active (false)
track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false)'

# scope_session NAME BPM DIVISION: a session (and one Ardour) for each tempo
# and time division; adds it to `sessions`.
sessions=()
scope_session() {
    make_ardour_session "$1" "$bounce"
    set_ardour_loop "$session" 0 192000
    set_ardour_tempo "$session" "$2"
    python3 "$here/ardour_scope.py" state "$session" "$3" || exit 1
    python3 "$here/ardour_scope.py" signal "$work/$1" "$2" || exit 1
    sessions+=("$session")
}

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
outdir="$1"; work="$2"; here="$3"; part="$4"; shift 4
source "$here/ardour_window.sh"

# run SESSION NAME BPM DIVISION: Ardour with the session, the plug-in's
# window open; sets `plot` to the oscilloscope's plot on the screen.
run() {
    start_ardour "$1" "$2"
    open_plugin_window
    # The editor's view with no side panel and no reference strip: below the
    # 40-pixel header, 12 in from each side, above the footer and the hint
    # bar (52 + 24); the plot inside it leaves 40 left, 24 above, 22 right
    # and 26 below for the axes.
    plot="$((ew - 24 - 62))x$((eh - 40 - 76 - 50))+$((ex + 12 + 40))+$((ey + 40 + 24))"
    echo "$(date +%T) $2 (period $(jack_bufsize)): editor at $ex,$ey size ${ew}x$eh, plot $plot"
    # No dB readout over the trace.
    xdotool mousemove 1919 1079
    sleep 0.5
    shot "$2"
    bpm="$3"; division="$4"
}

# scene NAME START END [LOOPING STOPPED]: loop play from START to END
# (samples); LOOPING (20) screenshots spread over a loop while it plays, then
# STOPPED (3) after a stop. Each scene's frames are checked while the next
# one plays.
checks=()
scene() {
    local name="$1" start="$2" end="$3" looping="${4:-20}" stopped="${5:-3}"
    local seconds
    seconds=$(python3 -c "print(($end - $start) / 48000)")
    osc_send /loop_location "$start" "$end"
    sleep 0.3
    osc_send /loop_toggle
    poll 10 rolling || fail "$name: the loop does not play"
    # Once round a long loop and a second more, three times round a short
    # one, before the first frame.
    sleep "$(python3 -c "print(max($seconds + 1, 3))")"
    python3 "$here/ardour_scope.py" capture "$osc_port" "$plot" "$outdir" "$name-loop" "$looping" \
        "$(python3 -c "print(max(2.0, $seconds))")" || fail "$name: no screenshots"
    osc_send /transport_stop
    poll 10 stopped || fail "$name: the transport does not stop"
    sleep 0.5
    python3 "$here/ardour_scope.py" capture "$osc_port" "$plot" "$outdir" "$name-stop" "$stopped" 0.6 \
        || fail "$name: no screenshots"
    python3 "$here/ardour_scope.py" check "$outdir" "$name" "$bpm" "$division" "$start" "$end" \
        >"$work/check-$name.txt" 2>&1 &
    checks+=("$name:$!")
    echo "$(date +%T) $name played"
}

start_openbox
if [ "$part" = 1024 ]; then
    # On the grid and off it at "1/4" and "1/2" (the window's last columns),
    # loops that start off the grid a hair longer and shorter than whole
    # windows, 90 bpm with a loop whose end Ardour rounds early (the
    # window's first column after the jump), and "1/16", where a column is
    # six samples and a pass placed a few samples off shows the pass before
    # in the window's first or last columns at each beat; more frames, as a
    # beat's first pass is seen in one of four.
    run "$1" quarter 120 2
    scene grid-1024 0 192000
    scene offgrid-1024 0 191800
    scene short-1024 32880 80400
    stop_ardour
    run "$2" half 120 3
    scene offgrid-1024-half 0 191800
    scene long-1024-half 32880 81360
    stop_ardour
    run "$3" slow 90 2
    scene slow-1024 0 191990
    stop_ardour
    run "$4" sixteenth 120 0
    scene offgrid-1024-sixteenth 0 191800 32 12
else
    # The window's first column after the jump.
    run "$1" quarter256 120 2
    scene offgrid-256 0 191800
fi
stop_ardour

for check in "${checks[@]}"; do
    wait "${check#*:}" || status=1
    cat "$work/check-${check%%:*}.txt"
done
exit $status
INNER
chmod +x "$inner"

status=0
scope_session quarter256 120 2
xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$outdir" "$work" "$here" 256 "${sessions[@]}" || status=1
kill "$jack_pid" && wait "$jack_pid" 2>/dev/null
start_dummy_jack_server 1024 || exit 1
rm -rf "$HOME/.config/ardour7"
cp -r "$work/ardour7-config" "$HOME/.config/ardour7"
sessions=()
scope_session quarter 120 2
scope_session half 120 3
scope_session slow 90 2
scope_session sixteenth 120 0
xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$outdir" "$work" "$here" 1024 "${sessions[@]}" || status=1
[ "$status" = 0 ] && echo "every column of every frame shows the newest pass; screenshots in $outdir"
exit "$status"
