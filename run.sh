#!/usr/bin/env bash
# Builds Release, installs the plug-in into ~/.vst3 and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

dir=build/release
orvanta_install_packages
orvanta_setup_ccache
orvanta_configure_and_build "$dir" -DCMAKE_BUILD_TYPE=Release -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=OFF

artefacts="$dir/Orvanta_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Orvanta.vst3"
cp -r "$artefacts/VST3/Orvanta.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Orvanta.vst3"

exec "$artefacts/Standalone/Orvanta" "$@"
