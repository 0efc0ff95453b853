#!/usr/bin/env bash
# Under a virtual X server with a JACK server on its dummy driver:
#  1. the real standalone program opens its editor at the saved size times the
#     saved UI scale (xdotool's window geometry);
#  2. the editor driver shows every view the editor holds in each theme with a
#     live signal; each scene is photographed into the output folder and
#     checked (theme background, live content in the view, keyboard focus).
set -u
driver="$1"
standalone="$2"
outdir="$3"
mkdir -p "$outdir"
rm -f "$outdir"/editor-*.png "$outdir"/standalone-saved-size.png

source "$(dirname "$0")/jack_server.sh"

begin_window_test editor-test

start_dummy_jack_server || exit 1

# The saved window: 1300 x 700 logical pixels at UI scale 1.25.
cat >"$HOME/.config/Vexlune/Orvanta/Orvanta.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="editorWidth" val="1300"/>
  <VALUE name="editorHeight" val="700"/>
  <VALUE name="uiScale" val="1.25"/>
</PROPERTIES>
XML
unmute_standalone_input

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
driver="$1"; standalone="$2"; outdir="$3"; work="$4"
xdotool mousemove 1919 1079 >/dev/null 2>&1

# 1. The standalone program at its saved size.
"$standalone" >"$work/standalone.log" 2>&1 &
spid=$!
window=""
for _ in $(seq 1 120); do
    kill -0 "$spid" 2>/dev/null || { echo "the standalone exited early"; cat "$work/standalone.log"; exit 1; }
    window=$(xdotool search --onlyvisible --name "Orvanta" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { echo "no standalone window"; exit 1; }
sleep 3
# Searched again: the first window found may be one the program replaced while
# it started.
window=$(xdotool search --onlyvisible --name "Orvanta" 2>/dev/null | head -1)
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
import -window root "$outdir/standalone-saved-size.png"
kill "$spid" 2>/dev/null; wait "$spid" 2>/dev/null
echo "standalone window geometry: $geometry (expected 1625x875)"
[ "$geometry" = "1625x875" ] || exit 1

# 2. Every view in every theme, live.
xdotool mousemove 1919 1079 >/dev/null 2>&1
run="$work/run"; mkdir -p "$run"
"$driver" --run "$run" >"$work/driver.log" 2>&1 &
pid=$!
status=0
for _ in $(seq 1 1200); do
    for report in "$run"/*.txt; do
        [ -e "$report" ] || continue
        scene=$(basename "$report" .txt)
        [ -e "$run/$scene.done" ] && continue
        import -window root "$outdir/editor-$scene.png"
        cp "$report" "$outdir/editor-$scene.txt"
        "$driver" --check "$outdir/editor-$scene.png" "$report" || status=1
        touch "$run/$scene.done"
    done
    [ -e "$run/finished" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
wait "$pid" || status=1
grep -v "BadAtom" "$work/driver.log"
[ -e "$run/finished" ] || { echo "the driver did not finish"; exit 1; }
ls "$outdir"/editor-*.png >/dev/null 2>&1 || { echo "no scene was photographed"; exit 1; }
exit "$status"
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$driver" "$standalone" "$outdir" "$work" || exit 1
echo "editor window test passed; screenshots in $outdir"
