#!/usr/bin/env bash
# The real standalone program started with settings files made to hurt, as a
# user who copied them from someone else would have them, under a virtual X
# server on a JACK server with its dummy driver. Parsed, each took the program
# down at every start until the user deleted it by hand:
#  1. both settings files (the program's own and the standalone window's)
#     nested 150 000 elements deep: the program starts, each file is kept
#     aside unread as ".bak" exactly as it was, and the program quits saving
#     fresh files;
#  2. the window's audio setup as a value's text nested as deep, its markup
#     written as it is (which JUCE's reader takes as text, but which is no
#     XML): the file is kept aside unread as in 1;
#  3. the setup nested 10 000 deep, written as entities as JUCE writes markup
#     in a value: the file itself reads, and the program starts and forgets
#     the setup only, keeping the file's other values;
#  4. the same setup of 600 000 entities: reading a value of that many took
#     seconds each time, and the program reads the file three times; now read
#     in time linear in its length, the file reads, and the program forgets
#     the setup only, as in 3;
#  5. both files nested too deep, and a folder with something in it where
#     each would be kept aside: the program starts, and neither file is read
#     nor written;
#  6. both files with a byte that claims the three after it, the start of a
#     comment, followed by 1 000 000 nested elements: a check that read the
#     text as characters saw a comment, the reader nested elements; both are
#     kept aside unread as in 1.
# And files that are no damage, which must read whole:
#  7. the program's own file saved by a text editor as UTF-16 with a
#     byte-order mark, and recent files whose names JUCE reads as a lone
#     surrogate and as a character past U+10FFFF, written as JUCE writes
#     them: neither file is kept aside, and the values are kept;
#  8. both files as costly to read as their limits allow: the window's with a
#     value of 4 MB of character numbers, the program's own with a thousand
#     keys alike but for their ends: the program starts about as fast as
#     with its own small files, and neither file is kept aside.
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
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n<VALUE name="shouldMuteInput" val="0"/>\n\xf1<!--'
    python3 -c 'print("<b>" * 1000000)'
    printf '</PROPERTIES>\n'
} >"$work/lead-byte.settings"
setup_file() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n<VALUE name="shouldMuteInput" val="0"/>\n<VALUE name="audioSetup" val="%s"/>\n</PROPERTIES>\n' "$1"
}
setup_file "$deep" >"$work/setup.settings"
setup_file "$(python3 -c 'print("&lt;a&gt;" * 10000 + "&lt;/a&gt;" * 10000)')" >"$work/escaped.settings"
setup_file "$(python3 -c 'print("&lt;a&gt;" * 150000 + "&lt;/a&gt;" * 150000)')" >"$work/entities.settings"
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
head = '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
# As a text editor leaves it: characters as they are, in UTF-16 with a mark.
text = (head + '<VALUE name="splitView" val="1"/>\n'
        + '<VALUE name="refRecentFiles" val="/music/\u00e9t\u00e9 \u97f3.wav"/>\n</PROPERTIES>\n')
open(work + "/utf16.settings", "wb").write(text.encode("utf-16"))
# As JUCE writes the names of files whose bytes are ED A0 80 and F4 90 80 80.
open(work + "/odd-names.settings", "w").write(
    head + '<VALUE name="splitView" val="1"/>\n'
    + '<VALUE name="refRecentFiles" val="/music/lone &#55296;.wav&#10;/music/past &#1114112;.wav"/>\n</PROPERTIES>\n')
open(work + "/costly-window.settings", "w").write(
    head + '<VALUE name="shouldMuteInput" val="0"/>\n<VALUE name="costly" val="'
    + "&#1114111;" * 380000 + '"/>\n</PROPERTIES>\n')
open(work + "/costly-own.settings", "w").write(
    head + "".join('<VALUE name="%s%d" val="1"/>\n' % ("k" * 11, i) for i in range(1000)) + '</PROPERTIES>\n')
PY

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

# 2. The audio setup's own markup nested too deep, written as it is.
rm -f "$window_file.bak"
cp "$work/setup.settings" "$window_file"
start_program "$standalone" "$work/standalone.log"
import -window root "$outdir/damaged-settings-audio-setup.png"
holds "the program runs with an audio setup nested 150 000 deep" 'kill -0 "$program_pid"'
holds "the window's file is kept aside as it was" 'cmp -s "$window_file.bak" "$work/setup.settings"'
close_program "$closewindow"
holds "the window's settings are saved afresh" '[ "$(wc -c <"$window_file")" -lt 100000 ]'

# 3. The audio setup nested too deep, written as entities.
rm -f "$window_file.bak"
cp "$work/escaped.settings" "$window_file"
start_program "$standalone" "$work/standalone.log"
import -window root "$outdir/damaged-settings-escaped-setup.png"
holds "the program runs with an audio setup nested 10 000 deep" 'kill -0 "$program_pid"'
close_program "$closewindow"
check "the other values are kept" "$(stored "$window_file" shouldMuteInput)" 0
holds "the file is not kept aside" '[ ! -e "$window_file.bak" ]'
holds "the audio setup saved is the program's own" '[ "$(wc -c <"$window_file")" -lt 100000 ]'

# 4. The audio setup written as 600 000 entities.
cp "$work/entities.settings" "$window_file"
start_program "$standalone" "$work/standalone.log"
import -window root "$outdir/damaged-settings-entities.png"
holds "the program runs with an audio setup of 600 000 entities" 'kill -0 "$program_pid"'
close_program "$closewindow"
check "the other values are kept" "$(stored "$window_file" shouldMuteInput)" 0
holds "the file is not kept aside" '[ ! -e "$window_file.bak" ]'
holds "the audio setup saved is the program's own" '[ "$(wc -c <"$window_file")" -lt 100000 ]'

# 5. Both files nested too deep, and nowhere to keep them aside.
for file in "$window_file" "$own"; do
    rm -rf "$file.bak"
    cp "$work/deep.settings" "$file"
    mkdir -p "$file.bak" && touch "$file.bak/in-the-way"
done
start_program "$standalone" "$work/standalone.log"
import -window root "$outdir/damaged-settings-blocked.png"
holds "the program runs with both files nested too deep and nowhere to keep them" 'kill -0 "$program_pid"'
close_program "$closewindow"
holds "the window's file is left as it was" 'cmp -s "$window_file" "$work/deep.settings"'
holds "the program's own file is left as it was" 'cmp -s "$own" "$work/deep.settings"'

# 6. A lead byte before a comment, then nesting a million deep.
for file in "$window_file" "$own"; do
    rm -rf "$file.bak"
    cp "$work/lead-byte.settings" "$file"
done
start_program "$standalone" "$work/standalone.log"
import -window root "$outdir/damaged-settings-lead-byte.png"
holds "the program runs with a lead byte before a comment and a million nested" 'kill -0 "$program_pid"'
holds "the window's file is kept aside as it was" 'cmp -s "$window_file.bak" "$work/lead-byte.settings"'
holds "the program's own file is kept aside as it was" 'cmp -s "$own.bak" "$work/lead-byte.settings"'
close_program "$closewindow"

# A start with the program's own small files, for the time it takes.
rm -rf "$window_file" "$own" "$window_file.bak" "$own.bak"
seconds_since() { python3 -c 'import sys, time; print(round(time.time() - float(sys.argv[1]), 2))' "$1"; }
started=$(date +%s.%N)
start_program "$standalone" "$work/standalone.log"
plain_start=$(seconds_since "$started")
close_program "$closewindow"

# 7. UTF-16, and file names that are no Unicode.
cp "$work/utf16.settings" "$own"
start_program "$standalone" "$work/standalone.log"
import -window root "$outdir/damaged-settings-utf16.png"
holds "the program runs with its settings in UTF-16" 'kill -0 "$program_pid"'
close_program "$closewindow"
holds "the UTF-16 file is read, not kept aside" '[ ! -e "$own.bak" ]'
holds "its values are kept" 'cmp -s "$own" "$work/utf16.settings" || [ "$(stored "$own" splitView)" = 1 ]'
cp "$work/odd-names.settings" "$own"
start_program "$standalone" "$work/standalone.log"
holds "the program runs with recent files of names that are no Unicode" 'kill -0 "$program_pid"'
close_program "$closewindow"
holds "that file is read, not kept aside" '[ ! -e "$own.bak" ]'
holds "its recent files are kept" 'grep -q "&#55296;" "$own" && grep -q "&#1114112;" "$own"'

# 8. Both files as costly to read as the limits allow.
cp "$work/costly-window.settings" "$window_file"
cp "$work/costly-own.settings" "$own"
started=$(date +%s.%N)
start_program "$standalone" "$work/standalone.log"
costly_start=$(seconds_since "$started")
import -window root "$outdir/damaged-settings-costly.png"
echo "  started in $costly_start s with the costliest files, in $plain_start s with its own"
holds "the program starts about as fast as with its own files" \
    'python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) + 5 else 1)" "$costly_start" "$plain_start"'
close_program "$closewindow"
holds "neither costly file is kept aside" '[ ! -e "$own.bak" ] && [ ! -e "$window_file.bak" ]'
check "the window's other values are kept" "$(stored "$window_file" shouldMuteInput)" 0
exit "$status"
INNER
chmod +x "$inner"

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$inner" "$standalone" "$closewindow" "$outdir" "$work" \
    "$here/program_session.sh" || exit 1
echo "damaged settings start test passed; screenshots in $outdir"
