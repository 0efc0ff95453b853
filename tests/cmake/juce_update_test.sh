#!/usr/bin/env bash
# The patched copy of JUCE's VST3 wrapper follows the JUCE the build folder is
# configured against, as an update of the system's juce-modules-source would
# move it. Played on a copy of the system's JUCE package in a scratch folder,
# configure steps only (nothing is compiled):
#  1. the copied JUCE sources and the patches are configure dependencies;
#  2. a configure with nothing changed leaves the patched copy untouched, so
#     nothing is compiled again; so does a JUCE source touched but unchanged;
#  3. a JUCE source whose content changed configures again, and the patched
#     copy holds the new content;
#  4. a change where a patch applies stops the build with the patch's message;
#  5. configured again against another JUCE, the folder takes that JUCE's
#     utility headers;
#  6. a file added beside a linked source configures again and is linked;
#  7. a folder linked before a patch touched it becomes the build's own, and
#     the patched copy is never written through the link into JUCE's files.
# Arguments: the source tree, JUCE_DIR and JUCE_MODULES_DIR of the system's JUCE.
set -u
src="$1"
juce_dir="$2"
modules="$3"
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect() {
    local what="$1"; shift
    if "$@"; then echo "  ok   $what"; else echo "  FAIL $what"; status=1; fi
}

# The copy: the package's files with its module folder moved into $work.
cp -r "$juce_dir" "$work/package"
cp -r "$modules" "$work/modules"
config="$work/package/JUCEConfig.cmake"
sed -i "s|$modules|$work/modules|g" "$config"
if ! grep -q "$work/modules" "$config" || grep -q "$modules" "$config"; then
    echo "  FAIL $config does not name its modules at $modules: this test does not know this JUCE"
    exit 1
fi

client="juce_audio_plugin_client"
wrapper="$client/VST3/juce_VST3_Wrapper.cpp"
copy="$work/build/juce-patched/$wrapper"
configure() {
    cmake -S "$src" -B "$work/build" -G Ninja -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=OFF \
        -DJUCE_DIR="$1" >"$work/configure.log" 2>&1
}
# What ninja does before a build: configure again if a configure dependency changed.
regenerate() { ninja -C "$work/build" build.ninja >"$work/regenerate.log" 2>&1; }
reconfigured() { grep -q "Re-running CMake" "$work/regenerate.log"; }
stamp() { stat -c %Y.%y "$copy"; }

expect "configured against the copy of JUCE" configure "$work/package" || { cat "$work/configure.log"; exit 1; }
depends_on() { ninja -C "$work/build" -t query build.ninja | grep -qxF "    | $1"; }
for file in "$work/modules/$wrapper" "$work/modules/$client/juce_audio_plugin_client_VST3.cpp" "$src"/cmake/patches/*.patch; do
    expect "configuring depends on ${file#"$work/"}" depends_on "$file"
done

# File times are compared to the nanosecond; a second passes between steps so
# that a rewrite would show even on a coarse file system.
before=$(stamp)
sleep 1
configure "$work/package"
expect "a second configure with nothing changed leaves the patched copy as it was" [ "$(stamp)" = "$before" ]
touch "$work/modules/$wrapper"
regenerate
expect "a touched JUCE source configures again" reconfigured
expect "and leaves the patched copy as it was" [ "$(stamp)" = "$before" ]

# An update: a line more, in JUCE's own CRLF line ends.
printf '// updated by the package\r\n' >>"$work/modules/$wrapper"
regenerate
expect "a changed JUCE source configures again" reconfigured
expect "and the patched copy holds the new content" grep -q "updated by the package" "$copy"
expect "still patched" grep -q "privateDataSize <= size" "$copy"

# An update that adds a file beside a linked one: the new file is linked too
# before anything compiles, as the copies may include it.
sleep 1
printf '// new in this update\n' >"$work/modules/$client/VST3/juce_VST3_Added.h"
regenerate
expect "a file added beside a linked source configures again" reconfigured
expect "and the new file is linked into the patched copy" \
    [ "$(readlink "$work/build/juce-patched/$client/VST3/juce_VST3_Added.h")" = "$work/modules/$client/VST3/juce_VST3_Added.h" ]

# A folder an earlier configure linked to JUCE's own, before a patch touched a
# file in it: the copy is written into a folder of the build's, never through
# the link into JUCE's files.
gui="juce_gui_basics/components"
rm -rf "$work/build/juce-patched/$gui"
ln -s "$work/modules/$gui" "$work/build/juce-patched/$gui"
configure "$work/package"
expect "a linked folder a patch touches becomes the build's own" [ ! -L "$work/build/juce-patched/$gui" ]
expect "and JUCE's own file stays as it was" cmp -s "$work/modules/$gui/juce_Component.cpp" "$modules/$gui/juce_Component.cpp"
expect "while the build's copy is patched" grep -q "ModalScopes" "$work/build/juce-patched/$gui/juce_Component.cpp"

# An update that rewrites the lines the state-trailer patch changes.
sed -i 's/size -= privateDataSize + jucePrivDataIdentifierSize/size -= jucePrivDataIdentifierSize + privateDataSize/' \
    "$work/modules/$wrapper"
expect "a JUCE update the patch no longer fits stops the build" eval '! regenerate'
# CMake wraps the message at spaces, where a longer path moves the breaks.
says() { tr -s ' \n' '  ' <"$work/regenerate.log" | grep -qF "$1"; }
expect "with the patch's message" says "juce-vst3-state-trailer.patch does not apply"

utility() { readlink "$work/build/juce-patched/$client/utility"; }
expect "the utility headers are the copy's" [ "$(utility)" = "$work/modules/$client/utility" ]
configure "$juce_dir"
expect "configured against the system's JUCE, they are the system's" [ "$(utility)" = "$modules/$client/utility" ]

exit $status
