#!/usr/bin/env bash
# The real standalone program under a window manager (openbox inside a
# virtual X server of 1920 x 1080), on a JACK server with its dummy driver:
#  1. a first start (no settings at all) opens the whole window on the screen,
#     centred; the next start opens it where it was;
#  2. a stored UI scale of 2.0 (too large for the screen) opens a window that
#     fits the screen, and the stored scale stays 2.0;
#  3. choosing 200 % in the settings panel's Display page keeps the window on
#     the screen.
# Each time the minimum size the window gives the window manager
# (WM_NORMAL_HINTS) is the editor's smallest size at the scale it applies,
# with the feedback notice where it shows. Screenshots go to the output folder.
set -u
standalone="$1"
closewindow="$2"
outdir="$3"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/fit-*.png

command -v openbox >/dev/null && command -v xprop >/dev/null && command -v xwininfo >/dev/null \
    || { echo "openbox, xprop and xwininfo are missing (packages openbox, x11-utils)"; exit 1; }
source "$here/jack_server.sh"
prepare_window_test fit
start_dummy_jack_server || exit 1

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
standalone="$1"; closewindow="$2"; outdir="$3"; work="$4"; tabpills="$5"
source "$6"
screen_w=1920; screen_h=1080

openbox >"$work/openbox.log" 2>&1 &
for _ in $(seq 1 40); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.25
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || { echo "openbox did not start"; exit 1; }

start() { start_program "$standalone" "$work/standalone.log"; }
quit() { close_program "$closewindow"; }

# The window's inside (X Y W H, on the screen) and the frame the window
# manager put around it (left right top bottom).
measure() {
    local info
    info=$(xwininfo -id "$window")
    wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info"); wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    W=$(sed -n 's/.*Width: *//p' <<<"$info"); H=$(sed -n 's/.*Height: *//p' <<<"$info")
    read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
    read -r min_w min_h < <(xprop -id "$window" WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')
    echo "  window inside ${W}x$H at $wx,$wy; frame left $fl right $fr top $ft bottom $fb; minimum ${min_w:-none}x${min_h:-none}"
}

# The frame and all lie within the screen (openbox keeps no panel).
expect_on_screen() {
    holds "$1: the whole window is on the screen" \
        "[ $((wx - fl)) -ge 0 ] && [ $((wy - ft)) -ge 0 ] && [ $((wx + W + fr)) -le $screen_w ] && [ $((wy + H + fb)) -le $screen_h ]"
}

# With the logical size at its smallest (1100 x 600, what the settings hold),
# the editor opens at its minimum: the minimum the window manager is told is
# the window's inside: the editor at 1100 x 600 and, where NOTICE is 1, the
# notice's 30 rows above it, both at one scale (the notice rounded down).
expect_minimum_is_editor_minimum() {
    local notice="$2"
    check "$1: minimum width told to the window manager" "${min_w:-none}" "$W"
    check "$1: minimum height told to the window manager" "${min_h:-none}" "$H"
    holds "$1: the editor part is 1100 x 600 and the notice 30 x $notice at one scale" \
        "python3 -c 'import math, sys; s = $W / 1100; h = $H - $notice * math.floor(30 * s + 1e-3); sys.exit(abs(round(600 * s) - h) > 1)'"
}

settings="$HOME/.config/Vexlune/Orvanta/Orvanta.settings"
wrapper="$HOME/.config/Orvanta.settings"
unmuted() {
    mkdir -p "$HOME/.config"
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<PROPERTIES>' \
        '  <VALUE name="shouldMuteInput" val="0"/>' '</PROPERTIES>' >"$wrapper"
}

echo "1. a first start"
rm -rf "$HOME"; mkdir -p "$HOME"
start
measure
import -window root "$outdir/fit-first-start.png"
expect_on_screen "first start"
check "first start: the editor at 100 % with the notice" "${W}x$H" "1100x630"
left=$((wx - fl)); right=$((screen_w - wx - W - fr)); top=$((wy - ft)); bottom=$((screen_h - wy - H - fb))
# Centred as the program asked: the window manager may then put its frame
# where the program put the window's inside.
holds "first start: centred ($left left, $right right, $top above, $bottom below)" \
    "[ \$(( left - right )) -le \$((fl + fr)) ] && [ \$(( right - left )) -le \$((fl + fr)) ] && [ \$(( top - bottom )) -le \$((ft + fb)) ] && [ \$(( bottom - top )) -le \$((ft + fb)) ]"
expect_minimum_is_editor_minimum "first start" 1
quit
# The next start puts the window back where the first one was.
start
first_place="$((wx - fl)),$((wy - ft))"
measure
check "the next start: the window where it was" "$((wx - fl)),$((wy - ft))" "$first_place"
quit

echo "2. a stored UI scale of 2.0"
rm -rf "$HOME"; mkdir -p "$(dirname "$settings")"
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<PROPERTIES>' \
    '  <VALUE name="uiScale" val="2.0"/>' '</PROPERTIES>' >"$settings"
start
measure
import -window root "$outdir/fit-stored-200-notice.png"
expect_on_screen "stored 200 % with the notice"
holds "stored 200 %: a larger scale than 100 % applied" "[ $W -gt 1100 ]"
expect_minimum_is_editor_minimum "stored 200 % with the notice" 1
quit
check "stored 200 %: the stored scale stays" "$(stored "$settings" uiScale)" "2.0"
check "stored 200 %: the stored logical width stays" "$(stored "$settings" editorWidth)" "1100"
unmuted
start
measure
import -window root "$outdir/fit-stored-200.png"
expect_on_screen "stored 200 %"
holds "stored 200 %: a larger scale than 100 % applied" "[ $W -gt 1100 ]"
expect_minimum_is_editor_minimum "stored 200 %" 0
quit
check "stored 200 %: the stored scale still stays" "$(stored "$settings" uiScale)" "2.0"

echo "3. 200 % chosen in the Display page"
rm -rf "$HOME"; unmuted
start
measure
# The header's settings pill: 28 wide, 8 left of the help pill at the right
# margin of 12, in the middle of the 40-high header. The panel: 620 x 550 at
# (W - 628, 36); its tab row 28 high at 8 + 30 + 4 inside it, and the page 8
# below that, above the action row at 512. Each click is repeated until what
# it changes shows (the pages, not the tab row, which the pointer's hover
# changes): a loaded machine now and then loses one.
panel_x=$((wx + W - 628)); panel_y=$((wy + 36))
tab_top=$((panel_y + 8 + 30 + 4))
panel_area="620x550+$panel_x+$panel_y"
page_area="604x420+$((panel_x + 8))+$((tab_top + 28 + 8))"
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != "0" ]; }
# looks_changed NAME AREA SINCE: photographs NAME and tells whether its AREA
# differs from the crop SINCE; the crop is left in $work/NAME.png.
looks_changed() {
    import -window root "$outdir/fit-$1.png"
    convert "$outdir/fit-$1.png" -crop "$2" +repage "$work/$1.png"
    differs "$3" "$work/$1.png"
}
import -window root "$outdir/fit-settings-closed.png"
convert "$outdir/fit-settings-closed.png" -crop "$panel_area" +repage "$work/settings-closed.png"
click_until $((wx + W - 12 - 28 - 8 - 14)) $((wy + 20)) looks_changed settings-open "$panel_area" "$work/settings-closed.png" \
    || { echo "SETTINGS did not open the panel"; quit; exit 1; }
sleep 1
import -window root "$outdir/fit-settings-open.png"
convert "$outdir/fit-settings-open.png" -crop "$page_area" +repage "$work/page-open.png"
set -- $(python3 "$tabpills" tabs "$outdir/fit-settings-open.png" $((panel_x + 8)) $((tab_top + 3)) 604)
[ "$#" = 7 ] || { echo "found $# tab pills on the settings panel"; quit; exit 1; }
# "Display" is the fourth tab.
click_until $((panel_x + 8 + $4)) $((tab_top + 14)) looks_changed display-page "$page_area" "$work/page-open.png" \
    || { echo "the Display tab did not open"; quit; exit 1; }
sleep 1
# The Display page starts 8 below the tab row; its first card, 8 inside,
# holds a title row, then the Theme and UI Scale rows (30 high, 4 apart),
# their controls right of a 110-wide label.
page_x=$((panel_x + 8)); page_y=$((tab_top + 28 + 8))
click_until $((page_x + 8 + 110 + 50)) $((page_y + 8 + 34 + 34 + 15)) window_shows "menu" \
    || { echo "the UI scale box opened no menu"; quit; exit 1; }
sleep 1
import -window root "$outdir/fit-scale-menu.png"
# The menu opens on "100%"; "200%" is three items further.
xdotool key Down Down Down Return
# The window grows once the program has applied the scale; a moment more lets
# the window manager place it.
grown() { measure >/dev/null; [ "$W" -gt 1100 ]; }
shows grown
sleep 1
measure
import -window root "$outdir/fit-chosen-200.png"
holds "chosen 200 %: the window grew" "[ $W -gt 1100 ]"
expect_on_screen "chosen 200 %"
expect_minimum_is_editor_minimum "chosen 200 %" 0
quit
check "chosen 200 %: the scale is stored as chosen" "$(stored "$settings" uiScale)" "2.0"
exit "$status"
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$inner" "$standalone" "$closewindow" "$outdir" "$work" \
    "$here/theme_probe.py" "$here/program_session.sh" || exit 1
echo "window fit test passed; screenshots in $outdir"
