#!/usr/bin/env bash
# The real standalone program in the Light theme under a virtual X server, on
# a JACK server with its dummy driver, driven with xdotool at positions taken
# from the editor's layout rules (uiScale 1, the window is the editor):
#  1. the reference strip's file dialog lists ~/Music: its title shows, and
#     every row that shows a size and a date also shows the file's name;
#     closed with Escape, it leaves no picture of itself over the editor;
#  2. the settings panel: seven tab pills and the Save, Cancel and Reset
#     pills keep their edges, and their labels read at 4.5:1;
#  3. a preset saved through the "Save Preset" dialog, then "Delete": the
#     confirmation is centred on the editor and its warning icon lies whole
#     inside it.
# Each step leaves a screenshot in the output folder (light-*.png).
set -u
standalone="$1"
outdir="$2"
mkdir -p "$outdir"
rm -f "$outdir"/light-*.png

source "$(dirname "$0")/jack_server.sh"

begin_window_test light-theme
mkdir -p "$HOME/Music"

start_dummy_jack_server || exit 1

unmute_standalone_input
# The Light theme, and the file dialog's folder.
cat >"$HOME/.config/Vexlune/Orvanta/Orvanta.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="uiTheme" val="1"/>
  <VALUE name="refBrowseDir" val="$HOME/Music"/>
</PROPERTIES>
XML
# Files of every size the list describes; only their names and sizes matter.
head -c 2400 /dev/zero >"$HOME/Music/kick-loop.wav"
head -c 180000 /dev/zero >"$HOME/Music/mix-reference.flac"
head -c 3500000 /dev/zero >"$HOME/Music/vocal-take-03.mp3"
head -c 64000 /dev/zero >"$HOME/Music/pad-texture.ogg"

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
standalone="$1"; outdir="$2"; work="$3"; hostdir="$4"
probe="$hostdir/theme_probe.py"
shot_prefix=light-
source "$hostdir/standalone_session.sh"
start_standalone_at_origin

geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "$X,$Y,$WIDTH,$HEIGHT"; }

# The header: 40 high at the top, its 28-high items centred in it between the
# 12-pixel side margins; from the right: help, settings, snapshot (28 wide,
# 8 apart), a 12-wide divider, then the preset pill ("Init": about 50 wide).
header_y=$((wy + 20))
settings_x=$((wx + W - 12 - 28 - 8 - 14))
preset_x=$((wx + W - 12 - 28 - 8 - 28 - 8 - 28 - 12 - 20))
# The reference strip, 56 high above the 52-high footer and the 24-high hint
# bar; its waveform takes the middle of the row.
strip_y=$((wy + H - 24 - 52 - 28))
hint_y=$((wy + H - 12))

# 1. The file dialog: B shows the reference strip, a click on its empty
# waveform opens the dialog.
strip_area="$((W - 24))x56+$((wx + 12))+$((wy + H - 24 - 52 - 56))"
shot strip-closed
crop "$outdir/light-strip-closed.png" "$strip_area" "$work/strip-closed.png"
# A click on the hint bar gives the editor the keyboard.
show_strip() { click $((wx + 40)) "$hint_y"; xdotool key b; }
act_until show_strip looks_changed strip-open "$strip_area" "$work/strip-closed.png" \
    || fail "B did not show the reference strip"
click_until $((wx + W / 2)) "$strip_y" window_shows "Open File..." || fail "no file dialog"
dialog=$(window_named "Open File...") || fail "no file dialog"
sleep 2
shot file-dialog
dialog_geometry=$(geometry "$dialog")
echo "file dialog at $dialog_geometry"
IFS=, read -r dx dy dw dh <<<"$dialog_geometry"
python3 "$probe" file-list "$outdir/light-file-dialog.png" "$dx" "$dy" "$dw" "$dh" \
    || fail "the file dialog hides text"
crop "$outdir/light-file-dialog.png" "${dw}x$dh+$dx+$dy" "$work/file-dialog.png"
# The pointer off the editor, so that no hover repaints where the dialog was.
xdotool mousemove 1919 1079
xdotool key Escape
# Under Xvfb, JUCE's own file dialog now and then (3 runs in 50 here)
# does not act on the first synthetic Escape although it holds the X focus;
# a second one closes it. A dialog that ignores both still fails.
if ! window_gone "Open File..." 5; then
    echo "the first Escape left the file dialog open; sending another"
    xdotool key Escape
fi
window_gone "Open File..." || fail "Escape did not close the file dialog"
shot_until_changed file-dialog-closed "${dw}x$dh+$dx+$dy" "$work/file-dialog.png" \
    || fail "the file dialog stayed on the screen"

# 2. The settings panel: 620 x 550 at (W - 628, 36); its tab row 28 high
# below the 8-pixel margin and the 30-high title with a 4-pixel gap; Save,
# Cancel and Reset 30 high at y 512, Save at x 128 and Cancel at 206 (74
# wide), Reset from 284 to 604.
panel_x=$((wx + W - 628)); panel_y=$((wy + 36))
tab_top=$((panel_y + 8 + 30 + 4))
panel_area="620x550+$panel_x+$panel_y"
shot settings-closed
crop "$outdir/light-settings-closed.png" "$panel_area" "$work/settings-closed.png"
click_until "$settings_x" "$header_y" looks_changed settings "$panel_area" "$work/settings-closed.png" \
    || fail "SETTINGS did not open the panel"
xdotool mousemove $((wx + 40)) "$hint_y"
sleep 1.5
shot settings
crop "$outdir/light-settings.png" "$panel_area" "$work/settings.png"
# The pills' top edges along the tab row's first pixel row: seven runs.
tabs=$(python3 "$probe" tabs "$outdir/light-settings.png" $((panel_x + 8)) "$tab_top" 604)
set -- $tabs
[ "$#" = 7 ] || fail "found $# tab pills with an edge on the settings panel's tab row ($tabs)"
for pill in "Save 128 74" "Cancel 206 74" "Reset 284 320"; do
    set -- $pill
    echo -n "$1: "
    python3 "$probe" pill "$outdir/light-settings.png" $((panel_x + $2)) $((panel_y + 512)) "$3" 30 \
        || fail "the settings panel's $1 pill"
done
click_until "$settings_x" "$header_y" looks_changed settings-closed-again "$panel_area" "$work/settings.png" \
    || fail "SETTINGS did not close the panel"

# 3. A preset to delete: the preset pill's menu ends with "Save Preset..."
# and the delete item, 22 high each (17-pixel menu font × 1.3) above the
# menu's 2-pixel border. pick_from_bottom N TITLE opens the menu and clicks
# its Nth item from the bottom until the window TITLE shows.
pick_from_bottom() {
    local menu geometry_text mx my mw mh
    click_until "$preset_x" "$header_y" window_shows "menu" || return 1
    menu=$(window_named "menu") || return 1
    sleep 0.5
    geometry_text=$(geometry "$menu")
    IFS=, read -r mx my mw mh <<<"$geometry_text"
    click_until $((mx + mw / 2)) $((my + mh - 2 - 22 * $1 - 11)) window_shows "$2"
}
pick_from_bottom 1 "Save Preset" || fail "the preset menu did not open the save dialog"
save=$(window_named "Save Preset") || fail "no save dialog"
sleep 1
shot save-dialog
# A click in the name field (28 high, 100 below the box's top) first: this
# test photographs the dialogs; where the keyboard goes after a menu pick is
# the focus test's to check, and a busy Debug build may still be closing the
# menu here.
IFS=, read -r sx sy sw sh <<<"$(geometry "$save")"
# Ctrl+A first, so that a repeat replaces what an earlier try typed.
name_preset() { click $((sx + sw / 2)) $((sy + 100)); xdotool key ctrl+a; xdotool type --delay 50 Doomed; xdotool key Return; }
save_gone() { ! window_shows "Save Preset"; }
act_until name_preset save_gone || fail "Return did not close the save dialog"
# The dialog leaves the screen before its modal callback saves the preset.
for _ in $(seq 1 20); do
    [ -f "$HOME/.config/Vexlune/Orvanta/Presets/Doomed.xml" ] && break
    sleep 0.25
done
[ -f "$HOME/.config/Vexlune/Orvanta/Presets/Doomed.xml" ] || fail "the preset was not saved"
sleep 1
pick_from_bottom 0 "Delete Preset" || fail "the preset menu did not open the delete confirmation"
box=$(window_named "Delete Preset") || fail "no delete confirmation"
sleep 1.5
shot delete-confirmation
box_geometry=$(geometry "$box")
editor_geometry=$(geometry "$window")
echo "confirmation at $box_geometry, editor at $editor_geometry"
python3 "$probe" alert "$outdir/light-delete-confirmation.png" "$box_geometry" "$editor_geometry" \
    || fail "the delete confirmation"
# Without a window manager the keyboard focus may stay with the menu that
# opened the box: a click on the box's title takes it first.
IFS=, read -r bx by bw bh <<<"$box_geometry"
cancel_delete() { click $((bx + bw / 2)) $((by + 12)); xdotool key Escape; }
delete_gone() { ! window_shows "Delete Preset"; }
act_until cancel_delete delete_gone || fail "Escape did not cancel the confirmation"
[ -f "$HOME/.config/Vexlune/Orvanta/Presets/Doomed.xml" ] || fail "Escape deleted the preset"

kill "$spid" 2>/dev/null; wait "$spid" 2>/dev/null
exit 0
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$standalone" "$outdir" "$work" \
    "$(cd "$(dirname "$0")" && pwd)" || exit 1
echo "Light theme dialogs test passed; screenshots in $outdir"
