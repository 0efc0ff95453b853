#!/usr/bin/env bash
# The real standalone program started with settings files made to hurt, as a
# user who copied them from someone else would have them, under a virtual X
# server on a JACK server with its dummy driver. Parsed, each took the program
# down at every start until the user deleted it by hand:
#  1. both settings files (the program's own and the standalone window's)
#     nested 150 000 elements deep: the program starts, each file is kept
#     aside unread as ".bak" exactly as it was, and the program quits saving
#     fresh files;
#  2. the window's audio setup as a value's text nested as deep (its markup
#     written as it is, which JUCE's reader takes, so the file's check sees
#     text): the program starts and forgets the setup only, keeping the
#     file's other values;
#  3. the same setup written as entities, as JUCE writes markup in a value:
#     reading a value of that many entities took seconds each time, and the
#     program reads the file three times; it is kept aside unread as in 1.
# Screenshots go to the output folder.
set -u
standalone="$1"
closewindow="$2"
outdir="$3"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$outdir"
rm -f "$outdir"/damaged-settings-*.png

source "$here/jack_server.sh"
prepare_window_test damaged-settings
start_dummy_jack_server || exit 1

deep=$(python3 -c 'print("<a>" * 150000 + "</a>" * 150000)')
mkdir -p "$HOME/.config/Vexlune/Orvanta"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n<VALUE name="shouldMuteInput" val="0"/>\n%s\n</PROPERTIES>\n' \
    "$deep" >"$work/deep.settings"
cp "$work/deep.settings" "$HOME/.config/Orvanta.settings"
cp "$work/deep.settings" "$HOME/.config/Vexlune/Orvanta/Orvanta.settings"
setup_file() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n<VALUE name="shouldMuteInput" val="0"/>\n<VALUE name="audioSetup" val="%s"/>\n</PROPERTIES>\n' "$1"
}
setup_file "$deep" >"$work/setup.settings"
setup_file "$(python3 -c 'print("&lt;a&gt;" * 150000 + "&lt;/a&gt;" * 150000)')" >"$work/entities.settings"

inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
standalone="$1"; closewindow="$2"; outdir="$3"; work="$4"
source "$5"
"$closewindow" --intern || { echo "cannot name the close request's atoms"; exit 1; }
own="$HOME/.config/Vexlune/Orvanta/Orvanta.settings"
window_file="$HOME/.config/Orvanta.settings"

# 1. Both files nested too deep.
start_program "$standalone" "$work/standalone.log"
import -window root "$outdir/damaged-settings-deep.png"
holds "the program runs with both files nested 150 000 deep" 'kill -0 "$program_pid"'
holds "the window's file is kept aside as it was" 'cmp -s "$window_file.bak" "$work/deep.settings"'
holds "the program's own file is kept aside as it was" 'cmp -s "$own.bak" "$work/deep.settings"'
close_program "$closewindow"
holds "the window's settings are saved afresh" \
    'python3 -c "import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])" "$window_file" && ! grep -q "<a>" "$window_file"'

# 2. The audio setup's own text nested too deep.
rm -f "$window_file.bak"
cp "$work/setup.settings" "$window_file"
start_program "$standalone" "$work/standalone.log"
import -window root "$outdir/damaged-settings-audio-setup.png"
holds "the program runs with an audio setup nested 150 000 deep" 'kill -0 "$program_pid"'
close_program "$closewindow"
check "the other values are kept" "$(stored "$window_file" shouldMuteInput)" 0
holds "the file is not kept aside" '[ ! -e "$window_file.bak" ]'
holds "the audio setup saved is the program's own" '[ "$(wc -c <"$window_file")" -lt 100000 ]'

# 3. The audio setup written as 600 000 entities.
cp "$work/entities.settings" "$window_file"
start_program "$standalone" "$work/standalone.log"
import -window root "$outdir/damaged-settings-entities.png"
holds "the program runs with an audio setup of 600 000 entities" 'kill -0 "$program_pid"'
holds "the window's file is kept aside as it was" 'cmp -s "$window_file.bak" "$work/entities.settings"'
close_program "$closewindow"
holds "the window's settings are saved afresh" '[ "$(wc -c <"$window_file")" -lt 100000 ]'
exit "$status"
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$inner" "$standalone" "$closewindow" "$outdir" "$work" \
    "$here/program_session.sh" || exit 1
echo "damaged settings start test passed; screenshots in $outdir"
