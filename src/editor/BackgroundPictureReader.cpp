#include "editor/BackgroundPictureReader.h"

#include "platform/LoadedLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace VantLib
{
namespace
{
// Trivially destructible, so a thread left running may still count itself out while the process
// ends.
std::atomic<int> readsUnderWay{0};

// Set when the process ends: a read that starts or ends after it hands nothing over.
std::atomic<bool> processEnding{false};

bool takeReadSlot() noexcept
{
    auto count = readsUnderWay.load();

    do
    {
        if (count >= BackgroundPictureReader::maxReadsUnderWay)
            return false;
    } while (! readsUnderWay.compare_exchange_weak (count, count + 1));

    return true;
}

/** The read threads of the process. Made on the first read, after JUCE's string pool (reading an
    impulse file fills it), so that it is destroyed before the pool as the process ends: it then
    waits for the reads under way, up to exitWaitMs, before the statics they use are gone. A read
    still running after that is taken for hung (a dead network mount, a pipe nobody writes) and
    left to the end of the process, which must not wait for it.
*/
class ReadThreads
{
public:
    static constexpr int exitWaitMs = 5000;

    static ReadThreads& getInstance()
    {
        static ReadThreads threads;
        return threads;
    }

    ~ReadThreads()
    {
        processEnding = true;
        std::unique_lock<std::mutex> sl (shared->lock);
        shared->threadEnded.wait_for (sl, std::chrono::milliseconds (exitWaitMs),
                                      [this] { return allFinished(); });

        for (auto& running : threads)
        {
            if (running.finished->load())
                running.thread.join();
            else
                running.thread.detach();
        }
    }

    /** Runs the read on a new thread; throws std::system_error when there is none to be had. */
    void start (std::function<void()> read)
    {
        auto finished = std::make_shared<std::atomic<bool>> (false);
        const std::lock_guard<std::mutex> sl (shared->lock);
        joinFinished();
        threads.reserve (threads.size() + 1);

        std::thread thread (
            [read = std::move (read), finished, share = shared]() mutable
            {
                read();

                // What the read owns goes before the thread counts as finished.
                read = nullptr;

                {
                    const std::lock_guard<std::mutex> endLock (share->lock);
                    finished->store (true);
                }

                share->threadEnded.notify_all();
            });

        threads.push_back ({std::move (thread), std::move (finished)});
    }

    /** Joins the threads that have finished; returns whether none is left. */
    bool joinFinishedThreads()
    {
        const std::lock_guard<std::mutex> sl (shared->lock);
        joinFinished();
        return threads.empty();
    }

private:
    ReadThreads() { juce::StringPool::getGlobalPool(); }

    /** What a thread shares with its owner, which it may outlive. */
    struct Shared
    {
        std::mutex lock;
        std::condition_variable threadEnded;
    };

    struct ReadThread
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    bool allFinished() const
    {
        return std::all_of (threads.begin(), threads.end(),
                            [] (const ReadThread& running) { return running.finished->load(); });
    }

    // Under the lock. A finished thread has only its own end left to run.
    void joinFinished()
    {
        for (auto it = threads.begin(); it != threads.end();)
        {
            if (! it->finished->load())
            {
                ++it;
                continue;
            }

            it->thread.join();
            it = threads.erase (it);
        }
    }

    const std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::vector<ReadThread> threads;

    JUCE_DECLARE_NON_COPYABLE (ReadThreads)
};
} // namespace

/** What a read's thread shares with the reader: the newest picture read, and the reader to tell
    while there is one. */
struct BackgroundPictureReader::HandOver
{
    std::mutex lock;
    juce::AsyncUpdater* receiver = nullptr;
    int number = 0;
    juce::Image picture;
};

BackgroundPictureReader::BackgroundPictureReader (std::function<void (juce::Image)> pictureRead)
    : onPictureRead (std::move (pictureRead))
    , handOver (std::make_shared<HandOver>())
{
    handOver->receiver = this;
}

BackgroundPictureReader::~BackgroundPictureReader()
{
    {
        const std::lock_guard<std::mutex> sl (handOver->lock);
        handOver->receiver = nullptr;
    }

    cancelPendingUpdate();

    // Threads left running run this library's code after the reader is gone: the library must
    // outlive them.
    if (! ReadThreads::getInstance().joinFinishedThreads())
        Platform::keepThisLibraryLoaded();
}

int BackgroundPictureReader::getReadsUnderWay() noexcept
{
    return readsUnderWay.load();
}

void BackgroundPictureReader::read (ReadFunction readPicture)
{
    ReadThreads::getInstance().joinFinishedThreads();
    waiting = std::move (readPicture);
    ++newest;
    tries = 1;

    if (startWaitingRead())
        stopTimer();
    else
        startTimer (retryMs);
}

void BackgroundPictureReader::timerCallback()
{
    ReadThreads::getInstance().joinFinishedThreads();

    if (waiting == nullptr || startWaitingRead())
    {
        stopTimer();
        return;
    }

    if (++tries < maxTries)
        return;

    stopTimer();
    waiting = nullptr;
    delivered = newest;
    onPictureRead ({});
}

bool BackgroundPictureReader::startWaitingRead()
{
    if (! takeReadSlot())
        return false;

    try
    {
        ReadThreads::getInstance().start (
            [number = newest, readPicture = waiting, share = handOver]
            {
                // Once the process ends nobody shows a picture, and JUCE's statics may be going.
                if (! processEnding.load())
                {
                    auto picture = readPicture();
                    const std::lock_guard<std::mutex> sl (share->lock);

                    if (! processEnding.load() && share->receiver != nullptr && number > share->number)
                    {
                        share->number = number;
                        share->picture = std::move (picture);
                        share->receiver->triggerAsyncUpdate();
                    }
                }

                --readsUnderWay;
            });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: tried again as when every slot is taken.
        --readsUnderWay;
        return false;
    }

    waiting = nullptr;
    return true;
}

void BackgroundPictureReader::handleAsyncUpdate()
{
    int number = 0;
    juce::Image picture;

    {
        const std::lock_guard<std::mutex> sl (handOver->lock);
        number = handOver->number;
        picture = std::move (handOver->picture);
        handOver->picture = {};
    }

    ReadThreads::getInstance().joinFinishedThreads();

    if (number != newest || delivered == newest)
        return;

    delivered = newest;
    onPictureRead (std::move (picture));
}

} // namespace VantLib
