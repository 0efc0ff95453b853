#!/usr/bin/env bash
# Removing one instance of the plug-in leaves the others working: Ardour 7
# under openbox on a JACK server of the test's own (dummy driver), the plug-in
# on three tracks A, B and C, A monitoring its input. With A's window open:
#  1. B's window is opened and closed again, then B is removed (selected in
#     its mixer strip, Delete);
#  2. C's window is opened and C removed while its window is still open.
# After each removal A's editor must still draw and take keys: a sine wired
# into A's input changes what the editor shows (and taking it away changes it
# back), and after a click into the editor V switches its view while Ardour's
# transport stays stopped. The same once A's window has been closed and
# opened again (Ardour hides and shows the same view: the plug-in is not told).
# Screenshots of each step go to the output folder.
#
#   ardour_two_instances_test.sh BUNDLE OUTDIR
set -u
bundle="$1"
outdir="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/ardour-two-*.png

source "$here/ardour_session.sh"
command -v jack_simple_client >/dev/null || { echo "jack_simple_client is missing (package jackd2)"; exit 1; }
begin_ardour_test ardour-two "$bundle"
# The plug-in hears what a track's input brings only when Ardour monitors in
# software.
set_ardour_option monitoring-model SoftwareMonitoring
make_three_instance_session two
# This also turns on Ardour's OSC surface, which tells the transport.
set_ardour_loop "$session" 48000 96000

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
session="$1"; outdir="$2"; work="$3"; here="$4"
source "$here/ardour_window.sh"
# Ardour's log (the plug-in's own lines among it) stays beside the screenshots.
trap 'cp "$work/ardour.log" "$outdir/ardour-two.log" 2>/dev/null; finish_ardour_test' EXIT

start_openbox
start_ardour "$session" two

# A monitors its input (Ardour's strip 1), with the transport stopped too.
osc_send /strip/monitor_input 1 1

# The sine, wired into A's input and taken away again by the checks.
jack_simple_client >"$work/sine.log" 2>&1 &
extra_pids+=($!)
poll 10 eval 'jack_lsp 2>/dev/null | grep -q "^jack_simple_client:output2$"' || fail "the sine's JACK client did not start"
jack_lsp 2>/dev/null | grep -q '^ardour:A/audio_in 2$' || { jack_lsp >"$work/ports.txt"; fail "track A has no JACK inputs"; }
wire_sine() { jack_connect jack_simple_client:output1 "ardour:A/audio_in 1" && jack_connect jack_simple_client:output2 "ardour:A/audio_in 2"; }
unwire_sine() { jack_disconnect jack_simple_client:output1 "ardour:A/audio_in 1" && jack_disconnect jack_simple_client:output2 "ardour:A/audio_in 2"; }

open_plugin_window
a_window=$plugin_window
a_title=$(xdotool getwindowname "$a_window")
echo "A's window \"$a_title\""
# Out of the way of the mixer strips (its right part may lie off the screen).
xdotool windowmove --sync "$a_window" 900 60
sleep 0.5
poll 20 editor_shown || fail "no editor in A's window"
shot two-1-a-open

# editor_of WINDOW: sets ex, ey, ew, eh to the editor in that plug-in window.
editor_of() { plugin_window=$1; poll 20 editor_shown; }
# The editor's middle, where the analyser draws; the footer above the hint bar.
middle() { convert "$outdir/ardour-$1.png" -crop "$((ew - 40))x$((eh / 2))+$((ex + 20))+$((ey + eh / 4))" +repage "$work/middle-$1.png"; }
footer() { convert "$outdir/ardour-$1.png" -crop "${ew}x52+$ex+$((ey + eh - 24 - 52))" +repage "$work/footer-$1.png"; }

# draws_live STEP: the sine wired in changes A's editor, and taking it away
# changes it again (each within 10 s).
differs_from() {
    shot "$1"
    middle "$1" || return 1
    local n
    n=$(changed "middle-$2" "middle-$1" -fuzz 2%) || return 1
    [ "$n" -gt 500 ]
}
draws_live() {
    editor_of "$a_window" || return 1
    sleep 1
    shot "$1-quiet"
    middle "$1-quiet" || return 1
    wire_sine || return 1
    poll 10 differs_from "$1-sine" "$1-quiet" || { unwire_sine; return 1; }
    unwire_sine || return 1
    poll 10 differs_from "$1-unwired" "$1-sine"
}

# takes_keys STEP: after a click into A's editor, V switches its view and
# Ardour's transport stays where it was.
takes_keys() {
    editor_of "$a_window" || return 1
    click_into_editor
    sleep 1
    shot "$1-clicked"
    footer "$1-clicked" || return 1
    xdotool key v
    switched() {
        shot "$1-v"
        footer "$1-v" || return 1
        local n
        n=$(changed "footer-$1-clicked" "footer-$1-v" -fuzz 2%) && [ "$n" -gt 0 ]
    }
    poll 10 switched "$1" && stopped
}

expect "before any removal, A's editor draws a live signal" draws_live two-2-before

# 1. B's window opened and closed, then B removed.
expect "B's window opens" open_strip_plugin 1
b_window=$new_window
shot two-3-b-open
close_plugin_window_of() { plugin_window=$1; close_plugin_window; }
expect "B's window closes" close_plugin_window_of "$b_window"
expect "B is removed" remove_strip_plugin 1
shot two-4-b-removed
expect "after B's removal, A's editor draws a live signal" draws_live two-5-after-b
expect "after B's removal, a click and V switch A's view" takes_keys two-6-keys-after-b

# 2. C's window open while C is removed.
expect "C's window opens" open_strip_plugin 2
# Below A's window, clear of the mixer strips.
xdotool windowmove --sync "$new_window" 0 740
sleep 0.5
shot two-7-c-open
expect "C is removed with its window open" remove_strip_plugin 2
shot two-8-c-removed
expect "after C's removal, A's editor draws a live signal" draws_live two-9-after-c
expect "after C's removal, a click and V switch A's view" takes_keys two-10-keys-after-c

# 3. A's window closed and opened again.
close_plugin_window_of "$a_window"
xdotool windowactivate --sync "$ardour_window" 2>/dev/null
plugin_window=$a_window
reopen_plugin_window
shot two-11-a-reopened
expect "A's window reopened, its editor draws a live signal" draws_live two-12-reopened
expect "A's window reopened, a click and V switch its view" takes_keys two-13-keys-reopened
expect "Ardour is still running" ardour_alive
exit $status
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$session" "$outdir" "$work" "$here"
