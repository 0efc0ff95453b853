#!/usr/bin/env bash
# CPU of the real standalone program, as % of one core: the program under a
# virtual X server on a JACK server's dummy driver (48 kHz, 512-sample periods),
# its outputs unmuted in its own settings file (no feedback notice above the
# editor). Each phase is measured from the process's own CPU time
# (/proc/<pid>/stat utime + stime) over a window of SECONDS, REPEATS times, and
# the median printed with the load average beside it: a loaded machine raises
# every figure (up to twice at a load of 20 on 8 cores), so compare only
# figures taken at a like load.
#
#   bench/standalone_cpu.sh <path to the Orvanta standalone> [SECONDS] [REPEATS]
#
# Phases:
#   silence  nothing connected to the inputs: a block of zeros every cycle
#   sine     jack_simple_client's two sines (240 Hz, 720 Hz) into in_1 and in_2
#   frozen   the sine playing, the views frozen (key Z)
#   scope, waterfall  the sine playing, the oscilloscope or the waterfall shown
#            (key V steps the view)
#   settled  the sine disconnected again, once the traces have fallen back
#            and settled at the floor
#   scope-0, wtf-0  silence in the oscilloscope and in the waterfall
set -u
program="${1:?usage: $0 <Orvanta standalone> [seconds] [repeats]}"
seconds="${2:-10}"
repeats="${3:-3}"
[ -x "$program" ] || { echo "not an executable: $program"; exit 1; }
for tool in jackd jack_wait jack_lsp jack_connect jack_disconnect jack_simple_client xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (packages jackd2, xvfb, xdotool)"; exit 1; }
done

work=$(mktemp -d)
jack_pid=""
cleanup() {
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A server and a home of our own: other JACK users and the user's settings
# stay untouched.
export JACK_DEFAULT_SERVER="orvanta-bench-$$"
export JACK_NO_AUDIO_RESERVATION=1
export HOME="$work/home"
mkdir -p "$HOME/.config"
# JUCE's standalone wrapper mutes its input until told otherwise.
cat >"$HOME/.config/Orvanta.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

started=0
for attempt in 1 2 3; do
    jackd -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
    jack_pid=$!
    if jack_wait -w -t 20 >/dev/null 2>&1; then
        started=1
        break
    fi
    kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    jack_pid=""
done
[ "$started" = 1 ] || { echo "the JACK server did not start:"; cat "$work/jackd.log"; exit 1; }

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
program="$1"; seconds="$2"; repeats="$3"; work="$4"
ticks_per_second=$(getconf CLK_TCK)
# The pointer stays off the window: no hover readout.
xdotool mousemove 1919 1079 >/dev/null 2>&1

"$program" >"$work/program.log" 2>&1 &
pid=$!
sine_pid=""
finish() {
    [ -n "$sine_pid" ] && kill "$sine_pid" 2>/dev/null
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
trap finish EXIT

window=""
for _ in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || { echo "the program exited early:"; cat "$work/program.log"; exit 1; }
    window=$(xdotool search --onlyvisible --name "Orvanta" 2>/dev/null | head -n 1)
    [ -n "$window" ] && jack_lsp 2>/dev/null | grep -q '^Orvanta:in_' && break
    window=""
    sleep 0.5
done
[ -n "$window" ] || { echo "no window, or the program did not join the JACK server"; jack_lsp; exit 1; }
size=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
inputs=($(jack_lsp 2>/dev/null | grep '^Orvanta:in_' | head -n 2))

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# CPU ticks of each thread, the message thread (the process's first) named so.
thread_ticks() {
    local t
    for t in /proc/$pid/task/*; do
        local name
        name=$(tr ' ' '_' <"$t/comm")
        [ "$(basename "$t")" = "$pid" ] && name=message
        echo "$(basename "$t") $name $(awk '{ print $14 + $15 }' "$t/stat")"
    done | sort
}

measure() { # phase name
    local values=() i t0 t1
    for i in $(seq 1 "$repeats"); do
        thread_ticks >"$work/threads0"
        t0=$(cpu_ticks)
        sleep "$seconds"
        t1=$(cpu_ticks)
        thread_ticks >"$work/threads1"
        values+=("$(awk -v d=$((t1 - t0)) -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / hz / s }')")
    done
    local median
    median=$(printf '%s\n' "${values[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    printf '%-9s %6s %% of one core (median of %s: %s)  window %s  load %s\n' "$1" "$median" "$repeats" \
        "${values[*]}" "$size" "$(cut -d ' ' -f 1-3 /proc/loadavg)"
    # Where the last window's time went, by thread.
    join "$work/threads0" "$work/threads1" | awk -v hz="$ticks_per_second" -v s="$seconds" \
        '{ share[$2] += 100 * ($5 - $3) / hz / s } END { for (n in share) if (share[n] > 0) printf "           %s %.2f %%\n", n, share[n] }' \
        | sort -k2 -g -r
}

sleep 3 # the first frames and the first analyses
measure silence

jack_simple_client >"$work/sine.log" 2>&1 &
sine_pid=$!
for _ in $(seq 1 40); do
    jack_lsp 2>/dev/null | grep -q '^jack_simple_client:output2' && break
    sleep 0.25
done
jack_connect jack_simple_client:output1 "${inputs[0]}" || exit 1
jack_connect jack_simple_client:output2 "${inputs[1]}" || exit 1
sleep 2
measure sine

# The default keys: Z freezes the views, V steps to the next view.
xdotool key z
sleep 1
measure frozen
xdotool key z
xdotool key v
sleep 2
measure scope
xdotool key v
sleep 2
measure waterfall
xdotool key v
sleep 1

jack_disconnect jack_simple_client:output1 "${inputs[0]}"
jack_disconnect jack_simple_client:output2 "${inputs[1]}"
# The traces fall back to the floor at the default decay within about 15 s.
sleep 20
measure settled
xdotool key v
sleep 3
measure scope-0
xdotool key v
sleep 3
measure wtf-0
INNER
chmod +x "$inner"

echo "Orvanta standalone, JACK dummy 48000 Hz / 512, $seconds s windows, $(nproc) cores"
xvfb-run -a -s "-screen 0 1920x1080x24" "$inner" "$program" "$seconds" "$repeats" "$work" 2>&1 | grep -v BadAtom
exit "${PIPESTATUS[0]}"
