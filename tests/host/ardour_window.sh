# Sourced by the parts of the Ardour tests that run under the virtual X
# server (the caller sets `outdir`, `work` and `here`): openbox, Ardour
# started on the test's JACK server with its session open, its transport
# read over its OSC surface, and the plug-in's window opened from the mixer.
# Every process started here is ended by its PID when the script exits.

status=0
wm_pid=""
ardour_pid=""
# More PIDs of the caller's own, ended first.
extra_pids=()

# stop_ardour: Ardour ended (another may start after it).
stop_ardour() {
    if [ -n "$ardour_pid" ] && kill "$ardour_pid" 2>/dev/null; then
        for _ in $(seq 1 40); do kill -0 "$ardour_pid" 2>/dev/null || break; sleep 0.25; done
        kill -9 "$ardour_pid" 2>/dev/null
        wait "$ardour_pid" 2>/dev/null
    fi
    ardour_pid=""
}

finish_ardour_test() {
    local pid
    for pid in "${extra_pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    stop_ardour
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
}
trap finish_ardour_test EXIT

fail() { echo "FAILED: $*"; import -window root "$outdir/ardour-failed.png"; tail -20 "$work/ardour.log"; exit 1; }
shot() { import -window root "$outdir/ardour-$1.png"; }
expect() {
    if "${@:2}"; then echo "  ok   $1"; else echo "  FAIL $1"; status=1; fi
}
# poll SECONDS COMMAND...: until the command succeeds.
poll() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.25
    done
}
# geometry WINDOW: sets gx, gy, gw, gh; fails on no window (xwininfo with
# an empty id would wait for a click that never comes).
geometry() {
    [ -n "$1" ] || return 1
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    eval "$(echo "$info" | awk '/Absolute upper-left X/ { print "gx=" $NF } /Absolute upper-left Y/ { print "gy=" $NF }
                                     /Width:/ { print "gw=" $NF } /Height:/ { print "gh=" $NF }')"
}
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }
ardour_alive() { kill -0 "$ardour_pid" 2>/dev/null; }

start_openbox() {
    openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    poll 10 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' || fail "openbox did not start"
}

# start_ardour SESSION NAME: Ardour with the session open on the test's JACK
# server; sets ardour_pid, ardour_window and the OSC port. Ardour 7.3 itself
# now and then crashes while it starts (seen here: a segfault in its audio
# engine thread before the session's window showed); it is started once more
# then, and the test says so.
start_ardour() {
    launch_ardour "$@" && return 0
    wait "$ardour_pid" 2>/dev/null
    echo "  note: Ardour ended while starting (exit status $?); starting it again. Its log:"
    tail -5 "$work/ardour.log" | sed 's/^/    /'
    ardour_backtrace
    launch_ardour "$@" || fail "Ardour ended while starting, twice"
}

# ardour_backtrace: the crashed thread's stack from the core Ardour left, to
# tell whose code it was in (where gdb is installed); the core goes.
ardour_backtrace() {
    local core
    core=$(ls "$work"/cores/core* 2>/dev/null | head -1)
    [ -n "$core" ] || return 0
    if command -v gdb >/dev/null; then
        echo "    the crashed thread:"
        gdb -batch -ex bt /usr/lib/ardour7/ardour-7.3.0~ds0 "$core" 2>/dev/null | grep '^#' | uniq | head -25 | sed 's/^/      /'
    fi
    rm -f "$work"/cores/core*
}

# launch_ardour SESSION NAME: start_ardour's one attempt; fails when Ardour
# has ended before its session's window shows.
launch_ardour() {
    local name="$2"
    xdotool mousemove 1919 1079
    # A crash leaves its core where Ardour runs.
    mkdir -p "$work/cores"
    (cd "$work/cores" && ulimit -c unlimited && exec ardour "$1") >"$work/ardour.log" 2>&1 &
    ardour_pid=$!

    # The Audio/MIDI Setup dialog offers ALSA first: JACK is the next entry
    # of its first menu (at the dialog's left, 49 pixels down); then its
    # button at the bottom right connects to the running server.
    await_ardour 90 "no Audio/MIDI Setup dialog" has_window "Audio/MIDI Setup" || return 1
    local setup
    setup=$(window_named "Audio/MIDI Setup")
    sleep 1
    await_ardour 0 "the Audio/MIDI Setup dialog went away" geometry "$setup" || return 1
    local first_width=$gw
    xdotool mousemove $((gx + 287)) $((gy + 49)) click 1
    sleep 1
    xdotool key Down Return
    await_ardour 10 "JACK was not chosen" eval 'geometry "$setup" && [ "$gw" != "$first_width" ]' || return 1
    sleep 0.5
    local cx=$((gx + gw - 70)) cy=$((gy + gh - 30))
    xdotool mousemove $cx $cy click 1

    # The memory-lock warning (and any other notice before the session is
    # up) answers to Return; a click that a busy dialog missed is repeated.
    session_up() { has_window "^$name - Ardour"; }
    dismiss_notices() {
        session_up && return 0
        if has_window "Audio/MIDI Setup"; then
            sleep 2
            has_window "Audio/MIDI Setup" && xdotool mousemove $cx $cy click 1
        else
            xdotool key Return
        fi
        return 1
    }
    await_ardour 120 "the session did not open" dismiss_notices || return 1
    # Ardour maps its main window again while it settles: the window that
    # answered may not be visible a moment later.
    poll 20 eval 'ardour_window=$(window_named "^$name - Ardour"); [ -n "$ardour_window" ]' \
        || fail "the session's window went away"

    osc_port=""
    await_ardour 30 "no OSC surface" eval 'osc_port=$(python3 "$here/ardour_osc.py" --port-of "$ardour_pid")' \
        || return 1
    await_ardour 20 "Ardour's OSC surface does not answer" stopped || return 1
}

# await_ardour SECONDS MESSAGE COMMAND...: launch_ardour's step, polled as
# poll does; it ends this attempt (status 1) when Ardour has ended meanwhile,
# and fails the test with MESSAGE when the time is up.
await_ardour() {
    local end=$((SECONDS + $1)) message=$2
    shift 2
    until "$@"; do
        ardour_alive || return 1
        [ $SECONDS -ge $end ] && fail "$message"
        sleep 0.25
    done
}

# The system's own Python: a version manager's shim in PATH can take most of
# a second to start, and the cycle tests ask Ardour many questions.
osc_python=/usr/bin/python3
[ -x "$osc_python" ] || osc_python=python3
osc() { "$osc_python" "$here/ardour_osc.py" "$osc_port" "$@"; }
# osc_send ADDRESS [INT...]: a command, which Ardour does not answer.
osc_send() { "$osc_python" "$here/ardour_osc.py" --send "$osc_port" "$@"; }
speed() { osc /transport_speed; }
rolling() {
    local now
    now=$(speed) && [ -n "$now" ] && [ "$now" != "0.0" ]
}
stopped() { [ "$(speed)" = "0.0" ]; }

# The editor's own X window is the deepest one in the plug-in window, once
# the editor is there; sets editor_window and ex, ey, ew, eh.
editor_shown() {
    editor_window=$(xwininfo -tree -id "$plugin_window" 2>/dev/null \
        | awk '/^ +0x/ { depth = match($0, /[^ ]/); if (depth > best) { best = depth; id = $1 } } END { print id }')
    [ -n "$editor_window" ] && geometry "$editor_window" && [ "$gw" -ge 400 ] && [ "$gh" -ge 300 ] || return 1
    ex=$gx; ey=$gy; ew=$gw; eh=$gh
}

plugin_window_named() { window_named "Orvanta \(by Vexlune\)"; }

# click_into_editor: a click on the header's empty middle. What it changes
# shows only in what the editor does with the next key (GTK keeps the X focus
# on the plug-in's top-level window, and X hands the keys to the window under
# the pointer): a lost click cannot be told from a late one without a key
# that would then reach Ardour, so it is not repeated.
click_into_editor() {
    xdotool mousemove $((ex + ew / 3)) $((ey + 20))
    sleep 0.2
    xdotool click 1
    sleep 0.3
}

# open_plugin_window: the mixer (Alt+M), and a double-click on the plug-in
# in the track's strip, until the plug-in's window shows the editor; sets
# plugin_window and what editor_shown sets.
open_plugin_window() {
    # Ardour maps its main window again while it settles, and the window
    # manager need not hand it the keyboard again: Alt+M would reach nothing.
    xdotool windowactivate --sync "$ardour_window" 2>/dev/null
    poll 5 eval '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$ardour_window" ]'
    xdotool key alt+m
    sleep 2
    plugin_window=""
    reopen_plugin_window
}

# reopen_plugin_window: the double-click alone, with the mixer showing.
# Ardour hides the plug-in's window on close and shows the same one again.
reopen_plugin_window() {
    geometry "$ardour_window" || fail "no Ardour window"
    local attempt shown=""
    for attempt in 1 2 3; do
        xdotool mousemove $((gx + 330)) $((gy + 215))
        sleep 0.3
        xdotool click --repeat 2 --delay 80 1
        if [ -n "${plugin_window:-}" ]; then
            poll 10 viewable "$plugin_window" && shown=1 && break
        else
            poll 10 has_window "Orvanta \(by Vexlune\)" && shown=1 && break
        fi
    done
    [ -n "$shown" ] || fail "the plug-in's editor did not open"
    [ -n "${plugin_window:-}" ] || plugin_window=$(plugin_window_named)
    poll 20 editor_shown || fail "no editor in the plug-in's window"
    # Until it has painted, a click may land before the editor takes it.
    sleep 0.5
}

# viewable WINDOW: it is mapped, and so are its ancestors.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; }

# close_plugin_window: the close button at the right end of openbox's title
# bar, 11 pixels above the window, until the window is gone.
close_plugin_window() {
    geometry "$plugin_window" || fail "no plug-in window"
    xdotool mousemove $((gx + gw - 10)) $((gy - 11)) click 1
    poll 10 eval '! viewable "$plugin_window"'
}
