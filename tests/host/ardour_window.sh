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

# The process Ardour runs in, and the one the shell started for it (Ardour
# itself, or gdb running Ardour).
ardour_runner=""

# stop_ardour: Ardour ended (another may start after it).
stop_ardour() {
    if [ -n "$ardour_pid" ] && kill "$ardour_pid" 2>/dev/null; then
        for _ in $(seq 1 40); do kill -0 "$ardour_pid" 2>/dev/null || break; sleep 0.25; done
        kill -9 "$ardour_pid" 2>/dev/null
        wait "$ardour_pid" 2>/dev/null
    fi
    # gdb ends once Ardour has.
    if [ -n "$ardour_runner" ]; then
        for _ in $(seq 1 40); do kill -0 "$ardour_runner" 2>/dev/null || break; sleep 0.25; done
        kill -9 "$ardour_runner" 2>/dev/null
        wait "$ardour_runner" 2>/dev/null
    fi
    ardour_pid=""
    ardour_runner=""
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

fail() {
    echo "FAILED: $*"
    import -window root "$outdir/ardour-failed.png"
    tail -20 "$work/ardour.log"
    if [ -n "$ardour_pid" ] && ardour_alive && ! ardour_on_jack; then
        echo "Ardour is no longer on the test's JACK server:"
        jack_state
    fi
    # A step that failed because Ardour had ended: whose crash it was.
    if [ -n "$ardour_pid" ] && ! ardour_alive; then
        ardour_backtrace
    fi
    exit 1
}
shot() { import -window root "$outdir/ardour-$1.png"; }
# changed A B [COMPARE OPTIONS]: prints how many pixels of the crops A and B
# (in $work) differ; fails when either is missing or could not be compared, so
# that a row never passes on a comparison that did not happen.
changed() {
    local out
    out=$(compare -metric AE "${@:3}" "$work/$1.png" "$work/$2.png" null: 2>&1)
    [ $? -le 1 ] && [[ "$out" =~ ^[0-9]+$ ]] && echo "$out"
}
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

# Ardour's engine is a client of the test's JACK server. JACK shuts a client
# out (Ardour logs "JACK HALTED") when the server ends, or when the client
# holds up a cycle past the server's timeout; Ardour then lives on without
# an engine, refuses to open a plug-in's window ("an error communicating
# with the audio hardware"), and every step after it fails for a reason that
# is neither the plug-in's nor the test's.
ardour_on_jack() { jack_lsp 2>/dev/null | grep -q '^ardour:'; }
# ardour_stays_on_jack: its ports come, and are still there a moment later.
ardour_stays_on_jack() { poll 10 ardour_on_jack && sleep 2 && ardour_on_jack; }
# jack_state: whether the server still runs, and the end of its log.
jack_state() {
    if jack_lsp >/dev/null 2>&1; then echo "    the JACK server runs"; else echo "    the JACK server has ended"; fi
    tail -5 "$work/jackd.log" 2>/dev/null | sed 's/^/    jackd: /'
}
# restart_jack_if_gone: a new server of the same name and period where the
# test's has ended, ended with the test.
restart_jack_if_gone() {
    jack_lsp >/dev/null 2>&1 && return 0
    jackd -t 5000 -d dummy -r 48000 -p "$(cat "$work/jack-period" 2>/dev/null || echo 512)" >>"$work/jackd.log" 2>&1 &
    extra_pids+=($!)
    jack_wait -w -t 20 >/dev/null 2>&1
}

start_openbox() {
    openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    poll 10 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' || fail "openbox did not start"
}

# start_ardour SESSION NAME: Ardour with the session open on the test's JACK
# server; sets ardour_pid, ardour_window and the OSC port. Ardour 7.3 itself
# now and then crashes while it starts (seen here: a segfault in its audio
# engine thread before the session's window showed). By then the plug-in is
# loaded and processing, so Ardour is started once more only when the crashed
# thread's stack holds no frame of the plug-in's; a crash in the plug-in's
# code, or one whose stack cannot be read, fails the test.
start_ardour() {
    if launch_ardour "$@"; then
        ardour_stays_on_jack && return 0
        echo "  note: Ardour lost the test's JACK server while starting; starting both again."
        jack_state
        stop_ardour
        restart_jack_if_gone || fail "the JACK server did not start again"
        launch_ardour "$@" || fail "Ardour ended while starting again"
        ardour_stays_on_jack && return 0
        jack_state
        fail "Ardour lost the test's JACK server while starting, twice"
    fi
    echo "  note: Ardour ended while starting. Its log:"
    tail -5 "$work/ardour.log" | sed 's/^/    /'
    read_ardour_end
    case "$ardour_end" in
        ours) fail "Ardour crashed while starting, in the plug-in's code (the stack above)" ;;
        unknown) fail "Ardour crashed while starting, and whose code it was cannot be told: $ardour_end_why" ;;
        theirs) echo "  note: $ardour_end_why; starting Ardour again" ;;
        exit) echo "  note: $ardour_end_why, not by a crash; starting Ardour again" ;;
    esac
    launch_ardour "$@" && return 0
    read_ardour_end
    fail "Ardour ended while starting, twice (the second time: $ardour_end_why)"
}

# How a crash of Ardour is read: the crashed thread's stack, by gdb. Where
# the kernel's core pattern names a plain file, the core lands in the folder
# Ardour runs in, and gdb reads it afterwards, leaving Ardour's timing alone.
# Where the pattern hands cores to a program (apport, systemd-coredump) or
# puts them elsewhere, or no core may be written, gdb runs Ardour and stops it
# at the fatal signal.
ardour_binary=$(sed -n 's/^exec \$DEBUGGER \([^ ]*\) .*/\1/p' "$(command -v ardour)" 2>/dev/null)
[ -n "$ardour_binary" ] || ardour_binary=$(ls /usr/lib/ardour7/ardour-[0-9]* 2>/dev/null | head -1)
cores_land_here() {
    local pattern
    pattern=$(cat /proc/sys/kernel/core_pattern 2>/dev/null) || return 1
    case "$pattern" in "" | "|"* | /*) return 1 ;; esac
    [ "$(ulimit -Hc)" = unlimited ]
}
ardour_under_gdb=0
command -v gdb >/dev/null && ! cores_land_here && ardour_under_gdb=1
ardour_stack="$work/ardour-crashed-thread.txt"
gdb_quietly=(gdb -q -batch -nx -iex "set debuginfod enabled off" -ex "source $here/crashed_thread.py")

# ardour_under_runner: sets ardour_pid to the Ardour gdb runs, once it runs
# (Ardour's launcher runs other programs before it hands over to gdb).
ardour_under_runner() {
    local task key value binary
    binary=$(readlink -f "$ardour_binary")
    for task in /proc/[0-9]*; do
        value=""
        while read -r key value; do [ "$key" = PPid: ] && break; done 2>/dev/null <"$task/status"
        [ "$key" = PPid: ] && [ "$value" = "$ardour_runner" ] || continue
        [ "$(readlink -f "$task/exe")" = "$binary" ] && ardour_pid=${task#/proc/} && return 0
    done
    return 1
}

# read_ardour_end: once Ardour has ended, how; sets ardour_end to "exit" (no
# crash: it exited, or a signal that writes no core ended it), "ours" (the
# crashed thread's stack holds a frame of the plug-in's: its module, the
# bundle Ardour loaded, or our namespace), "theirs" (it holds none), or
# "unknown" (a crash whose stack cannot be read), and ardour_end_why. The
# stack is printed.
read_ardour_end() {
    local status=0 core
    if [ -n "$ardour_runner" ]; then
        wait "$ardour_runner" 2>/dev/null
        status=$?
    fi
    ardour_pid=""
    ardour_runner=""
    if [ $ardour_under_gdb = 0 ]; then
        core=$(ls "$work"/cores/* 2>/dev/null | head -1)
        if [ -n "$core" ] && command -v gdb >/dev/null; then
            "${gdb_quietly[@]}" -ex "python crashed_thread('$ardour_stack')" "$ardour_binary" "$core" >/dev/null 2>&1
        fi
        rm -f "$work"/cores/*
    fi
    if [ -s "$ardour_stack" ]; then
        echo "    the crashed thread:"
        sed 's/^/      /' "$ardour_stack"
        if grep -q -e 'Orvanta\.so' -e '/Orvanta\.vst3/' -e 'orvanta::' "$ardour_stack"; then
            ardour_end=ours ardour_end_why="the crashed thread's stack holds a frame of the plug-in's"
        elif ! grep '^#' "$ardour_stack" | grep -qv ' in ??$'; then
            ardour_end=unknown ardour_end_why="no frame of the crashed thread's stack lies in known code"
        else
            ardour_end=theirs ardour_end_why="the crashed thread's stack holds no frame of the plug-in's"
        fi
        rm -f "$ardour_stack"
        return 0
    fi
    if [ $ardour_under_gdb = 1 ]; then
        if grep -q "received signal SIG" "$work/ardour.log"; then
            ardour_end=unknown ardour_end_why="gdb stopped it at a signal but wrote no stack"
        else
            ardour_end=exit ardour_end_why="it ended ($(grep -o '\[Inferior 1 .*\]' "$work/ardour.log" | tail -1))"
        fi
        return 0
    fi
    case $status in
        131 | 132 | 133 | 134 | 135 | 136 | 139 | 152 | 153 | 159)
            ardour_end=unknown
            if command -v gdb >/dev/null; then
                ardour_end_why="signal $((status - 128)) ended it and left no core"
            else
                ardour_end_why="signal $((status - 128)) ended it, and gdb (package gdb) is not installed to read its core"
            fi ;;
        *) ardour_end=exit ardour_end_why="it ended with exit status $status" ;;
    esac
}

# ardour_backtrace: once Ardour has ended, whose code a crash was in (the
# crashed thread's stack, printed).
ardour_backtrace() {
    read_ardour_end
    echo "    $ardour_end_why"
}

# run_ardour ARGUMENT...: Ardour started, its output in ardour.log; sets
# ardour_pid and ardour_runner.
run_ardour() {
    mkdir -p "$work/cores"
    rm -f "$work"/cores/* "$ardour_stack"
    if [ $ardour_under_gdb = 1 ]; then
        # Ardour's own launcher runs it under the gdb it finds first, with
        # the environment it sets: that gdb stops it at a fatal signal and
        # writes the crashed thread's stack.
        mkdir -p "$work/gdb-run"
        {
            echo '#!/bin/bash'
            printf 'exec %q' "$(command -v gdb)"
            printf ' %q' "${gdb_quietly[@]:1}" -ex "set pagination off" -ex "set startup-with-shell off" -ex "set print thread-events off" \
                -ex "set auto-solib-add off" \
                -ex "handle all nostop noprint pass" -ex "handle SIGSEGV SIGBUS SIGILL SIGFPE SIGABRT SIGSYS stop" \
                -ex run -ex "python crashed_thread('$ardour_stack')" --args
            echo ' "$@"'
        } >"$work/gdb-run/gdb"
        chmod +x "$work/gdb-run/gdb"
        (cd "$work/cores" && PATH="$work/gdb-run:$PATH" exec ardour --gdb "$@") >"$work/ardour.log" 2>&1 &
        ardour_runner=$!
        ardour_pid=""
        poll 20 ardour_under_runner || fail "gdb did not start Ardour"
    else
        # A crash leaves its core where Ardour runs.
        (cd "$work/cores" && { ulimit -c unlimited 2>/dev/null; exec ardour "$@"; }) >"$work/ardour.log" 2>&1 &
        ardour_pid=$!
        ardour_runner=$ardour_pid
    fi
}

# launch_ardour SESSION NAME: start_ardour's one attempt; fails when Ardour
# has ended before its session's window shows.
launch_ardour() {
    local name="$2"
    xdotool mousemove 1919 1079
    run_ardour "$1"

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
# file_written FILE: waits up to a minute for a file the plug-in writes. JUCE
# syncs it to the disk before the write returns, and a loaded machine's disk
# has taken more than ten seconds for that.
file_written() { poll 60 test -f "$1"; }
stopped() { [ "$(speed)" = "0.0" ]; }
# rolling_settled: the transport rolls, and Ardour is done starting it. It
# reports the speed asked for before the start has finished, and takes a
# transport key pressed in between as nothing (seen here in one of 45 starts:
# space pressed at once left the transport rolling). A user sees the transport
# roll and presses again a moment later.
rolling_settled() {
    poll 10 rolling || return 1
    sleep 1.5
    rolling
}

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

# viewable WINDOW: it is mapped, and so are its ancestors. No window is not
# (xwininfo with an empty id would wait for a click that never comes).
viewable() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; }

# close_plugin_window: the close button at the right end of openbox's title
# bar, 11 pixels above the window, until the window is gone.
close_plugin_window() {
    geometry "$plugin_window" || fail "no plug-in window"
    xdotool mousemove $((gx + gw - 10)) $((gy - 11)) click 1
    poll 10 eval '! viewable "$plugin_window"'
}

# open_strip_plugin N: the plug-in of the Nth mixer strip (A's is 0) opened
# by a double-click; sets new_window to the plug-in window that was not
# there. The strips stand side by side, 110 pixels apart, A's where
# open_plugin_window clicks; removing a plug-in leaves its strip in place.
strip_width=110
open_strip_plugin() {
    geometry "$ardour_window" || fail "no Ardour window"
    local before after attempt
    before=$(xdotool search --onlyvisible --name "Orvanta \(by Vexlune\)" 2>/dev/null | sort)
    new_window=""
    for attempt in 1 2 3; do
        xdotool mousemove $((gx + 330 + $1 * strip_width)) $((gy + 215))
        sleep 0.3
        xdotool click --repeat 2 --delay 80 1
        for _ in $(seq 1 40); do
            after=$(xdotool search --onlyvisible --name "Orvanta \(by Vexlune\)" 2>/dev/null | sort)
            new_window=$(comm -13 <(echo "$before") <(echo "$after") | head -1)
            [ -n "$new_window" ] && break 2
            sleep 0.25
        done
    done
    [ -n "$new_window" ]
}

# remove_strip_plugin N: the Nth strip's plug-in selected with a click and
# deleted with Delete; true once the saved session holds one instance fewer.
remove_strip_plugin() {
    geometry "$ardour_window" || return 1
    local count_before
    xdotool windowactivate --sync "$ardour_window" 2>/dev/null
    xdotool key ctrl+s
    sleep 1
    count_before=$(grep -c 'name="Orvanta"' "$session")
    xdotool mousemove $((gx + 330 + $1 * strip_width)) $((gy + 215))
    sleep 0.3
    xdotool click 1
    sleep 0.5
    xdotool key Delete
    sleep 1
    xdotool key ctrl+s
    removed() { [ "$(grep -c 'name="Orvanta"' "$session")" -lt "$count_before" ]; }
    poll 10 removed
}
