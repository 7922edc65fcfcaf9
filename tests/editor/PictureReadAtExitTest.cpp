#include "editor/AudioFileArrangementImageComponent.h"

#include "PictureTestSupport.h"
#include "support/ProgramRun.h"
#include "support/TemporaryHome.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tovi::test::pictures;
using VantLib::AudioFileArrangementImageComponent;
using VantLib::BackgroundPictureReader;

namespace
{
// The child process of aReadStillRunningAsTheProcessEndsTouchesNothingOfJuceThatIsGone: this
// program again, running only the disabled case below, with this variable set.
constexpr const char* childVariable = "TOVI_PICTURE_READ_AT_EXIT_CHILD";

// The child's slow picture: an impulse file in a named pipe that a writer thread fills, a chunk at
// a time, once the process has begun to end (the write end of releasePipe is written then).
int releasePipe[2] = {-1, -1};
std::atomic<bool> writerHasReader{false};

void sleepMs (long ms)
{
    const timespec time{ms / 1000, (ms % 1000) * 1000000};
    ::nanosleep (&time, nullptr);
}

void failChild (const char* message)
{
    std::fprintf (stderr, "%s\n", message);
    std::_Exit (2);
}

/** Waits (30 s at most) for the reads to end, as a process that is slow to end would: a read left
    running then meets the statics destroyed before this runs. System calls only. */
void holdTheEndUntilNoReadIsUnderWay()
{
    for (int i = 0; i < 6000 && BackgroundPictureReader::getReadsUnderWay() > 0; ++i)
        sleepMs (5);

    if (BackgroundPictureReader::getReadsUnderWay() > 0)
        failChild ("The read did not end within 30 s of the process's end");
}

/** Registered before any static of JUCE or the program is made, so that it runs after they are
    all destroyed. */
__attribute__ ((constructor (101))) void registerTheChildsHold()
{
    if (std::getenv (childVariable) != nullptr)
        std::atexit (holdTheEndUntilNoReadIsUnderWay);
}

/** Registered last, so the first thing done as the process ends. */
void releaseTheWriter()
{
    if (BackgroundPictureReader::getReadsUnderWay() != 1)
        failChild ("No read was under way as the process ended");

    if (::write (releasePipe[1], "x", 1) != 1)
        failChild ("The writer could not be released");
}

/** Opens the pipe for writing once a read has opened it, waits for the release, then writes the
    bytes in ten chunks 30 ms apart. */
void writeSlowly (const juce::File& pipe, std::vector<char> bytes)
{
    const auto path = pipe.getFullPathName().toStdString();

    std::thread (
        [path, bytes = std::move (bytes)]
        {
            int fd = -1;

            for (int i = 0; i < 10000 && fd < 0; ++i)
                if ((fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
                    sleepMs (1);

            if (fd < 0)
                return;

            ::fcntl (fd, F_SETFL, 0);
            writerHasReader = true;
            char released = 0;

            while (::read (releasePipe[0], &released, 1) < 0 && errno == EINTR)
            {
            }

            const auto chunk = bytes.size() / 10 + 1;

            for (size_t done = 0; done < bytes.size(); done += chunk)
            {
                sleepMs (30);
                const auto size = std::min (chunk, bytes.size() - done);

                if (::write (fd, bytes.data() + done, size) != (ssize_t) size)
                    break;
            }

            ::close (fd);
        })
        .detach();
}
} // namespace

TEST (BackgroundPictureReaderAtExit, DISABLED_childReadsASlowImpulseFileAsItEnds)
{
    ASSERT_NE (std::getenv (childVariable), nullptr);
    ASSERT_EQ (::pipe (releasePipe), 0);

    const auto folder = tovi::test::makeTemporaryFolder ("read-at-exit");
    const auto impulse = writeTovi3 (folder.getChildFile ("Made.tovi3"), pngBytes (40, 30));
    const auto bytes = fileBytes (impulse);
    const auto pipe = folder.getChildFile ("Slow.tovi3");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    writeSlowly (pipe, std::vector<char> (static_cast<const char*> (bytes.getData()),
                                          static_cast<const char*> (bytes.getData()) + bytes.getSize()));

    // The view's own read: the picture stored in the impulse file. The reader goes with the case;
    // the read goes on, past main's end.
    {
        BackgroundPictureReader reader ([] (juce::Image) {});
        reader.read ([source = AudioFileArrangementImageComponent::ImageSource{pipe.getFullPathName(), {}}]
                     { return AudioFileArrangementImageComponent::readImage (source); });

        for (int i = 0; i < 10000 && ! writerHasReader; ++i)
            sleepMs (1);

        ASSERT_TRUE (writerHasReader) << "the read did not open the pipe";
    }

    std::atexit (releaseTheWriter);
}

TEST (BackgroundPictureReader, aReadStillRunningAsTheProcessEndsTouchesNothingOfJuceThatIsGone)
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    // Only the child's case runs, and it adds nothing to this run's count of cases.
    const auto run = tovi::test::runProgram (
        {"/usr/bin/env", "-u", "GTEST_FILTER", "-u", "GTEST_TOTAL_SHARDS", "-u", "GTEST_SHARD_INDEX", "-u",
         "GTEST_OUTPUT", "-u", "TOVI_TEST_CASE_COUNT_FILE", juce::String (childVariable) + "=1",
         program.getFullPathName(), "--gtest_also_run_disabled_tests",
         "--gtest_filter=BackgroundPictureReaderAtExit.DISABLED_childReadsASlowImpulseFileAsItEnds"},
        120000);

    ASSERT_TRUE (run.started);
    EXPECT_FALSE (run.timedOut);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("[  PASSED  ] 1 test.")) << run.output;
    EXPECT_FALSE (run.output.contains ("Sanitizer")) << run.output;
}
