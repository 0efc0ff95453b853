#!/usr/bin/env bash
# The keyboard and the editors' dialogs with several instances, as a DAW user
# works with them: Ardour 7 under openbox on a JACK server of the test's own
# (dummy driver), the plug-in on three tracks A, B and C, the three editor
# windows open side by side below Ardour's mixer, V bound to Ardour's Roll.
#  1. A preset picked with the mouse in A's menu, when the click on A's
#     preset pill was the first click into A (after a click on an empty part
#     of Ardour's mixer, and after a click into B's plot), five times each: V
#     then switches A's view only, and Ardour's transport stays stopped.
#     The same after A's Save Preset dialog, opened from its menu after a
#     click on Ardour's mixer, closed by Escape (three times).
#  2. After a pick in A's menu and a pause, one quick click into B (its header
#     and its plot in turn, six times): V switches B's view only, and the
#     transport stays stopped.
#  3. A's Save Preset dialog open when A's window is closed with its title-bar
#     button, and when A is removed (its strip's plug-in selected, Delete):
#     no dialog is left, nothing is saved, one click into B and V switch B's
#     view; A's window opened again takes V after a click. The same for the
#     delete confirmation with A's window closed (no confirmation is left,
#     the preset stays) and for the reference file chooser.
#  4. A's Save Preset dialog open with a name typed: B's menu opens and B's
#     own Save Preset dialog opens beside A's, each belonging to its editor's
#     window; closing A's window takes A's dialog only; B's dialog saves B's
#     name and nothing of A's; a click into B and V switch B's view only.
#  5. A's Save Preset dialog open when A's window is minimised and restored,
#     and when a click on A's title bar brings A in front of Ardour: the
#     dialog is stacked above A's window, has the keyboard, keeps the name
#     typed before (what is typed then goes in after it), and saves.
#  6. With A's Save Preset dialog open and a name typed, a preset picked
#     with the mouse in B's menu (and with A's and B's open, in C's): V
#     switches only the picking editor's view, and each dialog later saves
#     the name typed into it. With A's and B's open, A's finished by Return
#     and by its Save button: V switches A's view only, and B's dialog
#     saves B's name.
#  7. Whichever way a dialog ends or an editor's window closes, the keyboard,
#     watched every 10 ms for a second from then on, never goes to another
#     editor's dialog: with A's and B's Save Preset dialogs open, A's closed
#     by its Cancel button (six times), then V switches A's view only and
#     B's dialog saves B's name; with A's, B's and C's open, each finished in
#     turn (Cancel, Cancel, Escape), V after each switching that editor's
#     view only; A's window closed by its close button with A's and B's
#     dialogs open, after typing into A's and after a click on A's title
#     bar: V and the keys typed next reach neither B's dialog nor its name,
#     which B's dialog then saves.
#  8. ("routing", run only when named) Where each key goes: a key typed
#     into A after a click on its header, with B's dialog open; keys after
#     A's dialog is cancelled beside B's; keys typed at once after Return in
#     A's dialog with the pointer resting on B's (ten rounds); Alt+Tab to
#     B's dialog, then keys and Alt+F4; A's dialog closed by Alt+F4, A alone
#     and beside B and C; v, q and u typed within 50 ms of each way a dialog
#     ends. V switches A's view only, the keys A has no use for reach the
#     window Ardour put A in, and each dialog saves its own name.
#  The reference file chooser (in 3) opens over its editor.
# Each check fails the test; screenshots of each step go to the output
# folder. Each step waits for what it needs (a pick's menu gone, a dialog
# holding the keyboard), each round starts with no menu or dialog left from
# one that failed (reported and cancelled), and once the test's own time is
# up (well inside CTest's) the rows left fail by name without running, so a
# slow machine fails rows, not the whole test. PARTS (all unless given)
# names the parts to run: "keys" (1 and 2), "together" (4), "minimised" (5),
# "closed" (3 with A's window closed), "removed" (3 with A removed),
# "others" (6), "ends" (7), "routing" (8). FOCUS_HELPER is tests/host/SetXFocus.cpp's
# program, which watches the keyboard.
#
#   ardour_several_editors_test.sh BUNDLE OUTDIR FOCUS_HELPER [PARTS]
set -u
bundle="$1"
outdir="$2"
focus_helper="$3"
parts="${4:-keys together minimised others ends closed removed}"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/ardour-several-*.png

source "$here/ardour_session.sh"
begin_ardour_test ardour-several "$bundle"
make_three_instance_session several
# This also turns on Ardour's OSC surface, which tells the transport.
set_ardour_loop "$session" 48000 96000
bind_v_to_ardour_roll

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
session="$1"; outdir="$2"; work="$3"; here="$4"; parts="$5"; focus_helper="$6"
source "$here/ardour_window.sh"
part() { [[ " $parts " == *" $1 "* ]]; }

# The test's own time: CTest's, less room for Ardour to end and the frame to
# be taken down.
deadline=$((SECONDS + ${ORVANTA_SEVERAL_EDITORS_SECONDS:-1500}))
in_time() { [ $SECONDS -lt $deadline ]; }
expect() {
    if ! in_time; then
        echo "  FAIL $1 (not run: the test's time was up)"
        status=1
    elif "${@:2}"; then
        echo "  ok   $1"
    else
        echo "  FAIL $1"
        status=1
    fi
}
trap 'cp "$work/ardour.log" "$outdir/ardour-several.log" 2>/dev/null; finish_ardour_test' EXIT

start_openbox
start_ardour "$session" several
presets="$HOME/.config/Vexlune/Orvanta/Presets"

# Ardour's window at the screen's top left, the editors side by side below.
xdotool windowmove --sync "$ardour_window" 0 0
sleep 1
open_plugin_window
a_window=$plugin_window
xdotool windowmove --sync "$a_window" 0 740

# open_strip_at N X: the Nth strip's plug-in window opened and moved to X.
open_strip_at() { open_strip_plugin "$1" && xdotool windowmove --sync "$new_window" "$2" 740; }
open_strip_at 1 1110 || fail "B's window did not open"
b_window=$new_window
open_strip_at 2 2220 || fail "C's window did not open"
c_window=$new_window
editors="a b c"
sleep 1
for e in $editors; do
    w=${e}_window
    plugin_window=${!w}
    poll 20 editor_shown || fail "no editor in $e's window"
done
shot several-1-open

# editor_of E: sets ex, ey, ew, eh to editor E's (a, b or c).
editor_of() {
    local w=${1}_window
    plugin_window=${!w}
    editor_shown
}
# footers STEP: a screenshot, and each open editor's footer (52 high above
# the 24-high hint bar) cut from it.
footers() {
    shot "several-$1"
    local e
    for e in $editors; do
        editor_of "$e" || return 1
        convert "$outdir/ardour-several-$1.png" -crop "${ew}x52+$ex+$((ey + eh - 24 - 52))" +repage \
            "$work/footer-$1-$e.png" || return 1
    done
}
# only_view_switched STEP E: after V, E's view differs from STEP's and no
# other editor's does, and Ardour's transport is stopped.
only_view_switched() {
    local e n
    footers "$1-v" || return 1
    for e in $editors; do
        n=$(changed "footer-$1-$e" "footer-$1-v-$e" -fuzz 2%) || return 1
        if [ "$e" = "$2" ]; then [ "$n" -gt 0 ] || return 1; else [ "$n" = 0 ] || return 1; fi
    done
    stopped
}
# v_switches_only STEP E: V pressed, then the above within 10 s. A V that
# reached Ardour rolls its transport, which is stopped again for the next
# step.
v_switches_only() {
    xdotool key v
    local ok=0
    poll 10 only_view_switched "$1" "$2" || ok=1
    sleep 0.3
    if ! stopped; then
        echo "    V reached Ardour (its transport rolls)"
        osc_send /transport_stop
        poll 10 stopped
        ok=1
    fi
    return $ok
}

click_at() {
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool click 1
    sleep 0.5
}
click_header() { editor_of "$1" && click_at $((ex + ew / 3)) $((ey + 20)); }
click_plot() { editor_of "$1" && click_at $((ex + ew / 2)) $((ey + eh / 2)); }
# The pointer moved there and clicked at once, as a quick hand does.
quick_click_header() { editor_of "$1" && xdotool mousemove $((ex + ew / 3)) $((ey + 20)) click 1 && sleep 0.5; }
quick_click_plot() { editor_of "$1" && xdotool mousemove $((ex + ew / 2)) $((ey + eh / 2)) click 1 && sleep 0.5; }
# An empty part of Ardour's mixer: right of the strips, left of the master.
click_mixer() {
    geometry "$ardour_window" || return 1
    click_at $((gx + 900)) $((gy + 400))
}

# The header (40 high): the preset pill ends left of a 12-wide divider and
# the three 28-wide icon pills (8 apart) inside the 12-pixel right margin.
# Its menu opens below it: a 2-pixel border, 22-pixel items and 10-pixel
# separators ("Init", separator, the presets and a separator when there are
# any, "Save Preset...", "Delete ...").
open_preset_menu() {
    editor_of "$1" || return 1
    preset_x=$((ex + ew - 12 - 3 * 28 - 2 * 8 - 12 - 12))
    click_at "$preset_x" $((ey + 20))
    sleep 1
}
# JUCE's menus are windows of their own named "menu".
menu_shown() { [ -n "$(xdotool search --onlyvisible --name '^menu$' 2>/dev/null | head -1)" ]; }
menu_gone() { ! menu_shown; }
# pick_item E Y: the menu's item at Y below its top, picked as a hand does;
# true once the menu is gone, as a user waits for it to go. A menu still up
# well after the click did not take the pick (a busy Debug build now and then
# loses one), so it is made again, up to three times: one that took closes
# the menu, so none is made twice.
pick_item() {
    local y=$((ey + 34 + $2)) attempt
    for attempt in 1 2 3; do
        xdotool mousemove "$preset_x" $((y - 4))
        sleep 0.3
        xdotool mousemove "$preset_x" "$y"
        sleep 0.4
        xdotool click 1
        poll 6 menu_gone && { sleep 0.5; return 0; }
        echo "    the menu did not go after pick $attempt"
    done
    return 1
}
init_item=$((2 + 11))
# "Save Preset..." below "Init" (and below the presets once there are any).
save_item=$((2 + 22 + 10 + 11))
pick_init() { open_preset_menu "$1" && pick_item "$1" "$init_item"; }
dialog_named() { xdotool search --onlyvisible --name "^$1$" 2>/dev/null | head -1; }
dialog_shown() { [ -n "$(dialog_named "$1")" ]; }
no_dialog_named() { ! dialog_shown "$1"; }
dialogs_named() { xdotool search --onlyvisible --name "^$1$" 2>/dev/null | wc -l; }
# has_keyboard WINDOW: X has the keyboard in it.
has_keyboard() { [ -n "$1" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
dialog_has_keyboard() { has_keyboard "$(dialog_named "$1")"; }
# transient_for WINDOW: the window it says it belongs to (WM_TRANSIENT_FOR).
transient_for() {
    local owner
    [ -n "$1" ] || return 1
    owner=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -o '0x[0-9a-f]*' | head -1)
    [ -n "$owner" ] && printf '%d\n' "$owner"
}
# dialog_of E NAME: the dialog NAME that belongs to E's window.
dialog_of() {
    local w=${1}_window id
    for id in $(xdotool search --onlyvisible --name "^$2$" 2>/dev/null); do
        [ "$(transient_for "$id")" = "${!w}" ] && echo "$id" && return 0
    done
    return 1
}
# stacked_above UPPER LOWER: the window manager stacks UPPER above LOWER.
stacked_above() {
    local order upper lower
    [ -n "$1" ] && [ -n "$2" ] || return 1
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r w; do printf '%d\n' "$w"; done)
    upper=$(echo "$order" | grep -nx "$1" | cut -d: -f1)
    lower=$(echo "$order" | grep -nx "$2" | cut -d: -f1)
    [ -n "$upper" ] && [ -n "$lower" ] && [ "$upper" -gt "$lower" ]
}
iconic() { [ -n "$1" ] && xprop -id "$1" WM_STATE 2>/dev/null | grep -q "Iconic"; }
# start_clean: a round starts with no menu and no dialog of the editors'
# left from a round that failed; each one left is reported and cancelled.
start_clean() {
    local name id
    if menu_shown; then
        echo "    note: a menu was left open; a click on Ardour's mixer closes it"
        click_mixer
        poll 5 menu_gone
    fi
    for name in "Save Preset" "Delete Preset" "Open File..."; do
        for id in $(xdotool search --onlyvisible --name "^$name$" 2>/dev/null); do
            echo "    note: a \"$name\" dialog was left open; cancelled"
            xdotool windowactivate "$id" 2>/dev/null
            poll 5 has_keyboard "$id"
            xdotool key Escape
        done
        poll 10 no_dialog_named "$name" || echo "    note: a \"$name\" dialog is still open"
    done
}

# 1. A pick in A's menu after the keyboard was elsewhere.
part keys && for round in 1 2 3 4 5; do
    in_time && start_clean
    in_time && click_mixer
    in_time && pick_init a
    in_time && footers "2-$round"
    expect "round $round: after a click on Ardour's mixer and a pick in A's menu, V switches A's view only" \
        v_switches_only "2-$round" a
done
part keys && for round in 1 2 3 4 5; do
    in_time && start_clean
    in_time && click_plot b
    in_time && pick_init a
    in_time && footers "3-$round"
    expect "round $round: after a click into B's plot and a pick in A's menu, V switches A's view only" \
        v_switches_only "3-$round" a
done

# The Save Preset dialog from A's menu after a click on Ardour's mixer, closed
# by Escape.
part keys && for round in 1 2 3; do
    if in_time; then
        start_clean
        click_mixer
        open_preset_menu a && pick_item a "$save_item"
        # Escape is for the dialog once it has the keyboard, as the user
        # sees it take it.
        poll 15 dialog_shown "Save Preset" && poll 10 dialog_has_keyboard "Save Preset" \
            || echo "    the Save Preset dialog did not open with the keyboard"
        xdotool key Escape
        poll 10 no_dialog_named "Save Preset"
        sleep 1
        footers "3s-$round"
    fi
    expect "round $round: after the Save Preset dialog opened from A's menu after a click on Ardour's mixer, V switches A's view only" \
        v_switches_only "3s-$round" a
done

# 2. A pick in A's menu, a pause, one quick click into B.
part keys && for round in 1 2 3 4 5 6; do
    if [ $((round % 2)) = 1 ]; then where=header; else where=plot; fi
    if in_time; then
        start_clean
        click_header a
        pick_init a
        sleep 2.5
        if [ $where = header ]; then quick_click_header b; else quick_click_plot b; fi
        footers "4-$round"
    fi
    expect "round $round: after a pick in A's menu and a click into B's $where, V switches B's view only" \
        v_switches_only "4-$round" b
done

# 3. A's dialogs when A's window closes or A goes.
# open_save_dialog E: the Save Preset dialog of E's menu; a loaded machine may
# show it late, and a second attempt meanwhile would open a second dialog.
open_save_dialog() {
    dialog_shown "Save Preset" && return 0
    click_header "$1"
    open_preset_menu "$1" && pick_item "$1" "$save_item"
    poll 15 dialog_shown "Save Preset"
}
# chooser_over E: the file chooser's middle lies on E's editor.
chooser_over() {
    geometry "$(dialog_named "Open File...")" || return 1
    local cx=$((gx + gw / 2)) cy=$((gy + gh / 2))
    editor_of "$1" || return 1
    [ "$cx" -ge "$ex" ] && [ "$cx" -lt $((ex + ew)) ] && [ "$cy" -ge "$ey" ] && [ "$cy" -lt $((ey + eh)) ]
}
close_window_of() {
    local w=${1}_window
    plugin_window=${!w}
    close_plugin_window
}

# reopen_a: A's window opened again from the mixer (Ardour shows the window
# it hid) and put back in its place.
reopen_a() {
    xdotool windowactivate --sync "$ardour_window" 2>/dev/null
    plugin_window=$a_window
    reopen_plugin_window
    xdotool windowmove --sync "$a_window" 0 740
    sleep 1
    editors="a b c"
}

# 4. Each editor's Save Preset dialog at once.
if part together && in_time; then
    start_clean
    expect "A's Save Preset dialog opens" poll 45 open_save_dialog a
    poll 10 dialog_has_keyboard "Save Preset" && xdotool type "alpha"
    a_dialog=$(dialog_named "Save Preset")
    expect "with A's Save Preset dialog open, B's menu opens" eval 'open_preset_menu b && poll 5 menu_shown'
    shot several-13-b-menu
    menu_shown && pick_item b "$save_item"
    expect "B's own Save Preset dialog opens beside A's" poll 15 eval '[ "$(dialogs_named "Save Preset")" = 2 ]'
    b_dialog=$(dialog_of b "Save Preset" || xdotool search --onlyvisible --name "^Save Preset$" | grep -vx "$a_dialog" | head -1)
    expect "each dialog belongs to its editor's window" eval '[ "$(dialog_of a "Save Preset")" = "$a_dialog" ] && [ "$(dialog_of b "Save Preset")" = "$b_dialog" ]'
    expect "B's dialog has the keyboard" poll 10 has_keyboard "$b_dialog"
    xdotool type "beta"
    shot several-14-both-dialogs
    expect "A's window closes with both dialogs open" close_window_of a
    editors="b c"
    expect "closing A's window takes A's dialog only" \
        poll 5 eval '! viewable "$a_dialog" && viewable "$b_dialog" && [ "$(dialogs_named "Save Preset")" = 1 ]'
    shot several-15-a-closed
    poll 10 has_keyboard "$b_dialog" || { [ -n "$b_dialog" ] && xdotool windowactivate "$b_dialog" 2>/dev/null; }
    poll 5 has_keyboard "$b_dialog" && xdotool key Return
    expect "B's dialog saves B's name" file_written "$presets/beta.xml"
    expect "nothing of A's is saved" eval '[ ! -e "$presets/alpha.xml" ] && [ ! -e "$presets/betaalpha.xml" ] && [ ! -e "$presets/alphabeta.xml" ]'
    click_header b
    footers 16
    expect "then one click into B and V switch B's view only" v_switches_only 16 b
    # The later parts count the menu's items without presets.
    rm -f "$presets"/*.xml
    reopen_a
fi

# 5. A's dialog when A's window is minimised and restored, and when a click
# on A's title bar brings A to the front.
if part minimised && in_time; then
    start_clean
    viewable "$a_window" || reopen_a
    expect "A's Save Preset dialog opens" poll 45 open_save_dialog a
    a_dialog=$(dialog_named "Save Preset")
    poll 10 has_keyboard "$a_dialog" && xdotool type "min"
    expect "A's dialog belongs to A's window" eval '[ "$(dialog_of a "Save Preset")" = "$a_dialog" ]'
    xdotool windowminimize "$a_window"
    expect "A's window is minimised" poll 10 iconic "$a_window"
    shot several-17-minimised
    xdotool windowactivate "$a_window" 2>/dev/null
    expect "A's window is restored" poll 10 eval '! iconic "$a_window" && viewable "$a_window"'
    expect "once A is restored, its dialog is stacked above A's window" poll 10 stacked_above "$a_dialog" "$a_window"
    expect "once A is restored, its dialog has the keyboard" poll 10 has_keyboard "$a_dialog"
    shot several-18-restored
    # The field keeps the name typed and its caret when it gets the keyboard
    # back: what is typed now goes in after it.
    has_keyboard "$a_dialog" && xdotool type "ored" && xdotool key Return
    expect "the dialog saves the name typed before and after A was restored" file_written "$presets/minored.xml"
    rm -f "$presets"/*.xml

    # Ardour's window in front of A's, then a click on A's title bar.
    start_clean
    expect "A's Save Preset dialog opens again" poll 45 open_save_dialog a
    a_dialog=$(dialog_named "Save Preset")
    poll 10 has_keyboard "$a_dialog" && xdotool type "bar"
    xdotool windowactivate "$ardour_window" 2>/dev/null
    poll 10 stacked_above "$ardour_window" "$a_window"
    geometry "$a_window" && click_at $((gx + gw / 2)) $((gy - 11))
    expect "after a click on A's title bar, its dialog is stacked above A's window" poll 10 stacked_above "$a_dialog" "$a_window"
    expect "after a click on A's title bar, its dialog has the keyboard" poll 10 has_keyboard "$a_dialog"
    shot several-19-title-bar
    has_keyboard "$a_dialog" && xdotool type "front" && xdotool key Return
    expect "the dialog saves the name typed before and after" file_written "$presets/barfront.xml"
    rm -f "$presets"/*.xml
fi

# 6. Another editor's dialog left open never takes the keyboard.
# open_save_dialog_of E: E's own Save Preset dialog, beside any other
# editor's (open_save_dialog's check would find those).
open_save_dialog_of() {
    dialog_of "$1" "Save Preset" >/dev/null && return 0
    click_header "$1"
    open_preset_menu "$1" && pick_item "$1" "$save_item"
    poll 15 dialog_of "$1" "Save Preset" >/dev/null
}
# The Save Preset dialog (350 x 200): its name field's middle, and its Save
# button.
field_x=175 field_y=101
save_x=123 save_y=168
# click_dialog E X Y: a click at X, Y into E's Save Preset dialog.
click_dialog() {
    local id
    id=$(dialog_of "$1" "Save Preset") && geometry "$id" && click_at $((gx + $2)) $((gy + $3))
}
# return_in_field E: E's Save Preset dialog given the keyboard by a click
# into its name field (the caret goes to the end of the name), then Return
# once the dialog has the keyboard.
return_in_field() {
    local id
    id=$(dialog_of "$1" "Save Preset") && click_dialog "$1" $field_x $field_y && poll 5 has_keyboard "$id" \
        && xdotool key Return
}
# name_dialogs E...: each editor's Save Preset dialog opened in turn, and
# "name" and the editor's letter typed into it once it has the keyboard, in
# place of whatever the field holds: the editor's current preset's name, which
# the field selects when it first has the keyboard, but no longer once it lost
# the keyboard meanwhile (a click that brought the dialog forward again).
name_dialogs() {
    local e id
    for e in "$@"; do
        poll 45 open_save_dialog_of "$e" || return 1
        id=$(dialog_of "$e" "Save Preset") && poll 10 has_keyboard "$id" || return 1
        xdotool key ctrl+a
        xdotool type "name$e"
    done
}
# save_each E...: each editor's dialog finished by Return in its field; true
# when the presets are those there before and these names.
save_each() {
    local e expected
    expected=$( { ls "$presets"; for e in "$@"; do echo "name$e.xml"; done; } | sort)
    for e in "$@"; do
        return_in_field "$e"
        poll 10 eval '! dialog_of "$e" "Save Preset" >/dev/null'
    done
    poll 10 eval '[ "$(ls "$presets" | sort)" = "$expected" ]' || { echo "    saved:" $(ls "$presets"); return 1; }
}
# Rows: the editors whose dialogs are open, the editor whose menu picks,
# and how the row names them.
part others && for row in "a:b:A's Save Preset dialog" "a b:c:A's and B's Save Preset dialogs"; do
    IFS=: read -r open picker dialogs <<<"$row"
    if in_time; then
        start_clean
        rm -f "$presets"/*.xml
        name_dialogs $open || echo "    $dialogs did not open with the keyboard"
        open_preset_menu "$picker" && pick_item "$picker" "$init_item"
        footers "20-$picker"
    fi
    expect "with $dialogs open and a name typed, after a pick with the mouse in ${picker^^}'s menu, V switches ${picker^^}'s view only" \
        v_switches_only "20-$picker" "$picker"
    expect "then each dialog saves the name typed into it" save_each $open
done
part others && for how in Return Save; do
    if in_time; then
        start_clean
        rm -f "$presets"/*.xml
        name_dialogs a b || echo "    the dialogs of A and B did not open with the keyboard"
        if [ $how = Return ]; then return_in_field a; else click_dialog a $save_x $save_y; fi
        poll 10 eval '! dialog_of a "Save Preset" >/dev/null'
        footers "21-$how"
    fi
    expect "with A's and B's Save Preset dialogs open, A's saves its name when finished by $how" \
        file_written "$presets/namea.xml"
    expect "then V switches A's view only" v_switches_only "21-$how" a
    expect "then B's dialog saves B's name" save_each b
done
part others && rm -f "$presets"/*.xml

# 7. Whichever way a dialog or A's window ends, the keyboard never goes to
# another editor's dialog.
# The Save Preset dialog's Cancel button, right of Save.
cancel_x=227 cancel_y=168
# watch_keyboard: the window X has the keyboard in, every 10 ms for 1.6 s
# from now on, in the background; then the step to watch, then watched_step.
watch_keyboard() {
    watch_began=$(date +%s%3N)
    "$focus_helper" --watch 1600 >"$work/keyboard-watch" &
    watch_pid=$!
    sleep 0.1
}
# watched_step: the step is done; what the watch saw before it is left out
# (the watch's own clock starts a little after watch_began, so no sample
# from before the step counts).
watched_step() { step_done=$(($(date +%s%3N) - watch_began)); }
# keyboard_never_in ID...: once the watch is over, no sample from the step
# on (a second and more) found the keyboard in any of the windows ID.
keyboard_never_in() {
    wait "$watch_pid"
    local id at
    [ -s "$work/keyboard-watch" ] || { echo "    the keyboard was not watched"; return 1; }
    for id in "$@"; do
        at=$(awk -v id="$id" -v from="$step_done" '$1 >= from && $2 == id { print $1 - from }' "$work/keyboard-watch" \
            | tr '\n' ' ')
        if [ -n "$at" ]; then
            echo "    the keyboard was in another editor's dialog ($id), ms after the step: $at"
            return 1
        fi
    done
}
# dialogs_but E: the Save Preset dialogs of the open editors other than E.
dialogs_but() {
    local e
    for e in $editors; do [ "$e" = "$1" ] || dialog_of "$e" "Save Preset"; done
}
# finish_dialog E HOW: E's Save Preset dialog finished by HOW, with the
# keyboard watched: "Cancel", its Cancel button clicked wherever the keyboard
# is (the dialog opened last has it); "field Cancel" and "field Escape", its
# name field clicked first, which gives it the keyboard. True when the dialog
# went and from the finishing click or key on the keyboard never went to
# another editor's dialog.
finish_dialog() {
    local finishing=$1 others
    others=$(dialogs_but "$finishing")
    if [ "${2%% *}" = field ]; then
        click_dialog "$finishing" $field_x $field_y && poll 5 has_keyboard "$(dialog_of "$finishing" "Save Preset")" \
            || echo "    ${finishing^^}'s dialog did not take the keyboard"
    fi
    local id
    id=$(dialog_of "$finishing" "Save Preset") && geometry "$id" && xdotool mousemove $((gx + cancel_x)) $((gy + cancel_y))
    sleep 0.2
    watch_keyboard
    if [ "${2##* }" = Cancel ]; then xdotool click 1; else xdotool key Escape; fi
    watched_step
    if ! poll 10 eval '! dialog_of "$finishing" "Save Preset" >/dev/null'; then
        wait "$watch_pid"
        echo "    ${finishing^^}'s dialog did not close"
        return 1
    fi
    keyboard_never_in $others
}
part ends && for round in 1 2 3 4 5 6; do
    # The user typed into B's dialog last, or then clicked into A's.
    if [ $((round % 2)) = 1 ]; then
        how=Cancel when="right after typing into B's"
    else
        how="field Cancel" when="after a click into A's name field"
    fi
    finished=1
    if in_time; then
        start_clean
        rm -f "$presets"/*.xml
        name_dialogs a b || echo "    the dialogs of A and B did not open with the keyboard"
        finish_dialog a "$how" && finished=0
        footers "22-$round"
    fi
    expect "round $round: with A's and B's Save Preset dialogs open, A's finished by its Cancel button $when: the keyboard never goes to B's dialog" \
        [ $finished = 0 ]
    expect "then V switches A's view only" v_switches_only "22-$round" a
    expect "then B's dialog saves the name typed into it" save_each b
done
if part ends && in_time; then
    start_clean
    rm -f "$presets"/*.xml
    name_dialogs a b c || echo "    the dialogs of A, B and C did not open with the keyboard"
    for step in "a:Cancel:A's, B's and C's" "b:Cancel:B's and C's" "c:field Escape:C's"; do
        IFS=: read -r e how dialogs <<<"$step"
        finished=1
        if in_time; then
            finish_dialog "$e" "$how" && finished=0
            footers "23-$e"
        fi
        expect "with $dialogs Save Preset dialogs open, ${e^^}'s finished by ${how##* }: the keyboard never goes to another editor's dialog" \
            [ $finished = 0 ]
        expect "then V switches ${e^^}'s view only" v_switches_only "23-$e" "$e"
    done
    expect "nothing was saved" eval '[ -z "$(ls "$presets")" ]'
fi
# A's window closed with A's and B's dialogs open, once the user typed into
# A's dialog, and once the user clicked A's title bar, which brings A's
# dialog forward with the keyboard.
part ends && for how in "typing into A's dialog" "a click on A's title bar"; do
    closed=1 watched=1
    if in_time; then
        start_clean
        viewable "$a_window" || reopen_a
        rm -f "$presets"/*.xml
        name_dialogs a b || echo "    the dialogs of A and B did not open with the keyboard"
        a_dialog=$(dialog_of a "Save Preset")
        b_dialog=$(dialog_of b "Save Preset")
        if [ "${how%% *}" = typing ]; then
            click_dialog a $field_x $field_y && poll 5 has_keyboard "$a_dialog" && xdotool type "more"
        else
            geometry "$a_window" && click_at $((gx + gw / 2)) $((gy - 11))
            poll 10 has_keyboard "$a_dialog" || echo "    A's dialog did not take the keyboard"
        fi
        # The close button at the right end of openbox's title bar.
        geometry "$a_window" && xdotool mousemove $((gx + gw - 10)) $((gy - 11))
        sleep 0.2
        watch_keyboard
        xdotool click 1
        watched_step
        poll 10 eval '! viewable "$a_window"' && closed=0
        editors="b c"
        keyboard_never_in "$b_dialog" && watched=0
        xdotool type "vqu"
        sleep 1
        # V is Ardour's Roll wherever Ardour has the keyboard.
        stopped || { osc_send /transport_stop; poll 10 stopped; }
    fi
    expect "after $how, A's window closes with A's and B's dialogs open" [ $closed = 0 ]
    expect "then the keyboard never goes to B's dialog" [ $watched = 0 ]
    expect "then V and the keys typed next reach neither B's dialog nor its name, which B's dialog saves" save_each b
    in_time && reopen_a
done
part ends && rm -f "$presets"/*.xml

# 8. A key goes to the window it was typed into, and a dialog the user
# brings forward takes the keys. q and u are no keys of the editor's: typed
# into A they go on to Ardour's window around A.
# keys_reach_host KEYS ARG...: xdotool run with ARG... (the keys typed and
# what goes with them) while Ardour's window around A is watched; true when
# the keys X delivered there are KEYS (their names, in order) and Ardour's
# transport is stopped.
keys_reach_host() {
    local expected=$1 got pid
    shift
    "$focus_helper" --keys "$a_window" 3000 >"$work/host-keys" &
    pid=$!
    poll 5 grep -q watching "$work/host-keys"
    xdotool "$@"
    wait "$pid"
    got=$(grep -v watching "$work/host-keys" | tr '\n' ' ')
    [ "$got" = "$expected " ] || { echo "    keys in Ardour's window around A: $got"; return 1; }
    stopped
}
# active_window: the window openbox has made the active one.
active_window() {
    local id
    id=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -o '0x[0-9a-f]*' | head -1)
    [ -n "$id" ] && printf '%d\n' "$id"
}
# alt_tab_to WINDOW: Alt held and Tab pressed once, then twice, and so on,
# as a user goes on until the window wanted is in front.
alt_tab_to() {
    local steps i
    for steps in 1 2 3 4 5 6 7 8; do
        xdotool keydown alt
        for i in $(seq 1 "$steps"); do xdotool key Tab; sleep 0.15; done
        xdotool keyup alt
        sleep 0.6
        [ "$(active_window)" = "$1" ] && return 0
    done
    return 1
}
# a_dialog_gone: A has no Save Preset dialog.
a_dialog_gone() { ! dialog_of a "Save Preset" >/dev/null; }
if part routing && in_time; then
    start_clean
    rm -f "$presets"/*.xml
    click_header a
    expect "u typed into A alone goes to Ardour" keys_reach_host u type u
fi
# B's dialog open with a name; a click on A's header, then u; B's dialog
# finished by a click into its field and Return, and by its Save button.
part routing && for how in field Save; do
    took=1
    if in_time; then
        start_clean
        rm -f "$presets"/*.xml
        name_dialogs b || echo "    B's dialog did not open with the keyboard"
        click_header a
        keys_reach_host u type u && took=0
        shot several-30-$how
    fi
    expect "with B's Save Preset dialog open, u typed after a click on A's header goes to Ardour, as typed into A alone" \
        [ $took = 0 ]
    if [ $how = field ]; then
        expect "then after a click into B's name field, B's dialog saves B's own name" save_each b
    else
        in_time && click_dialog b $save_x $save_y
        expect "then B's Save button saves B's own name" poll 10 eval '[ "$(ls "$presets")" = nameb.xml ]'
    fi
done
# A's and B's dialogs open, A's cancelled; V, then q and u.
part routing && for round in 1 2; do
    took=1
    if in_time; then
        start_clean
        rm -f "$presets"/*.xml
        name_dialogs a b || echo "    the dialogs of A and B did not open with the keyboard"
        click_dialog a $cancel_x $cancel_y
        poll 10 a_dialog_gone
        footers "31-$round"
    fi
    expect "round $round: with A's and B's Save Preset dialogs open, A's cancelled, V switches A's view only" \
        v_switches_only "31-$round" a
    in_time && keys_reach_host "q u" type qu && took=0
    expect "then q and u typed into A go to Ardour" [ $took = 0 ]
    expect "then after a click into B's name field, B's dialog saves B's own name" save_each b
done
# The pointer resting on B's dialog while A's is finished by Return and keys
# follow at once, ten rounds.
if part routing && in_time; then
    start_clean
    rm -f "$presets"/*.xml
    name_dialogs b || echo "    B's dialog did not open with the keyboard"
    saved=0 took=0
    for round in 1 2 3 4 5 6 7 8 9 10; do
        in_time || break
        poll 45 open_save_dialog_of a || continue
        poll 10 has_keyboard "$(dialog_of a "Save Preset")" || continue
        xdotool key ctrl+a
        xdotool type "round$round"
        geometry "$(dialog_of b "Save Preset")" && xdotool mousemove $((gx + field_x)) $((gy + field_y))
        sleep 0.3
        keys_reach_host "q u" key --delay 15 Return q u && took=$((took + 1))
        file_written "$presets/round$round.xml" && saved=$((saved + 1))
        poll 10 a_dialog_gone
        rm -f "$presets/round$round.xml"
    done
    expect "with the pointer resting on B's dialog, A's dialog saved by Return ten times" [ $saved = 10 ]
    expect "and each time q and u typed at once go to Ardour" [ $took = 10 ]
    expect "then B's dialog saves B's own name" save_each b
fi
# Alt+Tab until B's dialog is in front, while the user types into A's.
part routing && for how in type close; do
    fronted=1
    if in_time; then
        start_clean
        rm -f "$presets"/*.xml
        name_dialogs b a || echo "    the dialogs of B and A did not open with the keyboard"
        b_dialog=$(dialog_of b "Save Preset")
        alt_tab_to "$b_dialog" && fronted=0
        shot several-32-$how
    fi
    expect "Alt+Tab brings B's dialog to the front" [ $fronted = 0 ]
    if [ $how = type ]; then
        in_time && xdotool type xyz && xdotool key Return
        expect "then xyz goes into B's name at its caret" file_written "$presets/namebxyz.xml"
    else
        in_time && xdotool key alt+F4
        expect "then Alt+F4 closes B's dialog, and A's stays open" \
            poll 10 eval '! dialog_of b "Save Preset" >/dev/null && dialog_of a "Save Preset" >/dev/null'
    fi
    expect "then A's dialog saves A's own name" save_each a
done
# A's dialog closed by the window manager (Alt+F4), with A's editor alone
# and beside B's and C's; V then.
part routing && for alone in yes no; do
    if in_time; then
        start_clean
        rm -f "$presets"/*.xml
        if [ $alone = yes ]; then
            close_window_of b
            close_window_of c
            editors="a"
        fi
        poll 45 open_save_dialog_of a && poll 10 has_keyboard "$(dialog_of a "Save Preset")" && xdotool type gone
        xdotool key alt+F4
        poll 10 a_dialog_gone
        footers "33-$alone"
    fi
    if [ $alone = yes ]; then what="with A's editor alone"; else what="beside B's and C's"; fi
    expect "A's dialog closed by Alt+F4 $what: V switches A's view only, the transport stays stopped" \
        v_switches_only "33-$alone" a
    expect "and nothing is saved" eval '[ -z "$(ls "$presets")" ]'
    if [ $alone = yes ] && in_time; then
        open_strip_at 1 1110 || echo "    B's window did not open again"
        open_strip_at 2 2220 || echo "    C's window did not open again"
        editors="a b c"
        sleep 1
    fi
done
# Each way a dialog ends, with v, q and u typed within 50 ms of it.
part routing && for how in Return Escape Save Cancel alt+F4; do
    took=1
    if in_time; then
        start_clean
        rm -f "$presets"/*.xml
        name_dialogs b a || echo "    the dialogs of B and A did not open with the keyboard"
        footers "34-$how"
        case $how in
            Save | Cancel)
                geometry "$(dialog_of a "Save Preset")"
                if [ $how = Save ]; then xdotool mousemove $((gx + save_x)) $((gy + save_y))
                else xdotool mousemove $((gx + cancel_x)) $((gy + cancel_y)); fi
                sleep 0.2
                keys_reach_host "q u" click 1 key --delay 15 v q u && took=0 ;;
            *) keys_reach_host "q u" key --delay 15 "$how" v q u && took=0 ;;
        esac
        poll 10 a_dialog_gone
    fi
    expect "A's dialog ended by $how, then vqu within 50 ms: V switches A's view only" \
        poll 10 only_view_switched "34-$how" a
    expect "and q and u reach Ardour" [ $took = 0 ]
    expect "then B's dialog saves B's own name" save_each b
done
part routing && rm -f "$presets"/*.xml

if part closed && in_time; then
    expect "A's Save Preset dialog opens" poll 45 open_save_dialog a
    xdotool type "never"
    shot several-5-dialog
    expect "A's window closes with its dialog open" close_window_of a
    editors="b c"
    expect "no Save Preset dialog is left once A's window closed" poll 5 no_dialog_named "Save Preset"
    shot several-6-a-closed
    click_header b
    footers 7
    expect "after A's window closed, one click into B and V switch B's view only" v_switches_only 7 b
    expect "nothing was saved" eval '[ ! -e "$presets/never.xml" ]'

    reopen_a
    click_header a
    footers 8
    expect "A's window opened again, a click and V switch A's view only" v_switches_only 8 a

    # The delete confirmation: a preset saved in A, its deletion asked for.
    if open_save_dialog a; then
        xdotool type "keep"
        xdotool key Return
    fi
    expect "A saves a preset" file_written "$presets/keep.xml"
    poll 5 no_dialog_named "Save Preset"
    save_item=$((2 + 22 + 10 + 22 + 10 + 11))
    delete_item=$((2 + 22 + 10 + 22 + 10 + 22 + 11))
    open_confirmation() {
        dialog_shown "Delete Preset" && return 0
        click_header a
        open_preset_menu a && pick_item a "$delete_item"
        poll 15 dialog_shown "Delete Preset"
    }
    expect "A's delete confirmation opens" poll 45 open_confirmation
    shot several-9-confirmation
    expect "A's window closes with its confirmation open" close_window_of a
    editors="b c"
    expect "no confirmation is left once A's window closed" poll 5 no_dialog_named "Delete Preset"
    expect "the preset stays" test -f "$presets/keep.xml"
    click_plot b
    footers 10
    expect "after A's window closed, one click into B and V switch B's view only" v_switches_only 10 b

    # The reference file chooser: the reference strip (B, after a click into
    # the editor) above the footer, its "click to browse" right of its middle.
    reopen_a
    click_header a
    xdotool key b
    sleep 1
    open_chooser() {
        dialog_shown "Open File..." && return 0
        editor_of a && click_at $((ex + ew / 2 + 60)) $((ey + eh - 104))
        poll 15 dialog_shown "Open File..."
    }
    expect "A's reference file chooser opens" poll 45 open_chooser
    expect "A's reference file chooser opens over A's editor" chooser_over a
    expect "A's reference file chooser belongs to A's window" eval '[ -n "$(dialog_of a "Open File...")" ]'
    shot several-10a-chooser
    expect "A's window closes with its file chooser open" close_window_of a
    editors="b c"
    expect "no file chooser is left once A's window closed" poll 5 no_dialog_named "Open File..."
    click_header b
    footers 10b
    expect "after A's window closed, one click into B and V switch B's view only" v_switches_only 10b b
fi

# A removed while its Save Preset dialog is open.
part removed && in_time || exit $status
start_clean
viewable "$a_window" || reopen_a
expect "A's Save Preset dialog opens again" poll 45 open_save_dialog a
xdotool type "gone"
expect "A is removed with its dialog open" remove_strip_plugin 0
editors="b c"
shot several-11-a-removed
expect "no Save Preset dialog is left once A went" poll 5 no_dialog_named "Save Preset"
expect "nothing was saved" eval '[ ! -e "$presets/gone.xml" ]'
click_header b
footers 12
expect "after A went, one click into B and V switch B's view only" v_switches_only 12 b
expect "Ardour is still running" ardour_alive
exit $status
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 3400x1440x24" "$inner" "$session" "$outdir" "$work" "$here" "$parts" "$focus_helper"
