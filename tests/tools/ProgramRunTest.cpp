/*
 * Runs commands through runProgram and checks what it reports for a program that ends, one that
 * times out and one that cannot start; after the first two, programRunIsReaped asks the kernel
 * whether the child is gone.
 */
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

namespace
{
/** Whether the process is gone for good: reaped, so neither running nor waiting to be reaped. */
bool programRunIsReaped (pid_t pid)
{
    errno = 0;
    // waitpid gives 0 for a child still running and its pid for one not yet reaped; only -1 with
    // ECHILD means no such child is left.
    return ::waitpid (pid, nullptr, WNOHANG) < 0 && errno == ECHILD &&
           ! juce::File ("/proc/" + juce::String (pid)).exists();
}
} // namespace

TEST (ProgramRun, outputAndExitCodeOfAProgramThatEndsAreCollectedAndItIsReaped)
{
    struct Case
    {
        const char* script;
        int exitCode;
        const char* output;
    };

    // A program ended by a signal counts as 128 plus its number: SIGTERM, 15, gives 143.
    const Case cases[] = {
        {"echo out; echo err >&2; exit 3", 3, "out\nerr\n"},
        {"printf done", 0, "done"},
        {"kill -TERM $$", 128 + SIGTERM, ""},
    };

    for (const auto& c : cases)
    {
        const auto run = tovi::test::runProgram ({"/bin/sh", "-c", c.script}, 60000);
        ASSERT_TRUE (run.started) << c.script;
        EXPECT_FALSE (run.timedOut) << c.script;
        EXPECT_EQ (run.exitCode, c.exitCode) << c.script;
        EXPECT_EQ (run.output, c.output) << c.script;
        EXPECT_TRUE (programRunIsReaped (run.pid)) << c.script;
    }
}

TEST (ProgramRun, aProgramPastItsTimeOutIsKilledAndReaped)
{
    // The program outlives the time-out whatever it does: its end is the thing tested.
    for (const auto* script : {"sleep 600", "echo started; exec sleep 600", "exec 1>&- 2>&-; sleep 600"})
    {
        // The third script closes both outputs first, so the end of output must not pass for the
        // end of the program.
        const auto run = tovi::test::runProgram ({"/bin/sh", "-c", script}, 300);
        ASSERT_TRUE (run.started) << script;
        EXPECT_TRUE (run.timedOut) << script;
        EXPECT_EQ (run.exitCode, 128 + SIGKILL) << script;
        EXPECT_TRUE (programRunIsReaped (run.pid)) << script;
    }
}

TEST (ProgramRun, aProgramThatCannotBeStartedIsReportedSo)
{
    const auto run = tovi::test::runProgram ({"/nonexistent/program"}, 60000);
    EXPECT_FALSE (run.started);
    EXPECT_EQ (run.pid, 0);
}
