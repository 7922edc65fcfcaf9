#include "editor/AudioFileArrangementImageComponent.h"

#include "PictureTestSupport.h"
#include "gui/WidgetTestSupport.h"
#include "support/ComponentSnapshot.h"
#include "support/FolderCallback.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tovi::test::pictures;
using VantLib::AudioFileArrangementImageComponent;
using VantLib::BackgroundPictureReader;

namespace
{
juce::Point<int> sizeOf (const juce::Image& image)
{
    return image.isValid() ? juce::Point<int> (image.getWidth(), image.getHeight()) : juce::Point<int>();
}

/** An arrangement on a user library in the test's home (its files resolve through it). */
struct LibraryArrangement
{
    tovi::test::FolderCallback library{tovi::test::getTemporaryHome().getFullPathName(),
                                       "ToviUserImpulsesDirectory"};
    VantLib::AudioFileArrangement arrangement{{&library}};
};

/** Runs the message loop until the view shows its newest look-up's picture. */
bool lookUpShown (const AudioFileArrangementImageComponent& view)
{
    return tovi::test::pumpMessagesUntil ([&view] { return ! view.isLookUpPending(); }, 10000);
}

/** An arrangement of the given files, its change message delivered. */
struct ViewArrangement : LibraryArrangement
{
    explicit ViewArrangement (const juce::StringArray& paths)
    {
        juce::String error;
        EXPECT_TRUE (arrangement.setFiles (paths, true, &error)) << error;
        tovi::test::drainPendingMessages();
    }
};

/** A picture beside an impulse that a read waits on for ever: a named pipe, opened for writing
    (never written) once a read has opened it. Closing the writer's end ends the reads. */
class HungPicture
{
public:
    explicit HungPicture (const juce::File& file)
        : path (file.getFullPathName())
    {
        file.getParentDirectory().createDirectory();
        EXPECT_EQ (::mkfifo (path.toRawUTF8(), 0600), 0);
    }

    ~HungPicture() { release(); }

    /** Waits until a read has opened the pipe (10 s at most) and holds the writer's end. */
    bool awaitReader()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);

        while (std::chrono::steady_clock::now() < giveUp)
        {
            if (const auto fd = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
            {
                writer = fd;
                return true;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return false;
    }

    /** Closes the writer's end, once. Any thread. */
    void release()
    {
        if (const auto fd = writer.exchange (-1); fd >= 0)
            ::close (fd);
    }

    /** Ends a read waiting to open the pipe: opens the writer's end and closes it. Any thread. */
    void pulse() const
    {
        if (const auto fd = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close (fd);
    }

private:
    const juce::String path;
    std::atomic<int> writer{-1};
};

/** Releases a hung picture when the test has not stopped it within 20 s (past the 10 s a test waits
    for a picture to show), and from then on ends every read of it, so that code that waits for the
    reads ends, and the test fails instead of hanging. */
class HungPictureRelease
{
public:
    explicit HungPictureRelease (HungPicture& picture)
        : thread (
              [this, &picture]
              {
                  std::unique_lock<std::mutex> sl (lock);
                  const auto isStopped = [this] { return stopRequested; };

                  if (stopped.wait_for (sl, std::chrono::seconds (20), isStopped))
                      return;

                  released = true;
                  picture.release();

                  while (! stopped.wait_for (sl, std::chrono::milliseconds (10), isStopped))
                      picture.pulse();
              })
    {
    }

    ~HungPictureRelease() { stop(); }

    /** Stops the watch; returns whether it had to release the picture. */
    bool stop()
    {
        if (thread.joinable())
        {
            {
                const std::lock_guard<std::mutex> sl (lock);
                stopRequested = true;
            }

            stopped.notify_one();
            thread.join();
        }

        return released;
    }

private:
    std::mutex lock;
    std::condition_variable stopped;
    bool stopRequested = false, released = false;
    std::thread thread;
};

/** Waits until no picture read of the process is under way. It gives up only after a minute: the
    reads of the test's earlier cases decode on a busy machine for longer than 10 s, and the wait is
    to catch a read that never ends. */
bool noReadUnderWay()
{
    return tovi::test::pumpMessagesUntil ([] { return BackgroundPictureReader::getReadsUnderWay() == 0; },
                                          60000);
}

/** Releases a hung picture and waits as noReadUnderWay does, ending meanwhile every read that opens
    the pipe only after the release (a read started just before, whose thread had not reached the
    pipe yet, would wait for a writer for ever). */
bool noReadUnderWayAfterReleasing (HungPicture& picture)
{
    picture.release();
    return tovi::test::pumpMessagesUntil (
        [&picture]
        {
            picture.pulse();
            return BackgroundPictureReader::getReadsUnderWay() == 0;
        },
        60000);
}
} // namespace

TEST (ArrangementImageView, storedBytesWinElseTheFilesBesideTheImpulseInTheirOrder)
{
    // Each picture has a size of its own, so the size tells which one is shown.
    struct Case
    {
        const char* name;
        juce::MemoryBlock stored;
        juce::StringArray besides; // "name" files of distinct sizes beside "Hall.tovi3"
        juce::Point<int> expected;
    };

    const juce::Point<int> none, storedSize (40, 30), sameJpg (24, 18), samePng (16, 12), other (20, 10);

    const Case cases[] = {
        {"stored png", pngBytes (40, 30), {"Hall.jpg", "Hall.png"}, storedSize},
        {"stored jpeg", jpegBytes (40, 30), {"Hall.jpg"}, storedSize},
        {"stored gif",
         encodeGif ({juce::Colours::red, juce::Colours::blue}, {plainGifFrame (40, 30, 1)}),
         {"Hall.jpg"},
         storedSize},
        {"1 stored byte", textBytes ("x"), {"Hall.jpg"}, none},
        {"4 stored bytes", textBytes ("\x89PNG"), {"Hall.jpg"}, none},
        {"stored bytes that do not decode", textBytes ("this is not a picture at all"), {"Hall.jpg"}, none},
        {"stored 20000 x 20000", pngDeclaring (20000, 20000), {"Hall.jpg"}, none},
        {"none stored: same name jpg first", {}, {"Hall.png", "Hall.jpg", "b.jpg"}, sameJpg},
        {"none stored: same name png", {}, {"Hall.png", "b.jpg"}, samePng},
        {"none stored: a visible one of the folder", {}, {".a.png", "b.jpg"}, other},
        {"none stored: the hidden one only", {}, {".a.png"}, none},
        {"none stored: other kinds only", {}, {"b.gif", "b.jpeg"}, none},
        {"none stored, nothing beside", {}, {}, none},
    };

    for (const auto& c : cases)
    {
        const auto folder = tovi::test::makeTemporaryFolder ("lookup");
        const auto impulse = writeTovi3 (folder.getChildFile ("Hall.tovi3"), c.stored);

        for (const auto& name : c.besides)
        {
            const auto size = name.startsWith ("Hall.j")   ? sameJpg
                              : name.startsWith ("Hall.p") ? samePng
                                                           : other;
            const auto bytes = name.endsWith ("png") ? pngBytes (size.x, size.y) : jpegBytes (size.x, size.y);
            writeBytes (folder.getChildFile (name), bytes);
        }

        ViewArrangement files (juce::StringArray (impulse.getFullPathName()));
        EXPECT_EQ (sizeOf (AudioFileArrangementImageComponent::lookUpImage (files.arrangement)), c.expected)
            << c.name;
    }
}

TEST (ArrangementImageView, aPlainAudioFileShowsThePictureBesideIt)
{
    const auto folder = tovi::test::makeTemporaryFolder ("lookup-wave");
    const auto wave = writeWave (folder.getChildFile ("Room.wav"));
    writeBytes (folder.getChildFile ("Room.png"), pngBytes (16, 12));

    ViewArrangement files (juce::StringArray (wave.getFullPathName()));
    EXPECT_EQ (sizeOf (AudioFileArrangementImageComponent::lookUpImage (files.arrangement)),
               juce::Point<int> (16, 12));
}

TEST (ArrangementImageView, theViewLooksUpOnlyWhenTheFilesChange)
{
    const auto folder = tovi::test::makeTemporaryFolder ("lookup-changes");
    const auto first = writeTovi3 (folder.getChildFile ("First.tovi3"), pngBytes (40, 30));
    const auto second = writeTovi3 (folder.getChildFile ("Second.tovi3"), pngBytes (24, 18));

    LibraryArrangement files;
    auto& arrangement = files.arrangement;
    AudioFileArrangementImageComponent view (arrangement);
    int changes = 0;
    view.onImageChanged = [&changes] { ++changes; };

    // The empty arrangement's fingerprint is 0, as the view's own at its start: no look-up.
    EXPECT_FALSE (view.getImage().isValid());

    juce::String error;
    ASSERT_TRUE (arrangement.setFiles ({first.getFullPathName()}, true, &error)) << error;
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    ASSERT_TRUE (lookUpShown (view));
    EXPECT_EQ (sizeOf (view.getImage()), juce::Point<int> (40, 30));
    EXPECT_EQ (changes, 1);

    // A new picture in the same file does not change the files: only updateImage shows it.
    writeTovi3 (first, pngBytes (16, 12));
    arrangement.sendChangeMessage();
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_FALSE (view.isLookUpPending());
    EXPECT_EQ (sizeOf (view.getImage()), juce::Point<int> (40, 30));
    EXPECT_EQ (changes, 1);

    view.updateImage();
    ASSERT_TRUE (lookUpShown (view));
    EXPECT_EQ (sizeOf (view.getImage()), juce::Point<int> (16, 12));

    ASSERT_TRUE (arrangement.setFiles ({second.getFullPathName()}, true, &error)) << error;
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    ASSERT_TRUE (lookUpShown (view));
    EXPECT_EQ (sizeOf (view.getImage()), juce::Point<int> (24, 18));
    EXPECT_EQ (changes, 3);
}

TEST (ArrangementImageView, aPictureCoversTheViewCentredAndWithoutOneAGreyGradient)
{
    const auto folder = tovi::test::makeTemporaryFolder ("view-paint");
    const auto impulse = writeTovi3 (folder.getChildFile ("Hall.tovi3"), pngBytes (40, 30));
    const auto bare = writeTovi3 (folder.getChildFile ("Bare.tovi3"), {});

    LibraryArrangement files;
    auto& arrangement = files.arrangement;
    AudioFileArrangementImageComponent view (arrangement);
    view.setSize (300, 200);

    const auto gradient = tovi::test::takeSnapshot (view, "gradient");
    const auto grey = [&gradient] (int y) { return gradient.getPixelAt (150, y); };
    EXPECT_TRUE (tovi::test::isColour (juce::Colour (0xff808080), 2) (grey (0)));
    EXPECT_TRUE (tovi::test::isColour (juce::Colour (0xff555555), 2) (grey (199)));
    EXPECT_TRUE (tovi::test::isColour (
        juce::Colour (0xff808080).interpolatedWith (juce::Colour (0xff555555), 0.5f), 2) (grey (100)));

    juce::String error;
    ASSERT_TRUE (arrangement.setFiles ({impulse.getFullPathName()}, true, &error)) << error;
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    ASSERT_TRUE (lookUpShown (view));
    const auto picture = tovi::test::takeSnapshot (view, "picture");

    // Scale max (300 / 40, 200 / 30) = 7.5: 300 x 225, shifted up by 12.5. The green rows 0 to 6
    // end at 7 * 7.5 - 12.5 = 40; red and blue meet at 20 * 7.5 = 150 (edges blur by a few
    // pixels). Drawn from the top, green would reach 52.5; fitted, the left edge would be empty.
    const auto isGreen = tovi::test::isColour (juce::Colours::lime, 8);
    const auto isRed = tovi::test::isColour (juce::Colours::red, 8);
    const auto isBlue = tovi::test::isColour (juce::Colours::blue, 8);
    EXPECT_TRUE (isGreen (picture.getPixelAt (150, 0)));
    EXPECT_TRUE (isGreen (picture.getPixelAt (150, 32)));
    EXPECT_TRUE (isRed (picture.getPixelAt (0, 48)));
    EXPECT_TRUE (isRed (picture.getPixelAt (142, 190)));
    EXPECT_TRUE (isBlue (picture.getPixelAt (158, 190)));
    EXPECT_TRUE (isBlue (picture.getPixelAt (299, 120)));

    ASSERT_TRUE (arrangement.setFiles ({bare.getFullPathName()}, true, &error)) << error;
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    ASSERT_TRUE (lookUpShown (view));
    EXPECT_FALSE (view.getImage().isValid());
}

TEST (ArrangementImageView, aPictureFileThatIsSlowToReadDoesNotHoldUpTheMessageThread)
{
    // A named pipe stands for a file on a slow disk: reading it waits until its writer writes.
    const auto folder = tovi::test::makeTemporaryFolder ("lookup-slow");
    const auto wave = writeWave (folder.getChildFile ("Room.wav"));
    const auto pipe = folder.getChildFile ("Room.png");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    LibraryArrangement files;
    AudioFileArrangementImageComponent view (files.arrangement);
    juce::WaitableEvent lookUpStarted;
    std::atomic<bool> startedBeforeWrite{false};

    // The pipe opens for writing once its reader has opened it. The bytes follow when the message
    // thread is back from starting the look-up; a look-up that read on the message thread gets
    // them after a time-out.
    std::thread writer (
        [&]
        {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            int fd = -1;

            while (fd < 0 && std::chrono::steady_clock::now() < giveUp)
                if ((fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK)) < 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));

            ASSERT_GE (fd, 0);
            ::fcntl (fd, F_SETFL, 0);
            startedBeforeWrite = lookUpStarted.wait (10000);
            const auto bytes = pngBytes (16, 12);
            EXPECT_EQ (::write (fd, bytes.getData(), bytes.getSize()), (ssize_t) bytes.getSize());
            ::close (fd);
        });

    juce::String error;
    EXPECT_TRUE (files.arrangement.setFiles ({wave.getFullPathName()}, true, &error)) << error;
    EXPECT_TRUE (tovi::test::drainPendingMessages());
    lookUpStarted.signal();
    EXPECT_TRUE (lookUpShown (view));
    writer.join();

    EXPECT_TRUE (startedBeforeWrite);
    EXPECT_EQ (sizeOf (view.getImage()), juce::Point<int> (16, 12));
}

TEST (ArrangementImageView, aReadThatNeverEndsHoldsUpNeitherALaterPictureNorTheViewsEnd)
{
    const auto folder = tovi::test::makeTemporaryFolder ("lookup-hung");
    const auto hung = writeWave (folder.getChildFile ("hung/Room.wav"));
    HungPicture pipe (folder.getChildFile ("hung/Room.png"));
    const auto later = writeTovi3 (folder.getChildFile ("Later.tovi3"), pngBytes (24, 18));

    LibraryArrangement files;
    auto view = std::make_unique<AudioFileArrangementImageComponent> (files.arrangement);
    HungPictureRelease release (pipe);
    juce::String error;

    ASSERT_TRUE (files.arrangement.setFiles ({hung.getFullPathName()}, true, &error)) << error;
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    ASSERT_TRUE (pipe.awaitReader());

    ASSERT_TRUE (files.arrangement.setFiles ({later.getFullPathName()}, true, &error)) << error;
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_TRUE (lookUpShown (*view));
    EXPECT_EQ (sizeOf (view->getImage()), juce::Point<int> (24, 18));

    // The newest look-up waits on the pipe as the view goes.
    ASSERT_TRUE (files.arrangement.setFiles ({hung.getFullPathName()}, true, &error)) << error;
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_TRUE (view->isLookUpPending());
    view.reset();
    EXPECT_FALSE (release.stop()) << "the view waited for the read";

    // The reads end after the view: they must touch nothing of it.
    EXPECT_TRUE (noReadUnderWayAfterReleasing (pipe));
}

TEST (ArrangementImageView, aLookUpWaitsWhileFourReadsHangAndIsDroppedWhenNoneEndsInTime)
{
    const auto folder = tovi::test::makeTemporaryFolder ("lookup-bound");
    const auto later = writeTovi3 (folder.getChildFile ("Later.tovi3"), pngBytes (24, 18));
    const auto last = writeTovi3 (folder.getChildFile ("Last.tovi3"), pngBytes (16, 12));
    std::vector<std::unique_ptr<HungPicture>> pipes;

    ASSERT_TRUE (noReadUnderWay());
    LibraryArrangement files;
    AudioFileArrangementImageComponent view (files.arrangement);
    auto& reader = view.getReader();
    int changes = 0;
    view.onImageChanged = [&changes] { ++changes; };
    juce::String error;

    for (int i = 0; i < BackgroundPictureReader::maxReadsUnderWay; ++i)
    {
        const auto subfolder = folder.getChildFile ("hung" + juce::String (i));
        const auto impulse = writeWave (subfolder.getChildFile ("Room.wav"));
        pipes.push_back (std::make_unique<HungPicture> (subfolder.getChildFile ("Room.png")));
        ASSERT_TRUE (files.arrangement.setFiles ({impulse.getFullPathName()}, true, &error)) << error;
        ASSERT_TRUE (tovi::test::drainPendingMessages());
        ASSERT_TRUE (pipes.back()->awaitReader());
    }

    EXPECT_EQ (BackgroundPictureReader::getReadsUnderWay(), BackgroundPictureReader::maxReadsUnderWay);

    // No read can start: the look-up is tried again, then dropped.
    ASSERT_TRUE (files.arrangement.setFiles ({later.getFullPathName()}, true, &error)) << error;
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_TRUE (view.isLookUpPending());
    int tries = 1;

    for (; view.isLookUpPending() && tries < BackgroundPictureReader::maxTries; ++tries)
        reader.timerCallback();

    EXPECT_FALSE (view.isLookUpPending());
    EXPECT_FALSE (view.getImage().isValid());
    EXPECT_EQ (changes, 1);

    // One read ends: the waiting look-up starts at its next try.
    ASSERT_TRUE (files.arrangement.setFiles ({last.getFullPathName()}, true, &error)) << error;
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_TRUE (view.isLookUpPending());
    pipes.front()->release();
    ASSERT_TRUE (tovi::test::pumpMessagesUntil (
        []
        { return BackgroundPictureReader::getReadsUnderWay() < BackgroundPictureReader::maxReadsUnderWay; },
        10000));
    reader.timerCallback();
    EXPECT_TRUE (lookUpShown (view));
    EXPECT_EQ (sizeOf (view.getImage()), juce::Point<int> (16, 12));

    for (auto& pipe : pipes)
        pipe->release();

    EXPECT_TRUE (noReadUnderWay());
}
