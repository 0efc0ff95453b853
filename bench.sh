#!/usr/bin/env bash
# Builds Release and runs the benchmarks. Arguments go to Google Benchmark.
# Then measures the real standalone program's CPU under a virtual X server on a
# JACK dummy server (about two minutes); ORVANTA_STANDALONE_BENCH=0 skips that.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

dir=build/bench
# The reference-file benchmark measures ffmpeg's loudness filter beside ours.
ORVANTA_PACKAGES+=(ffmpeg)
orvanta_install_packages
orvanta_setup_ccache
orvanta_configure_and_build "$dir" -DCMAKE_BUILD_TYPE=Release -DORVANTA_BUILD_TESTS=OFF
"$dir/bench/OrvantaBench" "$@"

if [ "${ORVANTA_STANDALONE_BENCH:-1}" != 0 ]; then
    bench/standalone_cpu.sh "$dir/Orvanta_artefacts/Release/Standalone/Orvanta"
fi
