#!/usr/bin/env bash
# Sets up the machine, builds the release configuration (libraries, tools and benchmarks) and runs
# the convolution engine beside zita-convolver and JUCE's convolution.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

build=${TOVI_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "${TOVI_JOBS:-$(nproc)}"

"$build/bench/tovi_bench_convolution"
