#include "support/ProgramRun.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace tovi::test
{
namespace
{
int programRunExitCode (int status)
{
    if (WIFEXITED (status))
        return WEXITSTATUS (status);

    return WIFSIGNALED (status) ? 128 + WTERMSIG (status) : -1;
}

int millisecondsUntil (juce::uint32 deadline)
{
    const auto now = juce::Time::getMillisecondCounter();
    return deadline > now ? (int) (deadline - now) : 0;
}

/** Reads the pipe until its end or the deadline; false at the deadline. */
bool programRunReadOutput (int readEnd, juce::uint32 deadline, std::string& output)
{
    for (;;)
    {
        pollfd readable{readEnd, POLLIN, 0};
        const auto ready = ::poll (&readable, 1, millisecondsUntil (deadline));

        if (ready < 0 && errno == EINTR)
            continue;

        if (ready <= 0)
            return false;

        char buffer[4096];
        const auto count = ::read (readEnd, buffer, sizeof (buffer));

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0)
            return true;

        output.append (buffer, (size_t) count);
    }
}

/** Waits for the program's end until the deadline; false at the deadline. The program stays a
    zombie until it is reaped, so that its process id cannot be taken by another meanwhile. */
bool programRunAwaitExit (pid_t pid, juce::uint32 deadline)
{
    for (;;)
    {
        siginfo_t info{};

        if (::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return true;

        if (millisecondsUntil (deadline) == 0)
            return false;

        // The pipe has ended: the program is about to; nothing tells when, so look again soon.
        ::poll (nullptr, 0, 5);
    }
}
} // namespace

ProgramRun runProgram (const juce::StringArray& arguments, int timeoutMs)
{
    ProgramRun run;

    // Everything the child needs is made here, before it exists.
    std::vector<std::string> words;

    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& word : words)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    int fds[2] = {-1, -1};

    if (words.empty() || ::pipe2 (fds, O_CLOEXEC) != 0)
        return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDERR_FILENO);

    // A group of its own, so that a time-out ends what the program started too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);

    const auto error = ::posix_spawn (&run.pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    ::close (fds[1]);

    if (error != 0)
    {
        ::close (fds[0]);
        run.pid = 0;
        return run;
    }

    run.started = true;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    std::string output;

    run.timedOut =
        ! programRunReadOutput (fds[0], deadline, output) || ! programRunAwaitExit (run.pid, deadline);
    ::close (fds[0]);

    if (run.timedOut)
        ::kill (-run.pid, SIGKILL);

    int status = 0;

    while (::waitpid (run.pid, &status, 0) < 0 && errno == EINTR)
    {
    }

    run.exitCode = programRunExitCode (status);
    run.output = juce::String::fromUTF8 (output.data(), (int) output.size());
    return run;
}

} // namespace tovi::test
