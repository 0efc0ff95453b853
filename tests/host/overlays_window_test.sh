#!/usr/bin/env bash
# Under a virtual X server, the editor's overlays driven with real mouse and
# key events from xdotool (the driver shows the editor with its header bar):
#  1. SNAPSHOT writes a 2200 x 1260 PNG into ~/Pictures/Orvanta (a temporary
#     HOME) and the hint bar says "Saved to Pictures/Orvanta";
#  2. SETTINGS opens the settings panel; each of its seven tabs is clicked and
#     photographed;
#  3. the logo's "g" opens the game; holding Left for half a second moves the
#     cannon left (two screenshots of the cannon row).
set -u
driver="$1"
outdir="$2"
mkdir -p "$outdir"
rm -f "$outdir"/overlays-*.png

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
HOME="$work/home"
export HOME
mkdir -p "$HOME/.config/Vexlune/Orvanta" "$HOME/Pictures"
# The file manager the snapshot opens: record instead of starting one.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
echo "\$@" >>"$work/opened.txt"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
driver="$1"; outdir="$2"; work="$3"
run="$work/run"; mkdir -p "$run"
xdotool mousemove 1919 1079 >/dev/null 2>&1

"$driver" --run "$run" >"$work/driver.log" 2>&1 &
pid=$!
fail() { echo "FAILED: $*"; uniq -c "$work/await.log" | tail -5; grep -v BadAtom "$work/driver.log"; touch "$run/quit"; wait "$pid"; exit 1; }
value() { sed -n "s/^$1=//p" "$run/state.txt" 2>/dev/null; }
# Waits until the state has key=expected (up to 20 s).
await() {
    for _ in $(seq 1 200); do
        [ "$(value "$1")" = "$2" ] && return 0
        echo "  waiting for $1=$2: $(value "$1")" >>"$work/await.log"
        sleep 0.1
    done
    return 1
}
# The pointer arrives first, so the press lands on a component that saw it enter.
click() { xdotool mousemove $1 >/dev/null 2>&1; sleep 0.2; xdotool click 1 >/dev/null 2>&1; }
# Clicks POSITION until the state has key=expected: a loaded machine can lose a
# click that arrives while the window is still busy drawing the last one. A
# click that was only late shows within the 10 s wait, so it is not repeated,
# which would undo a toggle.
click_until() {
    for _ in 1 2 3; do
        click "$1"
        for _ in $(seq 1 100); do
            [ "$(value "$2")" = "$3" ] && return 0
            echo "  waiting for $2=$3: $(value "$2")" >>"$work/await.log"
            sleep 0.1
        done
    done
    return 1
}
shot() { import -window root "$outdir/overlays-$1.png"; }

for _ in $(seq 1 100); do [ -n "$(value g)" ] && break; sleep 0.1; done
[ -n "$(value g)" ] || fail "the driver's window did not show"
sleep 1

# 1. SNAPSHOT.
click_until "$(value snapshot)" hint "Saved to Pictures/Orvanta" || { shot snapshot-failed; ls -R "$HOME" >&2; cat "$run/state.txt"; fail "hint bar says '$(value hint)'"; }
shot snapshot-notice
png=$(ls "$HOME"/Pictures/Orvanta/Orvanta-*.png 2>/dev/null | head -1)
[ -n "$png" ] || fail "no PNG in ~/Pictures/Orvanta"
size=$(identify -format "%wx%h" "$png")
echo "snapshot $(basename "$png"): $size; hint bar: $(value hint); opened: $(cat "$work/opened.txt" 2>/dev/null)"
[ "$size" = "2200x1260" ] || fail "snapshot size $size"
cp "$png" "$outdir/overlays-snapshot-file.png"

# 2. SETTINGS and its seven tabs.
click_until "$(value settings)" settingsOpen 1 || fail "SETTINGS did not open the panel"
for tab in 0 1 2 3 4 5 6; do
    click_until "$(value tab$tab)" currentTab "$tab" || fail "tab $tab did not open"
    sleep 0.3
    shot "settings-tab$tab"
done
click_until "$(value settings)" settingsOpen 0 || fail "SETTINGS did not close the panel"

# 3. The game: the logo's "g", then Left held for half a second.
click_until "$(value g)" gameOpen 1 || fail "the logo's g did not open the game"
await gameFocus 1 || fail "the game has no keyboard focus"
sleep 0.5
cp "$run/state.txt" "$work/state-before.txt"
shot game-before
before=$(value cannonX)
xdotool keydown Left; sleep 0.5; xdotool keyup Left
sleep 0.2
shot game-after
after=$(value cannonX)
echo "cannon x in the playfield: $before before, $after after holding Left"
"$driver" --cannon-moved "$outdir/overlays-game-before.png" "$outdir/overlays-game-after.png" "$work/state-before.txt" \
    || fail "the screenshots do not show the cannon moved left"

xdotool key Escape
await gameOpen 0 || fail "Escape did not close the game"

touch "$run/quit"
wait "$pid"
exit 0
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$driver" "$outdir" "$work" || exit 1
echo "overlays window test passed; screenshots in $outdir"
