#!/usr/bin/env bash
# Under a virtual X server: the built plug-in in a VST3 host whose transport
# plays at 120 bpm in real time, with the editor on the oscilloscope locked to
# the transport, in four scenes: steady play in blocks of 1000 and of 4096
# samples, a host loop that ends off the window's grid, and a stop with blocks
# sent while stopped followed by a start at the next bar. Once the transport
# has stopped for good, each screenshot must show every part of the window at
# the height of the pass the host last played there, up to the window's end.
set -u
host="$1"
outdir="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/scope-*.png "$outdir"/scope-*.txt "$outdir"/scope-*.done
outdir=$(cd "$outdir" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
host="$1"; outdir="$2"; here="$3"; work="$4"
status=0
for name in 1000 4096 loop restart; do
    scene="scope-$name"
    "$host" "$name" "$outdir" >"$work/$scene.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
        [ -e "$outdir/$scene.txt" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -e "$outdir/$scene.txt" ]; then
        echo "$scene: the host wrote no report"; grep -v BadAtom "$work/$scene.log"; status=1; continue
    fi
    import -window root "$outdir/$scene.png"
    echo "$scene: plot $(sed -n 's/^plot=//p' "$outdir/$scene.txt"), stopped at" \
        "$(sed -n 's/^head=//p' "$outdir/$scene.txt") of the window"
    python3 "$here/scope_probe.py" "$outdir/$scene.png" "$outdir/$scene.txt" || status=1
    touch "$outdir/$scene.done"
    wait "$pid" || { echo "$scene: the host failed"; grep -v BadAtom "$work/$scene.log"; status=1; }
done
exit "$status"
INNER
chmod +x "$inner"

# The pointer rests at the screen's centre (this Xvfb does not move it for
# xdotool): on a screen this wide it lies right of the editor, so no dB readout
# covers the trace.
xvfb-run -a -s "-screen 0 2560x1440x24" "$inner" "$host" "$outdir" "$here" "$work" || exit 1
echo "the oscilloscope shows every pass where the host played it; screenshots in $outdir"
