# shellcheck shell=bash
# Sourced by scripts/test.sh and tools/stress-tests: how the test command runs the tests and
# compiles the release build's warnings, and how it finds the processes a run left behind. Paths
# given to these functions are absolute.

tovi_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# A build folder, absolute or relative to the repository (the caller's working folder).
absolute()
{
    case "$1" in
        /*) echo "$1" ;;
        *) echo "$PWD/$1" ;;
    esac
}

# intercept_tls_get_addr=0: GCC 12's leak checker guesses the bounds of a module's thread-local
# block from the 16 bytes before it when the block starts 16 bytes into a page, which under
# AddressSanitizer's allocator is a chunk header: it then scans a range from near address 0 and
# crashes, in any process that loads a second JUCE or a plug-in, depending on where the block
# lands. Without the guess, those blocks are still found through the loader's own allocations,
# which it counts as reachable.
export_sanitizer_options()
{
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
}

# The tests step: every test but the benchmarks in <build>, <jobs> at once, each on a virtual X
# server of its own; a selection of no test fails, and so does a GTEST_FILTER that picks no case.
# Usage: run_tests <build> <jobs> [ctest arguments...]
run_tests()
{
    local build=$1 jobs=$2
    shift 2
    (cd "$build" && "$tovi_root/tools/run-with-displays" "$jobs" "$build/displays.json" \
        "$tovi_root/tools/require-cases" ctest --resource-spec-file "$build/displays.json" \
        --no-tests=error --output-on-failure -j "$jobs" -LE benchmark "$@")
}

# The release build's optimiser sees more (null dereferences through inlined calls into JUCE's
# arrays and components and GoogleTest's comparisons) than the sanitized -O1 build: the GUI
# toolkit's, the editor's and every source of the tests, their support and the programs they start
# (target tovi_warning_objects), compiled as in the release build, warnings as errors. Nothing is
# linked, and what the tests only run (the plug-ins, the package) is not built, nor are the factory
# presets (it names the sanitized build's, whose content its objects do not depend on).
# Usage: compile_release_warnings <release check folder> <sanitized build> <jobs>
compile_release_warnings()
{
    local release_build=$1 build=$2 jobs=$3
    cmake -S "$tovi_root" -B "$release_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVI_WERROR=ON \
        -DTOVI_BUILD_TESTS=ON -DTOVI_BUILD_BENCHMARKS=OFF -DTOVI_TEST_RUN_DEPENDENCIES=OFF \
        -DTOVI_FACTORY_PRESETS="$build/src/reverb/factory-presets/FactoryPresets.bin"
    cmake --build "$release_build" -j "$jobs" --target tovi_warning_objects
}

# The calling process (a subshell too) at the lowest CPU and I/O priority, as the builds beside the
# tests run.
take_lowest_priority()
{
    renice -n 19 -p "$BASHPID" >/dev/null
    ionice -c 3 -p "$BASHPID" 2>/dev/null || true
}

# The processes carrying <mark> (NAME=value) in their environment whose parent has gone (orphans,
# adopted by init or another reaper: a parent without the mark), this shell left out: one line
# each, "<pid> <command line>".
marked_orphans()
{
    local mark=$1 environ pid parent command

    for environ in $(grep -lzx "$mark" /proc/[0-9]*/environ 2>/dev/null || true); do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" != $$ ] || continue
        parent=$(sed -E 's/^.*\) . ([0-9]+) .*$/\1/' "/proc/$pid/stat" 2>/dev/null) || continue
        if [ "$parent" != 1 ] && grep -qzx "$mark" "/proc/$parent/environ" 2>/dev/null; then
            continue
        fi
        command=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || continue
        echo "$pid $command"
    done
}

# Ends the processes listed as marked_orphans lists them, one by one by their ids.
end_processes()
{
    local pid
    while read -r pid _; do kill -9 "$pid" 2>/dev/null || true; done <<<"$1"
}
