#!/usr/bin/env bash
# Sets up the machine and builds the release configuration (plug-in, tools and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

build=${TOVI_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "${TOVI_JOBS:-$(nproc)}"
