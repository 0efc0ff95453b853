# Sourced by the parts of window tests that run under the virtual X server:
# starting the real program and finding its window, clicks that are repeated
# until what they change shows, closing it as a window manager's close button
# does, reading the settings it stored, and the report lines of the checks
# (which set `status` to 1 on a failure).

status=0
program_pid=""
window=""

# The pointer arrives first, so the press lands on a component that saw it enter.
click() { xdotool mousemove "$1" "$2" >/dev/null 2>&1; sleep 0.3; xdotool click 1 >/dev/null 2>&1; }
# Waits up to 10 s (a few more when CHECK takes time) for CHECK, a command
# with its arguments, to hold.
shows() { shows_within 10 "$@"; }
shows_within() { local n=$(($1 * 2)); shift; for _ in $(seq 1 "$n"); do "$@" && return 0; sleep 0.5; done; return 1; }
# file_shows FILE: waits up to a minute for FILE. JUCE syncs a file it writes
# to the disk before the write returns, and a loaded machine's disk has kept
# the program's message thread in that sync for more than ten seconds.
file_shows() { shows_within 60 test -f "$1"; }
# click_until X Y CHECK...: clicks (X, Y) until CHECK shows, three times at
# most: a loaded machine now and then loses a click that arrives while the
# program is busy. A click that was only late shows within the wait, so it is
# not repeated, which would undo a toggle.
click_until() {
    local x="$1" y="$2"; shift 2
    for _ in 1 2 3; do
        click "$x" "$y"
        shows "$@" && return 0
    done
    return 1
}
# act_until ACTION CHECK...: the same for ACTION, a command without arguments
# (a press held on a menu item, a click that gives the keyboard and the keys).
act_until() {
    local action="$1"; shift
    for _ in 1 2 3; do
        "$action"
        shows "$@" && return 0
    done
    return 1
}
# Whether a visible window is named exactly NAME.
window_shows() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

check() { if [ "$2" = "$3" ]; then echo "  ok   $1 ($2)"; else echo "  FAIL $1: got $2, expected $3"; status=1; fi; }
holds() { if eval "$2"; then echo "  ok   $1"; else echo "  FAIL $1 ($2)"; status=1; fi; }

# start_program PROGRAM LOG: starts the program with the pointer out of the
# way (in the screen's bottom right corner) and waits for its window to show
# and paint; sets program_pid and window.
start_program() {
    xdotool mousemove 1919 1079 >/dev/null 2>&1
    "$1" >>"$2" 2>&1 &
    program_pid=$!
    window=""
    for _ in $(seq 1 120); do
        kill -0 "$program_pid" 2>/dev/null || { echo "the program exited early"; grep -v BadAtom "$2" | tail -20; exit 1; }
        window=$(xdotool search --onlyvisible --name "^Orvanta$" 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.5
    done
    [ -n "$window" ] || { echo "no program window"; kill "$program_pid"; exit 1; }
    sleep 3
}

# close_program CLOSEWINDOW: asks the window to close (the program saves and
# quits) and waits for the program to end.
close_program() {
    "$1" "$window" || { echo "the close request was not sent"; status=1; }
    for _ in $(seq 1 40); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.25
    done
    kill -0 "$program_pid" 2>/dev/null && { echo "the program did not quit"; kill "$program_pid"; status=1; }
    wait "$program_pid" 2>/dev/null
}

# stored FILE KEY: a value of a JUCE properties file, "none" without one.
stored() {
    python3 - "$1" "$2" <<'PY'
import sys, xml.etree.ElementTree as ET
try:
    root = ET.parse(sys.argv[1]).getroot()
except Exception:
    print("none"); sys.exit(0)
print(next((v.get("val") for v in root.iter("VALUE") if v.get("name") == sys.argv[2]), "none"))
PY
}

# edit_saved_display NAME=VALUE...: changes attributes of the "Display" tree in
# the plug-in state the standalone saved in $HOME/.config/Orvanta.settings, as
# a project saved with them would hold them.
edit_saved_display() {
    python3 - "$HOME/.config/Orvanta.settings" "$@" <<'PY'
import struct, sys, xml.etree.ElementTree as ET
settings = sys.argv[1]
changes = dict(a.split("=", 1) for a in sys.argv[2:])
# JUCE's base64 form: "<size>.<text>" in its own alphabet.
alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
tree = ET.parse(settings); root = tree.getroot()
value = next(v for v in root.iter("VALUE") if v.get("name") == "filterState")
size, text = value.get("val").split(".", 1)
bits = 0
for i, ch in enumerate(text):
    bits |= alphabet.index(ch) << (6 * i)
data = bits.to_bytes((len(text) * 6 + 7) // 8, "little")[:int(size)]
length = struct.unpack("<I", data[4:8])[0]
plugin = ET.fromstring(data[8:8 + length].decode("utf-8"))
display = plugin.find("Display")
for k, v in changes.items():
    display.set(k, v)
body = ET.tostring(plugin, encoding="utf-8")
if body.startswith(b"<?xml"):
    body = body[body.index(b"?>") + 2:]
block = data[:4] + struct.pack("<I", len(body)) + body + b"\0"
bits = int.from_bytes(block, "little")
chars = (len(block) * 8 + 5) // 6
value.set("val", str(len(block)) + "." + "".join(alphabet[(bits >> (6 * i)) & 63] for i in range(chars)))
tree.write(settings, encoding="UTF-8", xml_declaration=True)
PY
}
