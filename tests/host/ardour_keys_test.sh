#!/usr/bin/env bash
# The plug-in in a real host: Ardour 7 under a virtual X server with a window
# manager (openbox), on a JACK server of the test's own with its dummy driver,
# the plug-in on a stereo track and its editor open from the mixer. After a
# click into the editor, typed as a user types (xdotool):
#  1. V switches the editor's view (the footer changes in a screenshot);
#  2. space starts Ardour's transport, and space again stops it;
#  3. l starts loop play over the session's loop range;
#  4. Ctrl+S saves the session;
#  5. after the editor's own Save Preset dialog (a name typed, Return), the
#     keyboard is back in the editor without another click: V switches the
#     view again, and space still starts and stops Ardour's transport;
#  6. after the preset menu closed by Escape, the same;
#  7. after the preset menu closed by a click on an empty part of Ardour's
#     mixer, the keyboard stays in Ardour's window: V (bound here to
#     Ardour's Roll) starts Ardour's transport and leaves the editor's view
#     alone, three times over;
#  8. after the preset menu closed by a click into a text field of Ardour's
#     (the mixer's plug-in filter), letters typed land in the field and leave
#     the editor alone.
# Ardour's state is read from Ardour itself: its transport from its OSC
# surface on 127.0.0.1, the save from the session file. Screenshots of each
# step go to the output folder.
set -u
bundle="$1"
outdir="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/ardour-*.png

source "$here/ardour_session.sh"
begin_ardour_test ardour-keys "$bundle"
make_ardour_session keys
# The loop range: 1 s to 2 s.
set_ardour_loop "$session" 48000 96000
bind_v_to_ardour_roll

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
session="$1"; outdir="$2"; work="$3"; here="$4"
source "$here/ardour_window.sh"

start_openbox
start_ardour "$session" keys
open_plugin_window
echo "editor at $ex,$ey size ${ew}x$eh"
# What reaches the plug-in window's own X window: a key typed into the
# editor arrives there only when sent on to it.
xev -id "$plugin_window" -event keyboard >"$work/xev.log" 2>&1 &
extra_pids+=($!)
sleep 0.5
# The footer: 52 high above the 24-high hint bar.
footer() { convert "$outdir/ardour-$1.png" -crop "${ew}x52+$ex+$((ey + eh - 24 - 52))" +repage "$work/footer-$1.png"; }
click_into_editor
sleep 1.5
shot 1-clicked
footer 1-clicked
xdotool key v
# view_changed_since BEFORE AFTER: a shot AFTER whose footer differs from
# the footer's shot BEFORE (V switched the editor's view); view_kept_since
# BEFORE AFTER: one whose footer is the same. Both fail when a shot or a crop
# is missing or could not be compared.
footer_change() {
    shot "$2"
    footer "$2"
    changed "footer-$1" "footer-$2"
}
view_changed_since() { local n; n=$(footer_change "$1" "$2") && [ "$n" -gt 0 ]; }
view_kept_since() { local n; n=$(footer_change "$1" "$2") && [ "$n" -eq 0 ]; }
expect "V switches the editor's view" poll 10 view_changed_since 1-clicked 2-v

xdotool key space
expect "space starts Ardour's transport" poll 10 rolling
shot 3-space
# Only a rolling transport can show that space stops it.
stops_again() {
    rolling_settled || return 1
    xdotool key space
    poll 10 stopped
}
# settled: the transport stopped, and Ardour done stopping it: it reports
# the stop before it has finished, and takes the next transport key in
# between as nothing (seen here: l pressed at once started no loop play). A
# user sees the transport stop and goes on a moment later.
settled() {
    poll 10 stopped || return 1
    sleep 1.5
    stopped
}
# stop_whatever_rolls: Ardour's transport stopped over OSC, whatever a row
# that failed left rolling, so that the next row starts from a stop.
stop_whatever_rolls() {
    if ! stopped; then
        osc_send /transport_stop
        poll 10 stopped
    fi
    settled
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
settled
xdotool key l
expect "l starts loop play" looping
shot 4-loop
stop_whatever_rolls

saved_at=$(stat -c %y "$session")
saved() { [ "$(stat -c %y "$session")" != "$saved_at" ]; }
xdotool key ctrl+s
expect "Ctrl+S saves the session" poll 10 saved
shot 5-saved

# The header (40 high): the preset pill ends left of a 12-wide divider and the
# three 28-wide icon pills (8 apart) inside the 12-pixel right margin. Its
# menu opens below it: a 2-pixel border, 22-pixel items and 10-pixel
# separators ("Init", separator, "Save Preset...").
preset_x=$((ex + ew - 12 - 3 * 28 - 2 * 8 - 12 - 12))
save_item_y=$((ey + 34 + 2 + 22 + 10 + 11))
presets="$HOME/.config/Vexlune/Orvanta/Presets"
save_dialog_open() { has_window "^Save Preset$"; }
save_dialogs() { xdotool search --onlyvisible --name "^Save Preset$" 2>/dev/null | wc -l; }
# A loaded machine may show the dialog late: another attempt while the first
# is still on its way would open a second dialog, which keeps the keyboard
# after the first closes.
open_save_dialog() {
    save_dialog_open && return 0
    xdotool mousemove "$preset_x" $((ey + 20)) click 1
    sleep 1.5
    xdotool mousemove "$preset_x" $((save_item_y - 4))
    sleep 0.3
    xdotool mousemove "$preset_x" "$save_item_y"
    sleep 0.5
    xdotool click 1
    poll 15 save_dialog_open
}
expect "the preset menu opens the Save Preset dialog" poll 45 open_save_dialog
sleep 1
expect "one Save Preset dialog is open" [ "$(save_dialogs)" = 1 ]
# Typed as a user who sees the dialog types: once it holds the keyboard.
dialog_has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(window_named "^Save Preset$")" ]; }
expect "the dialog holds the keyboard" poll 10 dialog_has_keyboard
shot 6-save-dialog
xdotool type "live vox"
sleep 0.5
xdotool key Return
expect "the dialog saves the typed name" file_written "$presets/live vox.xml"
poll 5 eval '! save_dialog_open'
sleep 1
shot 7-dialog-closed
footer 7-dialog-closed
xdotool key v
expect "after the dialog, V switches the view without another click" \
    poll 10 view_changed_since 7-dialog-closed 8-v-after-dialog
xdotool key space
expect "after the dialog, space starts Ardour's transport" poll 10 rolling
expect "and space again stops it" stops_again
stop_whatever_rolls

# The preset menu, left open: a click on the preset pill.
open_preset_menu() {
    xdotool mousemove "$preset_x" $((ey + 20))
    sleep 0.2
    xdotool click 1
    sleep 1.5
}
open_preset_menu
shot 9-menu
xdotool key Escape
sleep 1
shot 10-menu-escaped
footer 10-menu-escaped
xdotool key v
expect "after the menu closed by Escape, V switches the view" \
    poll 10 view_changed_since 10-menu-escaped 11-v-after-escape
xdotool key space
expect "after the menu closed by Escape, space starts Ardour's transport" poll 10 rolling
expect "and space again stops it" stops_again
stop_whatever_rolls

# The plug-in's window to the screen's bottom right, off the mixer's strip
# pane and its side panes.
xdotool windowmove "$plugin_window" 800 420
sleep 1
poll 10 editor_shown || fail "no editor in the plug-in's window after it moved"
preset_x=$((ex + ew - 12 - 3 * 28 - 2 * 8 - 12 - 12))
geometry "$ardour_window"
ax=$gx; ay=$gy
# In Ardour's mixer: the strip pane's empty part right of the track's strip,
# and the "Favorite Plugins" pane's filter field (its left side panes).
empty_x=$((ax + 444)); empty_y=$((ay + 389))
field_x=$((ax + 114)); field_y=$((ay + 240))
field() { convert "$outdir/ardour-$1.png" -crop "200x16+$((field_x - 100))+$((field_y - 8))" +repage "$work/field-$1.png"; }

# engage_and_close_menu_at X Y NAME: a click into the editor, the preset
# menu opened, and closed by a click at (X, Y).
engage_and_close_menu_at() {
    click_into_editor
    shot "$3-engaged"
    footer "$3-engaged"
    open_preset_menu
    shot "$3-menu"
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool click 1
    sleep 1.5
}
ardour_has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$ardour_window" ]; }
for round in 1 2 3; do
    engage_and_close_menu_at "$empty_x" "$empty_y" "12-$round"
    expect "round $round: after the menu closed by a click on Ardour's mixer, the keyboard stays in Ardour's window" \
        ardour_has_keyboard
    xdotool key v
    expect "round $round: V reaches Ardour and starts its transport" rolling_settled
    expect "round $round: and leaves the editor's view alone" view_kept_since "12-$round-engaged" "13-$round-v"
    xdotool key space
    expect "round $round: space stops Ardour's transport" poll 10 stopped
done

# Letters typed into a text field of Ardour's: V, O and X are the editor's
# shortcuts (the view, the overlap, the split).
engage_and_close_menu_at "$field_x" "$field_y" 14
expect "after the menu closed by a click into Ardour's filter field, the keyboard stays in Ardour's window" \
    ardour_has_keyboard
shot 15-field-clicked
field 15-field-clicked
xdotool type vox
sleep 1
typed_into_field() {
    shot 16-typed
    field 16-typed
    local n
    n=$(changed field-15-field-clicked field-16-typed) && [ "$n" -gt 0 ]
}
expect "the letters land in the field" poll 10 typed_into_field
expect "and leave the editor alone" view_kept_since 14-engaged 17-typed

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
