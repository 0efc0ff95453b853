#!/usr/bin/env bash
# Rows per second the real standalone's waterfall scrolls, read from its
# picture: the program under a virtual X server on a JACK server's dummy
# driver (48 kHz, the given periods, 512 and 4096 samples by default), the
# waterfall shown (key V twice) at its default 120 rows per second. A JACK
# client of our own (bench/pulse_client.c) plays a 240 Hz sine switched on
# and off every 0.25 s of the server's clock into the input, so the waterfall
# draws dashes 0.5 s apart: their spacing in rows over 0.5 s is the rows per
# second, whatever the timing of the screenshots (a loaded machine delays
# them). Several screenshots are read; they stay in the output folder.
#
#   bench/waterfall_speed.sh <Orvanta standalone> <outdir> [PERIOD ...]
set -u
standalone="${1:?usage: $0 <Orvanta standalone> <outdir> [period ...]}"
outdir="${2:?}"
shift 2
periods=("$@")
[ ${#periods[@]} -gt 0 ] || periods=(512 4096)
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$outdir"
for tool in cc jackd jack_wait jack_lsp jack_connect xvfb-run xdotool xwd convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (packages build-essential, jackd2, xvfb, xdotool, x11-apps, imagemagick)"; exit 1; }
done

source "$here/../tests/host/jack_server.sh"
begin_window_test wtf-speed
unmute_standalone_input
cc -O2 -o "$work/pulse" "$here/pulse_client.c" -ljack -lm || exit 1

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
standalone="$1"; outdir="$2"; work="$3"; here="$4"; period="$5"
source "$here/../tests/host/program_session.sh"
name="wtf-speed-p$period"

start_program "$standalone" "$work/standalone.log"
xdotool windowmove "$window" 0 0
xdotool mousemove 1919 1079
# V steps the view: spectrum, oscilloscope, waterfall.
xdotool key v
sleep 1
xdotool key v
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
input=$(jack_lsp 2>/dev/null | grep '^Orvanta:in_' | head -n 1)
[ -n "$input" ] || { echo "the program has no JACK input"; exit 1; }
jack_connect orvanta_pulse:out "$input" || exit 1
# The dashes fill the pane (about four seconds at 120 rows/s), then a few
# pictures of them.
sleep 8
for k in 1 2 3; do
    xwd -root -silent >"$work/$name-$k.xwd"
    convert "$work/$name-$k.xwd" -crop "${WIDTH}x$HEIGHT+0+0" +repage -depth 8 "$work/$name-$k.ppm"
    convert "$work/$name-$k.ppm" "$outdir/$name-$k.png"
    sleep 1
done
jack_disconnect orvanta_pulse:out "$input"
python3 "$here/waterfall_rows.py" "$period" 0.5 "$work/$name"-[123].ppm
kill "$program_pid"; wait "$program_pid" 2>/dev/null
INNER
chmod +x "$inner"

for period in "${periods[@]}"; do
    start_dummy_jack_server "$period" || exit 1
    "$work/pulse" >"$work/pulse.log" 2>&1 &
    pulse_pid=$!
    for _ in $(seq 1 40); do
        jack_lsp 2>/dev/null | grep -q '^orvanta_pulse:out' && break
        sleep 0.25
    done
    xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$standalone" "$outdir" "$work" "$here" "$period" 2>&1 \
        | grep -v BadAtom
    kill "$pulse_pid" 2>/dev/null; wait "$pulse_pid" 2>/dev/null
    kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null
    jack_pid=""
done
