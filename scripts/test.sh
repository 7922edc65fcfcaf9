#!/usr/bin/env bash
# Sets up the machine, checks that the libraries depend only downward, builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer (warnings in our code are errors), runs every
# test (GUI tests under a virtual X server) and each benchmark once in its short smoke mode, then
# the threading tests built with ThreadSanitizer (TOVI_TSAN_TESTS=0 leaves them out). Beside the
# tests, at the lowest priority, it builds those and compiles the release build's objects for its
# warnings. At the end, even after a failure, it checks that no process it started is left (one whose
# parent has gone, with a command line under the build folders or gsettings: it lists and ends
# them, and fails) and prints how long each step took.
#
# Arguments go to the main ctest run (e.g. -R Name); with arguments, the benchmark and
# ThreadSanitizer steps are left out. TOVI_JOBS sets the parallel jobs (default: every core).
set -euo pipefail

# Every process of this run carries this mark in its environment, this script too (started again
# with it, so that its own subshells show it as well).
if [ -z "${TOVI_TEST_RUN:-}" ]; then
    export TOVI_TEST_RUN="$$-$(date +%s%N)"
    exec bash "$0" "$@"
fi

cd "$(dirname "$0")/.."
source scripts/test-common.sh

# The build folders, absolute or relative to the repository.
build=$(absolute "${TOVI_BUILD_DIR:-build-ci}")
tsan_build=$(absolute "${TOVI_TSAN_BUILD_DIR:-build-tsan}")
release_build=$(absolute "${TOVI_RELEASE_CHECK_DIR:-build-release-check}")
jobs=${TOVI_JOBS:-$(nproc)}
full_run=$([ $# -eq 0 ] && echo 1 || echo 0)
# Virtual X servers, one for each test running at once (see tools/run-with-displays).
resources="$build/displays.json"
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

# The processes of this run whose parent has gone (marked_orphans) and whose command line lies
# under a build folder or is gsettings.
leftover_processes()
{
    local pid command

    while read -r pid command; do
        case "$command" in
            "$build"/* | "$tsan_build"/* | "$release_build"/* | gsettings* | */gsettings*) echo "$pid $command" ;;
        esac
    done < <(marked_orphans "TOVI_TEST_RUN=$TOVI_TEST_RUN")
}

check_leftover_processes()
{
    local left
    left=$(leftover_processes)
    [ -n "$left" ] || return 0
    echo
    echo "Processes started by this run are left (parent gone); they are ended now:"
    echo "$left"
    end_processes "$left"
    return 1
}

print_steps()
{
    local status=$?
    end_step "$([ "$status" -ne 0 ] && echo " (failed)")"
    end_builds_beside_tests
    step_name="leftover processes"
    step_start=$SECONDS
    if ! check_leftover_processes; then
        end_step " (failed)"
        [ "$status" -ne 0 ] || status=1
    else
        end_step
    fi
    echo
    printf '%-36s %8s\n' "step" "seconds"
    for i in "${!step_names[@]}"; do
        printf '%-36s %8d\n' "${step_names[$i]}" "${step_seconds[$i]}"
    done
    printf '%-36s %8d\n' "total" $((SECONDS - run_start))
    if [ -s "$beside_times" ]; then
        echo
        echo "beside the tests, at the lowest priority:"
        while IFS=$'\t' read -r name seconds; do
            printf '  %-34s %8d\n' "$name" "$seconds"
        done <"$beside_times"
    fi
    exit "$status"
}

# The builds the tests do not need (the release build's warnings, the ThreadSanitizer build) run
# beside the tests at the lowest priority: they take what the tests leave of the processors. Each is
# a job of its own process group, whose output goes to a log printed when it fails; the seconds
# each took go to $beside_times.
beside_pids=()
beside_times="$build/beside-tests-times.txt"

start_beside_tests()
{
    local name=$1 log=$2
    shift 2
    set -m
    (
        take_lowest_priority
        start=$SECONDS
        "$@" >"$log" 2>&1
        printf '%s\t%d\n' "$name" $((SECONDS - start)) >>"$beside_times"
    ) &
    beside_pids+=($!)
    set +m
}

# Waits for a build started beside the tests; prints its log when it failed.
wait_beside_tests()
{
    local pid=$1 log=$2
    if ! wait "$pid"; then
        cat "$log"
        return 1
    fi
}

end_builds_beside_tests()
{
    local pid
    for pid in "${beside_pids[@]}"; do
        kill -- -"$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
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

# Only what the threading tests need, with the factory presets of the sanitized build: a copy of
# its archive, empty until the build after the tests takes up the one that build made.
tsan_presets="$tsan_build/FactoryPresets.bin"

tsan_build_for_tests()
{
    mkdir -p "$tsan_build"
    [ -f "$tsan_presets" ] || : >"$tsan_presets"
    cmake -S . -B "$tsan_build" "${flags[@]}" -DTOVI_TSAN=ON -DTOVI_BUILD_BENCHMARKS=OFF \
        -DTOVI_FACTORY_PRESETS="$tsan_presets"
    cmake --build "$tsan_build" -j "$jobs" --target tovi_threading_tests
}

release_build_warnings()
{
    compile_release_warnings "$release_build" "$build" "$jobs"
}

run_tsan=$([ "$full_run" = 1 ] && [ "${TOVI_TSAN_TESTS:-1}" != 0 ] && echo 1 || echo 0)
tsan_log="$build/thread-sanitizer-build.log"
release_log="$build/release-build-warnings.log"
rm -f "$beside_times"

# From here on, beside the build and the tests.
if [ "$run_tsan" = 1 ]; then
    start_beside_tests "ThreadSanitizer build" "$tsan_log" tsan_build_for_tests
fi

if [ "$full_run" = 1 ]; then
    start_beside_tests "release build warnings" "$release_log" release_build_warnings
fi

step "build"
cmake --build "$build" -j "$jobs"

export_sanitizer_options

step "tests"
run_tests "$build" "$jobs" "$@"

if [ "$full_run" = 1 ]; then
    # Their output in the log: the convolution engine's cost beside zita-convolver's, among others.
    # The build is sanitized, so the figures only show that each benchmark runs; wrong results fail.
    step "benchmarks (smoke)"
    (cd "$build" && "${xvfb[@]}" ctest "${resource_file[@]}" --no-tests=error --output-on-failure -V -L benchmark)
fi

if [ "$run_tsan" = 1 ]; then
    step "ThreadSanitizer build (rest)"
    wait_beside_tests "${beside_pids[0]}" "$tsan_log"
    presets="$build/src/reverb/factory-presets/FactoryPresets.bin"
    cmp -s "$presets" "$tsan_presets" || cp "$presets" "$tsan_presets"
    cmake --build "$tsan_build" -j "$jobs" --target tovi_threading_tests

    step "ThreadSanitizer tests"
    export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan-suppressions.txt}
    (cd "$tsan_build" && "${xvfb[@]}" ctest "${resource_file[@]}" --no-tests=error --output-on-failure -j "$jobs" -L threading)
fi

if [ "$full_run" = 1 ]; then
    step "release build warnings (rest)"
    wait_beside_tests "${beside_pids[-1]}" "$release_log"
fi

end_step
