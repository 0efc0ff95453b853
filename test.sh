#!/usr/bin/env bash
# Builds everything (plug-in, program, tests, benchmarks) and runs every test.
#   ./test.sh          debug build in build/debug
#   ./test.sh --tsan   ThreadSanitizer build in build/tsan
#   ./test.sh --asan   Address+UndefinedBehavior sanitizers in build/asan
#   ./test.sh --rtsan  RealtimeSanitizer (clang 22) in build/rtsan: the tests'
#                      audio-thread calls run in a real-time context
# Extra arguments after the mode go to ctest (e.g. -R Sink).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

dir=build/debug
options=(-DCMAKE_BUILD_TYPE=Debug)
case "${1:-}" in
    --tsan) dir=build/tsan; options+=(-DORVANTA_TSAN=ON -DORVANTA_BUILD_BENCH=OFF); shift ;;
    --asan) dir=build/asan; options+=(-DORVANTA_ASAN=ON -DORVANTA_BUILD_BENCH=OFF); shift ;;
    --rtsan)
        dir=build/rtsan
        options+=(-DORVANTA_RTSAN=ON -DORVANTA_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22)
        ORVANTA_PACKAGES+=("${ORVANTA_RTSAN_PACKAGES[@]}")
        shift ;;
esac

orvanta_install_packages
orvanta_setup_ccache
orvanta_configure_and_build "$dir" "${options[@]}"

if [[ "$dir" == build/tsan ]]; then
    # gcc 12's ThreadSanitizer cannot map its shadow under high ASLR entropy.
    export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
    exec setarch "$(uname -m)" -R ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" -LE "host|window" "$@"
fi
if [[ "$dir" == build/rtsan ]]; then
    # Suppressions match symbolised frames. An LLVM symboliser of any version
    # answers each frame at once; binutils' addr2line, the last resort, takes
    # long enough per frame that a test setting parameters on the audio
    # thread (each one a suppressed lock) ran past its time on a loaded machine.
    symbolizer=$(command -v llvm-symbolizer-22 || command -v llvm-symbolizer || command -v addr2line)
    export RTSAN_OPTIONS="${RTSAN_OPTIONS:-halt_on_error=1:suppressions=$PWD/tests/rtsan.supp:external_symbolizer_path=$symbolizer}"
    exec ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" -LE "host|window" "$@"
fi
if [[ "$dir" == build/asan ]]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
    exec ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" -LE "host|window" "$@"
fi
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
