#!/usr/bin/env bash
# The real standalone program under a virtual X server, on a JACK server with
# its dummy driver, driven with xdotool at positions taken from the editor's
# layout rules (uiScale 1, the window is the editor):
#  1. SETTINGS opens the settings panel; each of its seven tabs is clicked and
#     photographed; SETTINGS closes it again;
#  2. SNAPSHOT writes a PNG into ~/Pictures/Orvanta (a temporary HOME) and the
#     hint bar changes to say so;
#  3. the logo's "g" opens the game; holding Left for half a second moves the
#     cannon left (checked on two screenshots of the cannon row).
set -u
standalone="$1"
overlaysdriver="$2"
outdir="$3"
mkdir -p "$outdir"
rm -f "$outdir"/standalone-*.png

source "$(dirname "$0")/jack_server.sh"

begin_window_test standalone-overlays
mkdir -p "$HOME/Pictures"
# The file manager the snapshot opens: record instead of starting one.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
echo "\$@" >>"$work/opened.txt"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

start_dummy_jack_server || exit 1

unmute_standalone_input

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
standalone="$1"; overlaysdriver="$2"; outdir="$3"; work="$4"; hostdir="$5"
shot_prefix=standalone-
source "$hostdir/standalone_session.sh"
start_standalone_at_origin

# The header: 40 high at the top, its 28-high items centred in it between the
# 12-pixel side margins; from the right: help, settings, snapshot (28 wide,
# 8 apart). The logo fills the left; its "g" starts at 102/60 of its height.
header_y=$((wy + 20))
settings_x=$((wx + W - 12 - 28 - 8 - 14))
snapshot_x=$((wx + W - 12 - 28 - 8 - 28 - 8 - 14))
g_x=$((wx + 12 + 102 * 28 / 60 + 3))
# The settings panel: 620 x 550 at (W - 628, 36); its tab row 28 high below
# the 8-pixel margin and the 30-high title with a 4-pixel gap; the page 8
# below the tab row, above the action row at 512. The tabs are told apart by
# their pages: the pointer's hover changes the tab row.
panel_x=$((wx + W - 628)); panel_y=$((wy + 36))
tab_top=$((panel_y + 8 + 30 + 4))
page_area="604x420+$((panel_x + 8))+$((tab_top + 28 + 8))"
hint_area="${W}x24+$wx+$((wy + H - 24))"

# 1. SETTINGS and its seven tabs.
panel_area="620x550+$panel_x+$panel_y"
shot settings-closed
crop "$outdir/standalone-settings-closed.png" "$panel_area" "$work/settings-closed.png"
click_until "$settings_x" "$header_y" looks_changed settings-open "$panel_area" "$work/settings-closed.png" \
    || fail "SETTINGS did not open the panel"
sleep 1
shot settings-open
# The tab pills' outlines along a row just inside their top edge: seven runs
# of pixels unlike the panel's background, left to right.
tabs=$(python3 "$hostdir/theme_probe.py" tabs "$outdir/standalone-settings-open.png" \
    $((panel_x + 8)) $((tab_top + 3)) 604)
set -- $tabs
[ "$#" = 7 ] || fail "found $# tab pills on the settings panel's tab row ($tabs)"
tab=0
for offset in $tabs; do
    if [ "$tab" = 0 ]; then
        # The tab open at first: its click changes nothing but the hover.
        click $((panel_x + 8 + offset)) $((tab_top + 14))
        sleep 1
        shot settings-tab0
        crop "$outdir/standalone-settings-tab0.png" "$page_area" "$work/settings-tab0.png"
    else
        click_until $((panel_x + 8 + offset)) $((tab_top + 14)) looks_changed "settings-tab$tab" "$page_area" "$previous" \
            || fail "tab $tab did not open"
    fi
    previous="$work/settings-tab$tab.png"
    tab=$((tab + 1))
done
click_until "$settings_x" "$header_y" looks_changed settings-closed-again "$page_area" "$previous" \
    || fail "SETTINGS did not close the panel"

# 2. SNAPSHOT: a PNG in ~/Pictures/Orvanta and a notice in the hint bar.
xdotool mousemove $((wx + W / 2)) $((wy + H / 2)); sleep 0.5
shot snapshot-before
crop "$outdir/standalone-snapshot-before.png" "$hint_area" "$work/hint-before.png"
png_written() { ls "$HOME"/Pictures/Orvanta/Orvanta-*.png >/dev/null 2>&1; }
click_until "$snapshot_x" "$header_y" png_written || fail "no PNG in ~/Pictures/Orvanta"
shot_until_changed snapshot-notice "$hint_area" "$work/hint-before.png" || fail "the hint bar did not change after SNAPSHOT"
png=$(ls "$HOME"/Pictures/Orvanta/Orvanta-*.png | head -1)
echo "snapshot $(basename "$png"): $(identify -format "%wx%h" "$png"); opened: $(cat "$work/opened.txt" 2>/dev/null)"
cp "$png" "$outdir/standalone-snapshot-file.png"

# 3. The game fills the editor; its 224 x 256 playfield, scaled to 0.86 of the
# editor, is centred, and the cannon's 8-unit row starts 18 units above its
# bottom. The driver's check finds the cannon in that row.
# The game is told by the middle of the editor: elsewhere the window changes
# now and then without any click (seen with the click left out).
middle_area="400x200+$((wx + W / 2 - 200))+$((wy + H / 2 - 100))"
shot game-closed
crop "$outdir/standalone-game-closed.png" "$middle_area" "$work/game-closed.png"
click_until "$g_x" "$header_y" looks_changed game-open "$middle_area" "$work/game-closed.png" \
    || fail "the logo's g did not open the game"
sleep 1.5
band=$(python3 -c "
w, h = $W, $H
s = min(h / 256, w / 224) * 0.86
fx, fy = w / 2 - 112 * s, h / 2 - 128 * s
import math
top = math.floor(fy + s * 238); bottom = math.ceil(fy + s * 246)
left = math.floor(fx) + 4; right = math.ceil(fx + 224 * s) - 4
print($wx + left, $wy + top, right - left, bottom - top)")
echo "cannonBand=$band" >"$work/state.txt"
shot game-before
xdotool keydown Left; sleep 0.5; xdotool keyup Left
sleep 0.3
shot game-after
"$overlaysdriver" --cannon-moved "$outdir/standalone-game-before.png" "$outdir/standalone-game-after.png" "$work/state.txt" \
    || fail "the screenshots do not show the cannon moved left (band $band)"
xdotool key Escape
sleep 0.5
kill "$spid" 2>/dev/null; wait "$spid" 2>/dev/null
exit 0
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$standalone" "$overlaysdriver" "$outdir" "$work" \
    "$(cd "$(dirname "$0")" && pwd)" || exit 1
echo "standalone overlays test passed; screenshots in $outdir"
