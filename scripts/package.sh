#!/usr/bin/env bash
# Builds the release package: the plug-in (VST 2 and VST3) and the content library packed into
# data.zip, then Instarro with that package's SHA-256 built in, laid out as
#   dist/Instarro/Instarro
#   dist/Instarro/Contents/Resources/data.zip
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

export CCACHE_NOHASHDIR=1
build=${TOVI_PACKAGE_BUILD_DIR:-build-release}
jobs=${TOVI_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVI_BUILD_TESTS=OFF -DTOVI_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$jobs" --target tovi_installer_package

digest=$(cat "$build/package/data.zip.sha256")
cmake "$build" -DINSTARRO_PACKAGE_SHA256="$digest"
cmake --build "$build" -j "$jobs" --target Instarro

rm -rf dist/Instarro
mkdir -p dist/Instarro/Contents/Resources
cp "$(cat "$build/package/instarro-path.txt")" dist/Instarro/Instarro
cp "$build/package/data.zip" dist/Instarro/Contents/Resources/data.zip
echo "dist/Instarro: package SHA-256 $digest"
