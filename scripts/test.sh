#!/usr/bin/env bash
# Sets up the machine, checks that the libraries depend only downward, builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer (warnings in our code are errors), runs every
# test (GUI tests under a virtual X server) and each benchmark once in its short smoke mode.
# With TOVI_TSAN_TESTS=1 it then builds the threading tests with ThreadSanitizer and runs them:
# a second build of JUCE and most libraries, too long for CI on a two-core machine.
#
# Arguments go to the main ctest run (e.g. -R Name); with arguments, the benchmark and
# ThreadSanitizer steps are left out.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

export CCACHE_NOHASHDIR=1
build=${TOVI_BUILD_DIR:-build-ci}
tsan_build=${TOVI_TSAN_BUILD_DIR:-build-tsan}
jobs=${TOVI_JOBS:-$(nproc)}
full_run=$([ $# -eq 0 ] && echo 1 || echo 0)
# Virtual X servers, one for each test running at once (see tools/run-with-displays).
resources="$PWD/$build/displays.json"
xvfb=("$PWD/tools/run-with-displays" "$jobs" "$resources")
resource_file=(--resource-spec-file "$resources")
start=$SECONDS

step()
{
    echo "== $* ($((SECONDS - start)) s)"
}

step "configure"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVI_SANITIZE=ON -DTOVI_WERROR=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    --graphviz="$build/dependencies/tovi.dot"

step "dependencies"
python3 tools/check-dependencies "$build/dependencies/tovi.dot"

step "format"
tools/check-format --all

step "build"
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

step "tests"
(cd "$build" && "${xvfb[@]}" ctest "${resource_file[@]}" --output-on-failure -j "$jobs" -LE benchmark "$@")

if [ "$full_run" = 1 ]; then
    # Their output in the log: the convolution engine's cost beside zita-convolver's, among others.
    # The build is sanitized, so the figures only show that each benchmark runs.
    step "benchmarks (smoke)"
    (cd "$build" && "${xvfb[@]}" ctest "${resource_file[@]}" --output-on-failure -V -L benchmark)
fi

if [ "$full_run" = 1 ] && [ "${TOVI_TSAN_TESTS:-0}" = 1 ]; then
    step "ThreadSanitizer build"
    cmake -S . -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVI_TSAN=ON -DTOVI_WERROR=ON \
        -DTOVI_BUILD_BENCHMARKS=OFF \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1"
    cmake --build "$tsan_build" -j "$jobs" --target tovi_threading_tests

    step "ThreadSanitizer tests"
    export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1}
    (cd "$tsan_build" && "${xvfb[@]}" ctest "${resource_file[@]}" --output-on-failure -j "$jobs" -L threading)
fi
