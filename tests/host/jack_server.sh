# Sourced by the window-test scripts: a JACK server of the test's own on the
# dummy driver (48 kHz, 512-sample periods unless the caller asks for others). The caller sets `work` (its
# temporary folder) and JACK_DEFAULT_SERVER, and its exit trap ends `jack_pid`;
# `begin_window_test` does all three.

command -v jackd >/dev/null || { echo "jackd is missing (package jackd2)"; exit 1; }

# start_dummy_jack_server [PERIOD]: a loaded machine sometimes needs more
# than one try to bring the server up.
start_dummy_jack_server() {
    local attempt
    # A host test's inner part starts a server of the same period again
    # where the first has ended.
    echo "${1:-512}" >"$work/jack-period"
    for attempt in 1 2 3; do
        # A client the loaded machine holds up for more than jackd's default
        # half second would be shut out of the server mid-test.
        jackd -t 5000 -d dummy -r 48000 -p "${1:-512}" >"$work/jackd.log" 2>&1 &
        jack_pid=$!
        if jack_wait -w -t 20 >/dev/null 2>&1; then
            return 0
        fi
        echo "JACK server attempt $attempt did not start:"; cat "$work/jackd.log"
        kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
        jack_pid=""
    done
    echo "the JACK server did not start"
    return 1
}

# The usual frame of a window test: a temporary folder `work` (removed on exit,
# after the test's JACK server is ended), HOME inside it with the program's
# settings folder, and a JACK server name of the test's own, "orvanta-NAME-pid".
begin_window_test() {
    work=$(mktemp -d)
    jack_pid=""
    trap end_window_test EXIT
    export JACK_DEFAULT_SERVER="orvanta-$1-$$"
    export JACK_NO_AUDIO_RESERVATION=1
    HOME="$work/home"
    export HOME
    mkdir -p "$HOME/.config/Vexlune/Orvanta"
}

end_window_test() {
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$work"
}

# The standalone program's own settings with its outputs unmuted, so that no
# feedback notice sits above the editor.
unmute_standalone_input() {
    cat >"$HOME/.config/Orvanta.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML
}

# prepare_window_test NAME: the usual frame with a HOME that holds nothing at
# all, as on a new user's first start.
prepare_window_test() {
    begin_window_test "$1"
    rm -rf "$HOME/.config"
}
