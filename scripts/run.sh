#!/usr/bin/env bash
# Sets up the machine, builds the release configuration of the Tovi3 plug-in and its tools,
# generates the content library for the current user (as a per-user installation does), renders
# the demo through the VST 2 plug-in in the headless host and prints the WAV file's path, then
# writes the picture of the plug-in's editor beside it and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

build=${TOVI_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "${TOVI_JOBS:-$(nproc)}" --target Tovi3_VST tovi_host_cli tovi_make_library

"$build/tools/tovi_make_library"

demo="$build/demo/Tovi3 demo.wav"
mkdir -p "$(dirname "$demo")"
# The tail lasts until the reverberation lies 90 dB below the demo's peak, at most 10 s. The host
# prints the file's full path when it has written it.
"$build/tools/tovi_host" --plugin "$build/plugin/Tovi3_artefacts/Release/VST/Tovi3.so" \
    --test-signal --tail 10 --tail-floor 90 --output "$demo"

# The editor's picture, taken from the X server; without a display, on a virtual one.
picture="$build/demo/Tovi3 editor.png"
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1280x1024x24")
"${display[@]}" "$build/tools/tovi_host" --plugin "$build/plugin/Tovi3_artefacts/Release/VST/Tovi3.so" \
    --editor-snapshot "$picture"
