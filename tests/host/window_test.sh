#!/usr/bin/env bash
# Starts the standalone program under a virtual X server, waits for its window,
# takes a screenshot and fails when no window appears or the picture is blank.
set -u
program="$1"
outdir="$2"
mkdir -p "$outdir"
shot="$outdir/standalone.png"
rm -f "$shot"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

inner=$(mktemp)
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
program="$1"; shot="$2"
"$program" >/dev/null 2>&1 &
pid=$!
found=""
for _ in $(seq 1 120); do
    if ! kill -0 "$pid" 2>/dev/null; then echo "the program exited early"; exit 1; fi
    if xdotool search --onlyvisible --name "Orvanta" >/dev/null 2>&1; then found=1; break; fi
    sleep 0.5
done
if [ -z "$found" ]; then echo "no Orvanta window appeared"; kill "$pid"; exit 1; fi
sleep 3 # let the first frames paint
import -window root "$shot"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INNER
chmod +x "$inner"

HOME="$home" xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$program" "$shot" || { rm -f "$inner"; exit 1; }
rm -f "$inner"

[ -s "$shot" ] || { echo "no screenshot"; exit 1; }
# A blank picture has one colour: its standard deviation is 0.
deviation=$(convert "$shot" -colorspace Gray -format "%[fx:standard_deviation]" info:)
echo "screenshot $shot, grey standard deviation $deviation"
awk -v d="$deviation" 'BEGIN { exit !(d > 0.01) }' || { echo "the screenshot is blank"; exit 1; }
echo "window test passed"
