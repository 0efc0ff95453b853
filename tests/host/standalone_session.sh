# Sourced by the inner scripts of the window tests that drive the real
# standalone under their virtual X server. The caller sets `standalone`,
# `outdir`, `work` and `shot_prefix` (the screenshots' file-name prefix).

source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"

# Starts the program and waits for its window; moves it to the top-left corner
# (a bare X server has no window manager to place it, and a click on a menu
# outside the program's window would not reach it). Sets spid, window, and
# the window's wx, wy, W and H.
start_standalone_at_origin() {
    start_program "$standalone" "$work/standalone.log"
    spid=$program_pid
    xdotool windowmove "$window" 0 0
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wx=$X; wy=$Y; W=$WIDTH; H=$HEIGHT
    echo "window at $wx,$wy size ${W}x$H"
}

fail() {
    echo "FAILED: $*"
    grep -v BadAtom "$work/standalone.log" | tail -20
    kill "$spid" 2>/dev/null; wait "$spid" 2>/dev/null
    exit 1
}

shot() { import -window root "$outdir/$shot_prefix$1.png"; }
crop() { convert "$1" -crop "$2" +repage "$3"; }
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != "0" ]; }
# Retries a check for up to 20 s: a Debug build on a loaded machine is slow.
within() { for _ in $(seq 1 40); do "$@" && return 0; sleep 0.5; done; return 1; }
# looks_changed NAME AREA SINCE: photographs NAME and tells whether its AREA
# differs from the crop SINCE; the crop is left in $work/NAME.png.
looks_changed() {
    shot "$1"
    crop "$outdir/$shot_prefix$1.png" "$2" "$work/$1.png"
    differs "$3" "$work/$1.png"
}
# Photographs NAME until its AREA differs from the crop SINCE (up to 20 s).
shot_until_changed() { within looks_changed "$@"; }
# The id of the visible window named exactly NAME, waiting up to 20 s.
window_named() {
    local id
    for _ in $(seq 1 40); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.5
    done
    return 1
}
# Waits up to SECONDS (20 by default) until no visible window is named NAME.
window_gone() {
    for _ in $(seq 1 $(( ${2:-20} * 2 ))); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.5
    done
    return 1
}
