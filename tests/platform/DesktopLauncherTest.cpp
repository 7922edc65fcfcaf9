/*
 * Checks how a target is handed to the desktop and how a program is started detached from the
 * host. The first two tests give the launcher a runner of their own, which records or refuses the
 * command, so nothing is started. The others start real programs and learn the outcome from files
 * these create, since the test has no handle to wait on. They cover arguments, failed starts, open
 * descriptors, session and signal state.
 */
#include "platform/DesktopLauncher.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <thread>
#include <vector>

using VantLib::Platform::DesktopLauncher;

namespace
{
/** Waits (up to a minute) until the file exists. */
bool waitForFile (const juce::File& file)
{
    // 6000 rounds of 10 ms make the minute. The loop also ends when time runs out, so the file is
    // checked once more for the result.
    for (int i = 0; i < 6000 && ! file.exists(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    return file.exists();
}
} // namespace

TEST (DesktopLauncher, opensATargetWithXdgOpenAsOneUnchangedArgument)
{
    std::vector<juce::StringArray> commands;
    const DesktopLauncher launcher (
        [&] (const juce::StringArray& command)
        {
            commands.push_back (command);
            return true;
        });

    // Spaces, quotes, a command substitution and an ampersand: splitting, quoting or escaping the
    // target anywhere would change the recorded argument.
    const juce::String targets[] = {"/home/user/Tovi3 Presets", "/tmp/$(touch x); rm -rf 'y' \"z\"",
                                    "https://example.com/?a=1&b=2"};

    for (const auto& target : targets)
    {
        commands.clear();
        EXPECT_TRUE (launcher.open (target));
        ASSERT_EQ (commands.size(), 1u);
        EXPECT_EQ (commands[0], juce::StringArray ("xdg-open", target));
    }

    commands.clear();
    // An empty target has to fail before the runner is called, as the empty list below confirms.
    EXPECT_FALSE (launcher.open ({})) << "nothing to open";
    EXPECT_TRUE (commands.empty());
}

TEST (DesktopLauncher, aRunnerThatFailsMakesOpenFail)
{
    const DesktopLauncher launcher ([] (const juce::StringArray&) { return false; });
    EXPECT_FALSE (launcher.open ("/tmp"));
}

TEST (DesktopLauncher, startsTheProgramFromPathWithItsArgumentsAsTheyAreWithoutAShell)
{
    // A shell would make the marker in the working folder before touch ran.
    const auto folder = tovi::test::makeTemporaryFolder ("launcher");
    // A file name cannot contain a slash, so the command hidden in it can only name a marker in
    // the working folder. Adding the temporary folder's name ties the marker to this test's
    // folder.
    const auto markerName = "tovi-launcher-marker-" + folder.getFileName();
    const auto marker = juce::File::getCurrentWorkingDirectory().getChildFile (markerName);
    const auto odd = folder.getChildFile ("a $(touch " + markerName + "); 'b' \"c\" `d`");

    ASSERT_TRUE (DesktopLauncher::startDetached ({"touch", odd.getFullPathName()}));

    ASSERT_TRUE (waitForFile (odd)) << "touch made the file of that very name";
    EXPECT_FALSE (marker.exists()) << "a shell would have run the command inside the name first";
}

TEST (DesktopLauncher, aMissingProgramDoesNotStart)
{
    const auto folder = tovi::test::makeTemporaryFolder ("launcher");

    // A name not found in PATH, a path that does not exist, a folder and an empty command. Failure
    // to execute must reach the caller even though the program would run detached.
    EXPECT_FALSE (DesktopLauncher::startDetached ({"tovi-no-such-program"}));
    EXPECT_FALSE (DesktopLauncher::startDetached ({folder.getChildFile ("missing").getFullPathName()}));
    EXPECT_FALSE (DesktopLauncher::startDetached ({folder.getFullPathName()})) << "a folder is no program";
    EXPECT_FALSE (DesktopLauncher::startDetached ({}));
}

TEST (DesktopLauncher, theProgramInheritsOnlyTheStandardStreamsAndLeadsASessionOfItsOwn)
{
    const auto folder = tovi::test::makeTemporaryFolder ("launcher");
    const auto report = folder.getChildFile ("inherited.txt");

    // Files a host holds without close-on-exec: at the next free number and at a high one.
    const auto held = folder.getChildFile ("held.lock");
    ASSERT_TRUE (held.create().wasOk());
    const int lowDescriptor = ::open (held.getFullPathName().toRawUTF8(), O_RDWR);
    ASSERT_GE (lowDescriptor, 3);
    // The copy at 200 would escape a launcher that closes only the first few descriptors. dup2
    // never sets close-on-exec on the copy, so it would be inherited unless the launcher prevents
    // it.
    const int highDescriptor = ::dup2 (lowDescriptor, 200);
    ASSERT_EQ (highDescriptor, 200);

    // The result is kept and asserted only after both descriptors are closed, so a failed start
    // does not leave them open for later tests.
    const auto started =
        DesktopLauncher::startDetached ({TOVI_LIST_OPEN_DESCRIPTORS, report.getFullPathName()});
    ::close (lowDescriptor);
    ::close (highDescriptor);
    ASSERT_TRUE (started);
    ASSERT_TRUE (waitForFile (report));

    EXPECT_EQ (juce::StringArray::fromLines (report.loadFileAsString().trimEnd()).joinIntoString (" "),
               "0 1 2 session leader");
}

TEST (DesktopLauncher, theProgramStartsWithNoSignalBlockedOrIgnoredWhateverTheHostsThreadHad)
{
    const auto folder = tovi::test::makeTemporaryFolder ("launcher");
    const auto report = folder.getChildFile ("signals.txt");

    // A host that ignores SIGPIPE, launching from a thread that blocks SIGTERM (the thread's mask
    // goes with it; the disposition is put back after).
    struct sigaction ignore = {}, hostAction = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ (::sigaction (SIGPIPE, &ignore, &hostAction), 0);

    bool started = false;
    std::thread launching (
        [&]
        {
            sigset_t terminate;
            ::sigemptyset (&terminate);
            ::sigaddset (&terminate, SIGTERM);

            // If the mask cannot be set, started stays false and the assertion after the join
            // reports it.
            if (::pthread_sigmask (SIG_BLOCK, &terminate, nullptr) == 0)
                started = DesktopLauncher::startDetached ({TOVI_LIST_SIGNAL_STATE, report.getFullPathName()});
        });
    // Joined before SIGPIPE gets its old action back, so the launch surely happens while the
    // signal is ignored.
    launching.join();
    ::sigaction (SIGPIPE, &hostAction, nullptr);

    ASSERT_TRUE (started);
    ASSERT_TRUE (waitForFile (report));
    // Each line is a mask with one bit per signal, where signal n is bit n - 1. On Linux an
    // inherited block of SIGTERM (15) would usually show as 4000 at the end of the first line, and
    // an ignored SIGPIPE (13) as 1000 at the end of the second.
    EXPECT_EQ (report.loadFileAsString(),
               juce::String ("SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n"));
}
