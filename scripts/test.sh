#!/usr/bin/env bash
# Sets up the machine, checks that the libraries depend only downward, builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer (warnings in our code are errors), runs every
# test (GUI tests under a virtual X server) and each benchmark once in its short smoke mode, then
# builds the threading tests with ThreadSanitizer and runs them (TOVI_TSAN_TESTS=0 leaves that
# out). At the end, even after a failure, it prints how long each step took.
#
# Arguments go to the main ctest run (e.g. -R Name); with arguments, the benchmark and
# ThreadSanitizer steps are left out. TOVI_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TOVI_BUILD_DIR:-build-ci}
tsan_build=${TOVI_TSAN_BUILD_DIR:-build-tsan}
jobs=${TOVI_JOBS:-$(nproc)}
full_run=$([ $# -eq 0 ] && echo 1 || echo 0)
# Virtual X servers, one for each test running at once (see tools/run-with-displays).
resources="$PWD/$build/displays.json"
xvfb=("$PWD/tools/run-with-displays" "$jobs" "$resources")
resource_file=(--resource-spec-file "$resources")
flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVI_WERROR=ON
       -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1")

step_names=()
step_seconds=()
step_name=""
step_start=$SECONDS
run_start=$SECONDS

end_step()
{
    if [ -n "$step_name" ]; then
        step_names+=("$step_name${1:-}")
        step_seconds+=($((SECONDS - step_start)))
        step_name=""
    fi
}

step()
{
    end_step
    step_name=$1
    step_start=$SECONDS
    echo "== $1 ($((SECONDS - run_start)) s)"
}

print_steps()
{
    local status=$?
    end_step "$([ "$status" -ne 0 ] && echo " (failed)")"
    echo
    printf '%-36s %8s\n' "step" "seconds"
    for i in "${!step_names[@]}"; do
        printf '%-36s %8d\n' "${step_names[$i]}" "${step_seconds[$i]}"
    done
    printf '%-36s %8d\n' "total" $((SECONDS - run_start))
    exit "$status"
}

trap print_steps EXIT

step "setup"
./scripts/setup.sh

export CCACHE_NOHASHDIR=1

step "configure"
cmake -S . -B "$build" "${flags[@]}" -DTOVI_SANITIZE=ON --graphviz="$build/dependencies/tovi.dot"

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
    # The build is sanitized, so the figures only show that each benchmark runs; wrong results fail.
    step "benchmarks (smoke)"
    (cd "$build" && "${xvfb[@]}" ctest "${resource_file[@]}" --output-on-failure -V -L benchmark)
fi

if [ "$full_run" = 1 ] && [ "${TOVI_TSAN_TESTS:-1}" != 0 ]; then
    # Only what the threading tests need; the factory presets are the ones the build above made.
    step "ThreadSanitizer build"
    cmake -S . -B "$tsan_build" "${flags[@]}" -DTOVI_TSAN=ON -DTOVI_BUILD_BENCHMARKS=OFF \
        -DTOVI_FACTORY_PRESETS="$(cd "$build" && pwd)/src/reverb/factory-presets/FactoryPresets.bin"
    cmake --build "$tsan_build" -j "$jobs" --target tovi_threading_tests

    step "ThreadSanitizer tests"
    export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan-suppressions.txt}
    (cd "$tsan_build" && "${xvfb[@]}" ctest "${resource_file[@]}" --output-on-failure -j "$jobs" -L threading)
fi

end_step
