#!/usr/bin/env bash
# Builds the release package: the plug-in (VST 2 and VST3) and the content library packed into
# data.zip, and Instarro with that package's SHA-256 built in, laid out as
#   dist/Instarro/Instarro
#   dist/Instarro/Contents/Resources/data.zip
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

export CCACHE_NOHASHDIR=1
build=${TOVI_PACKAGE_BUILD_DIR:-build-release}
jobs=${TOVI_JOBS:-$(nproc)}

# An empty digest builds the program for the package that this build makes.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVI_BUILD_TESTS=OFF -DTOVI_BUILD_BENCHMARKS=OFF \
    -DINSTARRO_PACKAGE_SHA256=
cmake --build "$build" -j "$jobs" --target tovi_installer_dist

# The layout replaces the old one only once it is complete.
rm -rf dist/Instarro.partial
mkdir -p dist
cp -a "$build/dist/Instarro" dist/Instarro.partial
rm -rf dist/Instarro
mv dist/Instarro.partial dist/Instarro
echo "dist/Instarro: package SHA-256 $(cat "$build/package/data.zip.sha256")"
