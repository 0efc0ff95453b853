#!/usr/bin/env bash
# Under a virtual X server: the built plug-in in a VST3 host whose transport
# plays at 120 bpm, in blocks of 1000 and of 4096 samples, with the editor on
# the oscilloscope locked to the transport. Once the transport stops, each
# screenshot must show the trace up to the right end of the window.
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
for block in 1000 4096; do
    scene="scope-$block"
    "$host" "$block" "$outdir" >"$work/$scene.log" 2>&1 &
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
    plot=$(sed -n 's/^plot=//p' "$outdir/$scene.txt")
    head=$(sed -n 's/^head=//p' "$outdir/$scene.txt")
    echo "$scene: plot $plot, stopped at $head of the window"
    # shellcheck disable=SC2086
    python3 "$here/scope_probe.py" "$outdir/$scene.png" $plot "$head" || status=1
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
echo "the oscilloscope reaches the window's end; screenshots in $outdir"
