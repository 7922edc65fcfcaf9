#!/usr/bin/env bash
# Installs every package the build, the tests, the benchmarks and the checks in tools/ need
# (Debian 12).
# Idempotent: packages already installed are skipped.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ninja-build ccache mold python3 clang-format
    juce-modules-source fst-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsoxr-dev libzita-convolver-dev libfftw3-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev libssl-dev
    libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev libgif-dev zlib1g-dev
    xvfb xauth xsettingsd fonts-dejavu-core fonts-dejavu-extra zip
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
