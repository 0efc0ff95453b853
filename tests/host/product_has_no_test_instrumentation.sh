#!/usr/bin/env bash
# The plug-in module and the program must carry none of our own thread-local
# state: the test build marks the audio thread through one, and in a module a
# host dlopens, a host thread's first touch of it may allocate inside glibc.
# JUCE's own thread-locals are not ours to remove and are not looked at.
set -u
status=0
for binary in "$@"; do
    if [ ! -f "$binary" ]; then
        echo "missing: $binary"
        status=1
        continue
    fi
    # Defined (not imported) thread-local symbols in our namespace.
    ours=$(readelf -sW --demangle "$binary" | awk '$4 == "TLS" && $7 != "UND"' | grep -F ' orvanta::' || true)
    if [ -n "$ours" ]; then
        echo "$binary holds thread-local state of ours:"
        echo "$ours"
        status=1
    fi
done
exit $status
