#!/usr/bin/env bash
# Runs a command on a virtual X server of its own that offers no GLX (DISPLAY points at it;
# TOVI_DISPLAY_WITHOUT_GLX tells the tests that it is meant to lack GLX).
# Usage: without-glx.sh <command> [arguments...]
set -euo pipefail

dir=$(mktemp -d)
# Made here: the background server's own redirection may come after the first read below.
: >"$dir/display"
Xvfb -displayfd 3 -extension GLX -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT

number=""
for ((tries = 0; tries < 200; ++tries)); do
    number=$(tr -dc '0-9' <"$dir/display")
    [ -n "$number" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "$0: Xvfb ended before it took a display" >&2
        exit 1
    fi
    sleep 0.05
done

if [ -z "$number" ]; then
    echo "$0: Xvfb did not start within 10 s" >&2
    exit 1
fi

export DISPLAY=":$number" TOVI_DISPLAY_WITHOUT_GLX=1
unset CTEST_RESOURCE_GROUP_COUNT CTEST_RESOURCE_GROUP_0 CTEST_RESOURCE_GROUP_0_DISPLAYS
"$@"
