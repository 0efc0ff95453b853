#!/usr/bin/env bash
# Starts a JACK server on its dummy driver and, under a virtual X server, the
# spectrum driver (the processor and editor on JACK, test signal pink noise
# then a 1 kHz sine) and the standalone program. Screenshots of both stages go
# to the output folder; the driver's check compares the drawn trace with the
# frequency axis. The standalone must join the same JACK server and show its
# window.
set -u
driver="$1"
standalone="$2"
outdir="$3"
sine_hz=1000
mkdir -p "$outdir"
rm -f "$outdir"/spectrum-pink.png "$outdir"/spectrum-sine.png "$outdir"/standalone-jack.png

source "$(dirname "$0")/jack_server.sh"

work=$(mktemp -d)
jack_pid=""
cleanup() {
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A server of our own, so parallel runs and other JACK users do not meet.
export JACK_DEFAULT_SERVER="orvanta-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
HOME="$work/home"
export HOME
mkdir -p "$HOME"

# A loaded machine (a parallel build, other test processes) can keep the
# server from coming up in time: it gets three tries.
start_dummy_jack_server || exit 1

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
driver="$1"; standalone="$2"; outdir="$3"; sine_hz="$4"; work="$5"
run="$work/run"; mkdir -p "$run"
# The pointer starts in the middle of the screen, over the plot; the hover
# readout belongs to no screenshot here.
xdotool mousemove 1919 1079 >/dev/null 2>&1

wait_for() { # file, seconds
    for _ in $(seq 1 $(( $2 * 4 ))); do
        [ -s "$1" ] && return 0
        kill -0 "$pid" 2>/dev/null || { echo "the driver exited early"; return 1; }
        sleep 0.25
    done
    echo "no $1 after $2 s"; return 1
}

"$driver" --run "$run" "$sine_hz" >"$work/driver.log" 2>&1 &
pid=$!
status=0
if wait_for "$run/pink.txt" 60; then
    import -window root "$outdir/spectrum-pink.png"
    touch "$run/pink.done"
    if wait_for "$run/sine.txt" 60; then
        import -window root "$outdir/spectrum-sine.png"
        jack_lsp -c >"$work/ports.txt" 2>&1
    else
        status=1
    fi
    touch "$run/sine.done"
else
    status=1
fi
wait "$pid" || status=1
# Without a window manager JUCE reports every lookup of the window-state atom.
grep -v "BadAtom" "$work/driver.log"
[ "$status" -eq 0 ] || exit 1

echo "JACK connections while the driver played:"; cat "$work/ports.txt"
cp "$run/pink.txt" "$outdir/spectrum-pink.txt"
cp "$run/sine.txt" "$outdir/spectrum-sine.txt"
"$driver" --check "$outdir/spectrum-pink.png" "$run/pink.txt" pink "$sine_hz" || exit 1
"$driver" --check "$outdir/spectrum-sine.png" "$run/sine.txt" sine "$sine_hz" || exit 1

# The standalone program on the same server: its ports must appear and its
# window must show.
"$standalone" >"$work/standalone.log" 2>&1 &
spid=$!
joined=""
for _ in $(seq 1 120); do
    kill -0 "$spid" 2>/dev/null || { echo "the standalone exited early"; cat "$work/standalone.log"; exit 1; }
    if xdotool search --onlyvisible --name "Orvanta" >/dev/null 2>&1 && jack_lsp 2>/dev/null | grep -qv '^system:'; then
        joined=1; break
    fi
    sleep 0.5
done
sleep 2
jack_lsp -c >"$work/standalone-ports.txt" 2>&1
import -window root "$outdir/standalone-jack.png"
kill "$spid" 2>/dev/null; wait "$spid" 2>/dev/null
[ -n "$joined" ] || { echo "the standalone did not join the JACK server:"; cat "$work/standalone-ports.txt"; exit 1; }
echo "JACK ports with the standalone running:"; cat "$work/standalone-ports.txt"
exit 0
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$driver" "$standalone" "$outdir" "$sine_hz" "$work" || exit 1
echo "spectrum window test passed; screenshots in $outdir"
