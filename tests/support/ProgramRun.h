#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace tovi::test
{

/** What a program run by runProgram did. */
struct ProgramRun
{
    bool started = false;
    bool timedOut = false;
    pid_t pid = 0;

    /** The exit status; 128 + the signal when a signal ended it. */
    int exitCode = -1;

    /** Standard output and standard error, as they came. */
    juce::String output;
};

/** Runs a program (arguments[0], a full path) to its end and collects its output; past the
    time-out it is killed with every process it started (it runs in a process group of its own).
    It is reaped before the call returns: no test leaves a program running, whether it passes,
    fails or times out. (ctest ends a test that times out with the processes it started.)

    The program is started with posix_spawn, whose child only makes system calls before it
    executes the program: a child forked from a threaded, sanitized test program that allocated
    memory first (as juce::ChildProcess's does) could wait forever for an allocator lock that
    another thread held at the fork. */
ProgramRun runProgram (const juce::StringArray& arguments, int timeoutMs);

} // namespace tovi::test
