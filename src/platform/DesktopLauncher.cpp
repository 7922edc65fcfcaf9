#include "platform/DesktopLauncher.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace VantLib::Platform
{
namespace
{
/** The executable a program name stands for: the name itself when it holds a "/", else the first
    executable of that name in PATH; empty when there is none. */
bool isExecutableFile (const juce::String& path)
{
    return ::access (path.toRawUTF8(), X_OK) == 0 && juce::File (path).existsAsFile();
}

std::string findProgram (const juce::String& name)
{
    if (name.containsChar ('/'))
        return isExecutableFile (name) ? name.toStdString() : std::string();

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        const auto candidate = (folder.isEmpty() ? juce::String (".") : folder) + "/" + name;

        if (isExecutableFile (candidate))
            return candidate.toStdString();
    }

    return {};
}
} // namespace

DesktopLauncher::DesktopLauncher()
    : DesktopLauncher (startDetached)
{
}

DesktopLauncher::DesktopLauncher (Runner runnerToUse)
    : runner (std::move (runnerToUse))
{
}

bool DesktopLauncher::open (const juce::String& target) const
{
    return target.isNotEmpty() && runner ({"xdg-open", target});
}

bool DesktopLauncher::startDetached (const juce::StringArray& command)
{
    if (command.isEmpty())
        return false;

    const auto program = findProgram (command[0]);

    if (program.empty())
        return false;

    // Everything the children use is made here: between fork and exec a child of a threaded
    // process may only make calls that are safe in a signal handler.
    std::vector<std::string> arguments;

    for (const auto& argument : command)
        arguments.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    const int nowhere = ::open ("/dev/null", O_RDWR | O_CLOEXEC);

    if (nowhere < 0)
        return false;

    // The program starts with no signal blocked and each at its default action, whatever the
    // host's thread blocks or the host ignores: a browser that kept them could ignore a plain kill.
    // Until the child has reset them every signal stays blocked, so none reaches a handler of the
    // host's in the child.
    sigset_t allSignals, noSignals, hostMask;
    ::sigfillset (&allSignals);
    ::sigemptyset (&noSignals);
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;

    // The highest descriptor the child may have to close, should close_range be missing.
    rlimit limit{};
    const auto lastDescriptor = ::getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                    ? (int) std::min<rlim_t> (limit.rlim_cur, 65536)
                                    : 65536;

    // The child starts the program in a grandchild and ends at once, so the program belongs to
    // init and never waits here to be reaped.
    ::pthread_sigmask (SIG_SETMASK, &allSignals, &hostMask);
    const auto child = ::fork();

    if (child == 0)
    {
        const auto grandchild = ::fork();

        if (grandchild != 0)
            ::_exit (grandchild < 0 ? 1 : 0);

        // sigaction refuses SIGKILL, SIGSTOP and the C library's own signals, which no host
        // can ignore.
        for (int number = 1; number < NSIG; ++number)
            ::sigaction (number, &defaultAction, nullptr);

        ::sigprocmask (SIG_SETMASK, &noSignals, nullptr);

        // A session of its own: the program neither gets the host's terminal signals nor ends
        // with the host's session.
        ::setsid();

        // dup2 onto itself would keep close-on-exec (a host without standard streams).
        if (nowhere <= STDERR_FILENO)
            ::fcntl (nowhere, F_SETFD, 0);

        ::dup2 (nowhere, STDIN_FILENO);
        ::dup2 (nowhere, STDOUT_FILENO);
        ::dup2 (nowhere, STDERR_FILENO);

        // Only the standard streams go on: the host's devices, sockets and lock files stay with
        // the host, whether or not they were opened close-on-exec.
        if (::close_range (STDERR_FILENO + 1, ~0u, 0) != 0)
            for (int fd = STDERR_FILENO + 1; fd < lastDescriptor; ++fd)
                ::close (fd);

        ::execve (program.c_str(), argv.data(), environ);
        ::_exit (127);
    }

    ::pthread_sigmask (SIG_SETMASK, &hostMask, nullptr);
    ::close (nowhere);

    if (child < 0)
        return false;

    int status = 0;
    pid_t waited;

    do
        waited = ::waitpid (child, &status, 0);
    while (waited < 0 && errno == EINTR);

    // A host that ignores SIGCHLD has its children reaped by the system.
    return waited < 0 ? errno == ECHILD : (WIFEXITED (status) && WEXITSTATUS (status) == 0);
}

} // namespace VantLib::Platform
