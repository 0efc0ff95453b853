#!/usr/bin/env bash
# The real standalone program on a JACK server's dummy driver, driven with real
# X events from xdotool: after each of these closes, the shortcut key Z
# freezes the views (the footer's FREEZE pill lights) and Z again releases
# them, with no click in between:
#  0. "Init" picked with the mouse from the preset menu, the program's first
#     click;
#  1. a pick in the footer's channel-mode menu;
#  2. the "Save Preset" dialog, confirmed with Return (the preset is written);
#  3. the delete confirmation, dismissed with Escape (the preset stays);
#  4. the settings panel, closed with its Cancel button.
# Under the window manager, the channel-mode menu closed by a click on another
# program's window leaves the keyboard there: Z reaches that program and
# leaves the views alone.
# Run twice on a 1920x1080 virtual screen: under a window manager (openbox),
# and on the bare X server, where a closed menu or dialog leaves the system's
# focus on the root window. There, too, another X client moves the focus off
# the window to the root window and to PointerRoot, and the program leaves it
# there. Each click is repeated until what it changes shows, and each effect
# is awaited rather than looked for after a fixed time: a loaded machine is
# slow, and now and then loses a click. Screenshots of each step go to the
# output folder.
set -u
standalone="$1"
outdir="$2"
set_focus="$3"
mkdir -p "$outdir"
rm -f "$outdir"/focus-*.png

source "$(dirname "$0")/jack_server.sh"
command -v openbox >/dev/null || { echo "openbox is missing (package openbox)"; exit 1; }

begin_window_test standalone-focus
start_dummy_jack_server || exit 1

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
standalone="$1"; outdir="$2"; work="$3"; mode="$4"; set_focus="$5"
# For its clicks that are repeated until what they change shows.
source "$6/program_session.sh"
status=0
wm_pid=""; spid=""

if [ "$mode" = wm ]; then
    openbox >"$work/openbox-$mode.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 40); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.25
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || { echo "openbox did not start"; exit 1; }
fi

finish() {
    [ -n "$spid" ] && kill "$spid" 2>/dev/null && wait "$spid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
}
trap finish EXIT

xdotool mousemove 1919 1079 >/dev/null 2>&1
"$standalone" >"$work/standalone-$mode.log" 2>&1 &
spid=$!
window=""
for _ in $(seq 1 120); do
    kill -0 "$spid" 2>/dev/null || { echo "the standalone exited early"; tail -20 "$work/standalone-$mode.log"; exit 1; }
    window=$(xdotool search --onlyvisible --name "Orvanta" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { echo "no standalone window"; exit 1; }
sleep 3
# Near the bottom of the screen, so the footer's menus open upwards over the
# editor; wholly on the screen with or without a window manager's frame.
xdotool windowmove "$window" 0 $((1080 - 600 - 40))
sleep 1.5
# Where the X server has it: xdotool counts a window manager's frame twice.
geometry=$(xwininfo -id "$window")
wx=$(echo "$geometry" | awk '/Absolute upper-left X/ { print $NF }')
wy=$(echo "$geometry" | awk '/Absolute upper-left Y/ { print $NF }')
W=$(echo "$geometry" | awk '/Width:/ { print $NF }')
H=$(echo "$geometry" | awk '/Height:/ { print $NF }')
echo "[$mode] window at $wx,$wy size ${W}x$H"

shot() { import -window root "$outdir/focus-$mode-$1.png"; }
# The footer: 52 high above the 24-high hint bar.
footer_crop() { convert "$outdir/focus-$mode-$1.png" -crop "${W}x52+$wx+$((wy + H - 24 - 52))" +repage "$work/$1.png"; }
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != "0" ]; }
# footer_shows NAME differs|same SINCE: photographs NAME and tells whether its
# footer differs from, or is the same as, the footer of the photograph SINCE.
footer_shows() {
    shot "$1"; footer_crop "$1"
    if [ "$2" = differs ]; then differs "$work/$3.png" "$work/$1.png"; else ! differs "$work/$3.png" "$work/$1.png"; fi
}
# Onto the spot in steps and held there, as a hand would: a menu picks an
# item only once the pointer has rested on it, and it follows the button by
# polling it while a Debug build drawing live views keeps the message thread
# busy: a press held this long is seen all the same.
click() {
    xdotool mousemove "$1" $(($2 - 4)); sleep 0.3
    xdotool mousemove "$1" "$2"; sleep 0.5
    xdotool mousedown 1; sleep 1.5; xdotool mouseup 1
}
menu_gone() { ! window_shows "menu"; }
expect() {
    if "${@:2}"; then echo "  ok   [$mode] $1"; else echo "  FAIL [$mode] $1"; status=1; fi
}

# Z freezes and Z again releases: the footer changes and comes back, each
# awaited (a loaded machine repaints late). The pointer rests over the
# spectrum meanwhile, never clicking.
z_acts() {
    xdotool mousemove $((wx + W / 2)) $((wy + 150)); sleep 2
    shot "$1-before"; footer_crop "$1-before"
    xdotool key z
    shows footer_shows "$1-frozen" differs "$1-before" || return 1
    xdotool key z
    shows footer_shows "$1-released" same "$1-before"
}

# Header (40 high): the preset pill ends left of a 12-wide divider and the
# three 28-wide icon pills (8 apart) inside the 12-pixel right margin; 28 high,
# centred. Its menu opens below it: a 2-pixel border, 22-pixel items, 10-pixel
# separators ("Init", separator, [presets, separator], "Save Preset...",
# "Delete ...").
preset_x=$((wx + W - 12 - 3 * 28 - 2 * 8 - 12 - 12))
header_y=$((wy + 20))
menu_top=$((wy + 34 + 2))
settings_x=$((wx + W - 12 - 28 - 8 - 14))
presets="$HOME/.config/Vexlune/Orvanta/Presets"

expect "Z acts at the start, before any click" z_acts start

# The first click of all opens the preset menu, and "Init" is picked with the
# mouse: the keyboard comes back with the menu's end.
expect "the first click opened the preset menu" click_until "$preset_x" "$header_y" window_shows "menu"
sleep 1
shot first-preset-menu
expect "the pick of \"Init\" closed the menu" click_until "$preset_x" $((menu_top + 11)) menu_gone
expect "Z acts after a preset picked with the mouse as the first click" z_acts first-preset-picked

# Only a closing menu or dialog of its own makes the program take the
# keyboard: where another client put it, it stays.
focus_stays() {
    local before moved now
    before=$("$set_focus" --query)
    moved=$("$set_focus" "$1")
    sleep 1
    now=$("$set_focus" --query)
    echo "  [$mode] focus on $before (the window is $window), moved to $moved, a second later on $now"
    [ "$before" = "$window" ] && [ "$moved" = "$1" ] && [ "$now" = "$1" ]
}
if [ "$mode" = bare ]; then
    for place in root pointerroot; do
        xdotool windowfocus --sync "$window"; sleep 1
        expect "the keyboard stays on $place where another client put it" focus_stays "$place"
    done
    xdotool windowfocus --sync "$window"; sleep 1
fi

# Picks the menu item at (x, y) that opens the window TITLE; a press the busy
# message thread missed leaves the menu open, so it is pressed again.
pick_opening() { click_until "$1" "$2" window_shows "$3"; }
# Whether the X keyboard focus is in the window TITLE: the dialog a user sees
# come up takes the keys only once the window manager (or, on a bare server,
# the program) has given it the focus.
has_keyboard() { [ "$("$set_focus" --query)" = "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)" ]; }
preset_written() { test -f "$presets/Focus.xml"; }

# 1. The footer's channel-mode pill (after the view pill and a divider, 28
# high in the middle of the footer): its menu opens above it; the second of
# its four items is L/R.
pill_y=$((wy + H - 24 - 26))
open_footer_menu() { xdotool mousemove $((wx + 160)) "$pill_y"; sleep 0.5; xdotool click 1; }
expect "the channel-mode pill opened its menu" act_until open_footer_menu window_shows "menu"
sleep 1
shot footer-menu
expect "the pick closed the menu" click_until $((wx + 160)) $((pill_y - 14 - 2 - 3 * 22 + 11)) menu_gone
shows footer_shows footer-menu-closed differs start-released
expect "Z acts after a pick in the footer's channel-mode menu" z_acts footer-menu-picked
expect "the pick switched the channel mode" differs "$work/start-released.png" "$work/footer-menu-picked-before.png"

# The channel-mode menu closed by a click on another program's window (to
# the editor's right): the window manager gives that window the keyboard, and
# the program does not take it back.
if [ "$mode" = wm ]; then
    xev -name orvanta-other-program -geometry 400x300+1400+100 >/dev/null 2>&1 &
    other_pid=$!
    other_up() { other=$(xdotool search --onlyvisible --name "^orvanta-other-program\$" 2>/dev/null | head -1); [ -n "$other" ]; }
    expect "another program's window shows" shows other_up
    other_has_keyboard() { [ "$("$set_focus" --query)" = "$other" ]; }
    expect "the channel-mode pill opened its menu again" act_until open_footer_menu window_shows "menu"
    sleep 1
    shot other-menu
    xdotool mousemove 1600 250; sleep 0.3; xdotool click 1
    expect "a click on another program's window closed the menu" shows menu_gone
    sleep 1.5
    expect "the keyboard stays in the other program's window" other_has_keyboard
    shot other-clicked
    footer_crop other-clicked
    xdotool key z; sleep 2
    expect "Z reaches the other program, not the views" footer_shows other-z same other-clicked
    kill "$other_pid" 2>/dev/null; wait "$other_pid" 2>/dev/null
fi

# 2. "Save Preset...", a name typed once the dialog has the keyboard, Return.
expect "the preset pill opened its menu" click_until "$preset_x" "$header_y" window_shows "menu"
sleep 1
shot preset-menu
expect "\"Save Preset...\" opened the dialog" pick_opening "$preset_x" $((menu_top + 22 + 10 + 11)) "Save Preset"
expect "the save dialog has the keyboard" shows has_keyboard "Save Preset"
shot save-dialog
xdotool type "Focus"; sleep 0.5
xdotool key Return
# Written from the dialog's callback, once the program gets to it.
expect "the save dialog wrote the preset" file_shows "$presets/Focus.xml"
expect "Z acts after the save dialog closed" z_acts save-dialog-closed

# 3. "Delete "Focus"" (below the preset and a second separator), then Escape.
expect "the preset pill opened its menu again" click_until "$preset_x" "$header_y" window_shows "menu"
sleep 1
shot preset-menu-2
expect "\"Delete \"Focus\"\" opened the confirmation" \
    pick_opening "$preset_x" $((menu_top + 22 + 10 + 22 + 10 + 22 + 11)) "Delete Preset"
sleep 1
shot delete-confirmation
xdotool key Escape
confirmation_gone() { ! window_shows "Delete Preset"; }
expect "Escape closed the confirmation" shows confirmation_gone
expect "Escape kept the preset" preset_written
expect "Z acts after the delete confirmation closed" z_acts delete-confirmation-closed

# 4. The settings panel (620 x 550 at (W - 628, 36)): its Cancel button sits
# in the 30-high action row at y 512, 74 wide from x 206.
# Its page, 8 below the 28-high tab row at 8 + 30 + 4 and above the action
# row: the pointer's hover over the gear or Cancel changes nothing there.
panel_crop() {
    convert "$outdir/focus-$mode-$1.png" -crop "604x420+$((wx + W - 628 + 8))+$((wy + 36 + 8 + 30 + 4 + 28 + 8))" \
        +repage "$work/panel-$1.png"
}
# panel_shows NAME differs|same SINCE: as footer_shows, for the panel's page.
panel_shows() {
    shot "$1"; panel_crop "$1"
    if [ "$2" = differs ]; then differs "$work/panel-$3.png" "$work/panel-$1.png"; else ! differs "$work/panel-$3.png" "$work/panel-$1.png"; fi
}
panel_crop delete-confirmation-closed-released
expect "the gear opened the settings panel" \
    click_until "$settings_x" "$header_y" panel_shows settings-open differs delete-confirmation-closed-released
sleep 1
shot settings-open
panel_crop settings-open
expect "Cancel closed the settings panel" \
    click_until $((wx + W - 628 + 206 + 37)) $((wy + 36 + 512 + 15)) panel_shows settings-closed differs settings-open
expect "Z acts after the settings panel closed" z_acts settings-closed

exit "$status"
INNER
chmod +x "$inner"

status=0
for mode in wm bare; do
    HOME="$work/home-$mode"
    export HOME
    mkdir -p "$HOME/.config/Vexlune/Orvanta"
    unmute_standalone_input
    xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$standalone" "$outdir" "$work" "$mode" "$set_focus" \
        "$(cd "$(dirname "$0")" && pwd)" || status=1
done
[ "$status" = 0 ] && echo "standalone focus test passed; screenshots in $outdir"
exit "$status"
