#!/usr/bin/env bash
# Builds the game and starts it on the sample content.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/setup.sh
. scripts/ccache-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target velandra velandra_content
cd build/game
exec ./velandra "$@"
