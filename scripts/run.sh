#!/usr/bin/env bash
# Sets up the machine, builds the release configuration of the Tovi3 plug-in (VST 2 and VST3) and
# its tools, generates the content library for the current user (as a per-user installation
# does), renders the demo through the VST 2 plug-in in the headless host and prints the WAV file's
# path, then writes the picture of the plug-in's editor beside it and prints its path.
#
# It prints its steps and the two paths; what the set-up, CMake, the build and the library
# generator print goes to a log file, whose path is printed when a step fails, and so does the log
# of the host's plug-in hosting (JUCE's "Attempting to load VST", ...).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TOVI_BUILD_DIR:-build}
mkdir -p "$build"
log="$(cd "$build" && pwd)/run.log"
: >"$log"

step()
{
    echo "== $1"
}

quietly()
{
    if ! "$@" >>"$log" 2>&1; then
        echo "run: failed: $*" >&2
        echo "run: see $log" >&2
        tail -n 20 "$log" >&2
        exit 1
    fi
}

step "setup"
quietly ./scripts/setup.sh

step "configure ($build)"
quietly cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release

step "build"
quietly cmake --build "$build" -j "${TOVI_JOBS:-$(nproc)}" \
    --target Tovi3_VST Tovi3_VST3 tovi_host_cli tovi_make_library

step "content library"
quietly "$build/tools/tovi_make_library"

step "demo"
demo="$build/demo/Tovi3 demo.wav"
mkdir -p "$(dirname "$demo")"
# The tail lasts until the reverberation lies 90 dB below the demo's peak, at most 10 s. The host
# prints the file's full path when it has written it.
"$build/tools/tovi_host" --plugin "$build/plugin/Tovi3_artefacts/Release/VST/Tovi3.so" --log "$log" \
    --test-signal --tail 10 --tail-floor 90 --output "$demo"

# The editor's picture, taken from the X server; without a display, on a virtual one with its
# desktop-settings service.
step "editor picture"
picture="$build/demo/Tovi3 editor.png"
display=()
[ -n "${DISPLAY:-}" ] || display=(tools/run-with-displays 1 "$build/displays.json")
"${display[@]}" "$build/tools/tovi_host" --plugin "$build/plugin/Tovi3_artefacts/Release/VST/Tovi3.so" \
    --log "$log" --editor-snapshot "$picture"
