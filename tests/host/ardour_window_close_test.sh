#!/usr/bin/env bash
# Ardour lives through the plug-in's window closing, as a DAW user closes it:
# Ardour 7 under openbox on a JACK server of the test's own (dummy driver),
# the plug-in on a stereo track. Three variants of 25 cycles each: open the
# plug-in's window from the mixer, then
#   key    click into the editor's header and press space,
#   osc    click into the editor's header, and the transport toggled over
#          Ardour's OSC surface,
#   hover  the pointer over the editor and space typed without a click,
# then close the window with its title-bar button. Every cycle must open the
# window (the editor shown in it) and close it (the window unmapped): a cycle
# that closed nothing tested nothing, and where the plug-in's errors are not
# counted (a release build) a run of them would pass. Closing races with the
# plug-in's own X connection (a focus-out asks about the closing window's
# frame, which is already gone): an X error there must never reach Ardour's
# handler, which would end Ardour. After each variant Ardour runs, its log
# holds no "X Window System error", and the errors the plug-in took are
# counted (its debug build logs each); at the end a space after a click into
# the editor still starts and stops the transport.
#
#   ardour_window_close_test.sh BUNDLE OUTDIR debug|release [CYCLES]
set -u
bundle="$1"
outdir="$2"
build="$3"
cycles="${4:-25}"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/ardour-close-*.png

source "$here/ardour_session.sh"
begin_ardour_test ardour-close "$bundle"
make_ardour_session close
set_ardour_loop "$session" 48000 96000

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
session="$1"; outdir="$2"; work="$3"; here="$4"; build="$5"; cycles="$6"
source "$here/ardour_window.sh"

start_openbox
start_ardour "$session" close
open_plugin_window
# The window the first cycle finds open is the one just opened.
just_opened=1

taken_lines() { grep -c "Orvanta: took an X error" "$work/ardour.log"; }
# Only a debug build of the plug-in logs the errors it takes.
logs_errors=0
[ "$build" = debug ] && logs_errors=1
total_taken=0

# toggle_transport HOW: space typed, or the OSC command; the transport must
# then stand where the toggle puts it (each question to the OSC surface takes
# a while, so the state is kept here rather than asked before).
is_rolling=0
toggle_transport() {
    case "$1" in
        osc) osc_send /toggle_roll ;;
        *) xdotool key space ;;
    esac
    if [ $is_rolling = 1 ]; then
        poll 5 stopped && is_rolling=0
    else
        poll 5 rolling && is_rolling=1
    fi
}

# run_variant NAME: the cycles of one variant; fails as soon as Ardour has
# quit, and when a cycle did not both open and close the window.
run_variant() {
    local name="$1" cycle before toggled=0 opened complete=0
    before=$(taken_lines)
    for cycle in $(seq 1 "$cycles"); do
        # A window still open from the cycle before was not opened by this
        # one (reopen_plugin_window fails the test when nothing opens).
        opened=$just_opened
        viewable "$plugin_window" || { reopen_plugin_window && opened=1; }
        just_opened=0
        case "$name" in
            key) click_into_editor; toggle_transport key && toggled=$((toggled + 1)) ;;
            osc) click_into_editor; toggle_transport osc && toggled=$((toggled + 1)) ;;
            hover)
                xdotool mousemove $((ex + ew / 2)) $((ey + eh / 2))
                sleep 0.3
                toggle_transport key && toggled=$((toggled + 1)) ;;
        esac
        if ! close_plugin_window; then
            echo "    cycle $cycle: the plug-in's window did not close"
        elif [ $opened = 1 ]; then
            complete=$((complete + 1))
        else
            echo "    cycle $cycle: the plug-in's window was still open from the cycle before"
        fi
        sleep 0.3
        if ! ardour_alive; then
            shot "close-$name-died"
            echo "  FAIL $name: Ardour quit in cycle $cycle of $cycles"
            grep -B2 -A6 "X Window System error" "$work/ardour.log" | head -20
            ardour_backtrace
            exit 1
        fi
    done
    local taken=$(($(taken_lines) - before))
    total_taken=$((total_taken + taken))
    if [ $complete = "$cycles" ]; then
        echo "  ok   $name: Ardour lives through $cycles cycles, each opening and closing the window (the transport toggled in $toggled)"
    else
        echo "  FAIL $name: the plug-in's window opened and closed in $complete of $cycles cycles"
        status=1
    fi
    if [ $logs_errors = 1 ]; then
        echo "       the plug-in took $taken X errors on its own connection:"
        grep "Orvanta: took an X error" "$work/ardour.log" | tail -n "$taken" | sort | uniq -c | sed 's/^/         /'
    fi
    if grep -q "X Window System error" "$work/ardour.log"; then
        echo "  FAIL $name: Ardour's log reports an X Window System error"
        status=1
    fi
}

run_variant key
run_variant osc
run_variant hover
# The race fires a few times in 75 cycles, and now and then in none: up to
# as many cycles again, until it has fired.
more=0
while [ $logs_errors = 1 ] && [ $total_taken -eq 0 ] && [ $more -lt 3 ]; do
    echo "    the race has not fired yet: $cycles cycles more"
    run_variant hover
    more=$((more + 1))
done
shot close-1-after

# Ardour still takes the keys the editor leaves.
[ -n "$(plugin_window_named)" ] || reopen_plugin_window
stopped || { osc_send /transport_stop; poll 10 stopped; }
click_into_editor
xdotool key space
expect "a final space starts the transport" rolling_settled
xdotool key space
expect "and the next stops it" poll 10 stopped
shot close-2-final
expect "Ardour is still running" ardour_alive

if [ $logs_errors = 1 ]; then
    # The race fires a few times in 25 cycles: cycles in which it never
    # fired show nothing.
    if [ $total_taken -gt 0 ]; then
        echo "  ok   the race fired: the plug-in took $total_taken X errors in all"
    else
        echo "  FAIL the race never fired: the plug-in took no X error in $(((3 + more) * cycles)) cycles"
        status=1
    fi
else
    echo "  (a release build of the plug-in does not log the X errors it takes)"
fi
exit $status
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$session" "$outdir" "$work" "$here" "$build" "$cycles"
