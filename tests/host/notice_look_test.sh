#!/usr/bin/env bash
# The real standalone program's first start (no settings at all: its outputs
# muted, the feedback notice above the editor, the Balanced theme) under a
# virtual X server of 2560 x 1440 (room for the editor at 200 %), on a JACK
# server with its dummy driver. Driven with xdotool in the settings panel's
# Display page:
#  1. the theme Balanced -> Dark -> Light -> Balanced,
#  2. the text size 100 % -> 130 %,
#  3. the UI scale 100 % -> 200 %,
#  4. Cancel, which puts back 100 % and 100 %.
# After each, a screenshot (notice-*.png in the output folder) is probed: the
# strip in the editor's new palette, its button's label whole, its height and
# its text scaled with the editor (measured against the first screenshot).
set -u
standalone="$1"
outdir="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/notice-*.png

source "$here/jack_server.sh"
prepare_window_test notice
start_dummy_jack_server || exit 1

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
standalone="$1"; outdir="$2"; work="$3"; hostdir="$4"
probe="$hostdir/theme_probe.py"
shot_prefix=notice-
source "$hostdir/standalone_session.sh"
start_standalone_at_origin
state="$work/notice-probe.json"

# Photographs STEP with the pointer off the window and probes the notice at
# UI scale SCALE and text size TEXT (extra arguments go to the probe), again
# for up to 10 s while the probe fails: a Debug build on a loaded machine
# repaints late. The probe's record of earlier pictures changes only when it
# passes.
probe_notice() {
    local step="$1" scale="$2" text="$3" result code; shift 3
    xdotool mousemove 2559 1439 >/dev/null 2>&1
    for _ in $(seq 1 10); do
        sleep 1
        shot "$step"
        result=$(python3 "$probe" notice "$outdir/notice-$step.png" "$wx" "$wy" "$W" "$scale" "$text" "$state" "$@")
        code=$?
        [ "$code" -eq 0 ] && break
    done
    echo "  $step:"
    sed 's/^/       /' <<<"$result"
    holds "$step: the notice in the editor's palette and scale, its label whole" "[ $code -eq 0 ]"
}
# The window's size (waiting up to 10 s for it): the editor's smallest
# logical size (1100 x 600) at SCALE, the notice's 30 logical rows above it
# (rounded down).
expect_window_at() {
    local size
    size=$(python3 -c "import math; s = $2; print(f'{round(1100 * s)}x{round(600 * s) + math.floor(30 * s + 1e-3)}')")
    for _ in $(seq 1 20); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        [ "${WIDTH}x$HEIGHT" = "$size" ] && break
        sleep 0.5
    done
    W=$WIDTH; H=$HEIGHT
    check "$1: the window is the editor with the notice above it" "${W}x$H" "$size"
}

expect_window_at "first start" 1
probe_notice 1-first-start 1 1

# The header (40 high under the notice): its settings pill 28 wide, 8 left of
# the help pill at the right margin of 12. The panel: 620 x 550 at (W - 628,
# 36) in the editor; its tab row 28 high at 8 + 30 + 4 inside it; the Display
# page 8 below the tab row, its first card 8 inside: a title row, then the
# Theme, UI Scale and Text Size rows (30 high, 4 apart), their boxes right of
# the label (110 wide at 100 % text); Cancel 74 x 30 at (206, 512).
notice=30
panel_x=$((wx + W - 628)); panel_y=$((wy + notice + 36))
tab_top=$((panel_y + 8 + 30 + 4))
panel_area="620x550+$panel_x+$panel_y"
# The page, 8 below the tab row and above the action row: the pointer's hover
# changes the tab row.
page_area="604x420+$((panel_x + 8))+$((tab_top + 28 + 8))"
shot settings-closed
crop "$outdir/notice-settings-closed.png" "$panel_area" "$work/settings-closed.png"
click_until $((wx + W - 12 - 28 - 8 - 14)) $((wy + notice + 20)) \
    looks_changed settings-open "$panel_area" "$work/settings-closed.png" || fail "SETTINGS did not open the panel"
sleep 1
shot settings-open
crop "$outdir/notice-settings-open.png" "$page_area" "$work/page-open.png"
set -- $(python3 "$probe" tabs "$outdir/notice-settings-open.png" $((panel_x + 8)) $((tab_top + 3)) 604)
[ "$#" = 7 ] || fail "found $# tab pills on the settings panel"
# "Display" is the fourth tab.
click_until $((panel_x + 8 + $4)) $((tab_top + 14)) looks_changed display-page "$page_area" "$work/page-open.png" \
    || fail "the Display tab did not open"
sleep 1
page_x=$((panel_x + 8)); page_y=$((tab_top + 28 + 8))
box_x=$((page_x + 8 + 250))
row_y() { echo $((page_y + 8 + 34 * $1 + 15)); }
# choose ROW KEYS...: opens the row's box (its menu opens on the current
# item) and picks the item the keys lead to.
choose() {
    local row="$1"; shift
    click_until "$box_x" "$(row_y "$row")" window_shows "menu" || fail "the box of row $row did not open its menu"
    sleep 1
    xdotool key "$@" Return
    sleep 1
}

echo "1. the theme"
choose 1 Down
probe_notice 2-dark 1 1 new-palette
choose 1 Down
probe_notice 3-light 1 1 new-palette
choose 1 Up Up
probe_notice 4-balanced 1 1 new-palette

echo "2. the text size"
choose 3 Down Down
expect_window_at "text 130 %" 1
probe_notice 5-text-130 1 1.3

echo "3. the UI scale"
choose 2 Down Down Down
expect_window_at "UI scale 200 %" 2
probe_notice 6-scale-200 2 1.3

echo "4. Cancel"
# Cancel puts back the UI scale: the window shrinks to the editor at 100 %.
window_is() { eval "$(xdotool getwindowgeometry --shell "$window")"; [ "${WIDTH}x$HEIGHT" = "$1" ]; }
click_until $((wx + 2 * (1100 - 628 + 206 + 37))) $((wy + 2 * (notice + 36 + 512 + 15))) window_is 1100x630 \
    || fail "Cancel did not put back the UI scale"
expect_window_at "cancelled" 1
probe_notice 7-cancelled 1 1

kill "$spid" 2>/dev/null; wait "$spid" 2>/dev/null
exit "$status"
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 2560x1440x24 -noreset" "$inner" "$standalone" "$outdir" "$work" "$here" || exit 1
echo "notice look test passed; screenshots in $outdir"
