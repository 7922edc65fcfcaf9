#include "editor/BackgroundPictureReader.h"

#include "platform/LoadedLibrary.h"

#include <mutex>
#include <system_error>

namespace VantLib
{
namespace
{
// Trivially destructible, so a thread left running may still count itself out while the process
// ends.
std::atomic<int> readsUnderWay{0};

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
    joinFinishedThreads();

    if (threads.empty())
        return;

    // These threads run this library's code after the reader is gone: the library must outlive them.
    Platform::keepThisLibraryLoaded();

    for (auto& running : threads)
        running.thread.detach();
}

int BackgroundPictureReader::getReadsUnderWay() noexcept
{
    return readsUnderWay.load();
}

void BackgroundPictureReader::read (ReadFunction readPicture)
{
    joinFinishedThreads();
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
    joinFinishedThreads();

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

    auto finished = std::make_shared<std::atomic<bool>> (false);
    threads.reserve (threads.size() + 1);

    try
    {
        std::thread thread (
            [number = newest, readPicture = waiting, share = handOver, finished]
            {
                auto picture = readPicture();

                {
                    const std::lock_guard<std::mutex> sl (share->lock);

                    if (share->receiver != nullptr && number > share->number)
                    {
                        share->number = number;
                        share->picture = std::move (picture);
                        share->receiver->triggerAsyncUpdate();
                    }
                }

                --readsUnderWay;
                finished->store (true);
            });

        threads.push_back ({std::move (thread), std::move (finished)});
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

void BackgroundPictureReader::joinFinishedThreads()
{
    // A finished thread has only its own end left to run.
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

    joinFinishedThreads();

    if (number != newest || delivered == newest)
        return;

    delivered = newest;
    onPictureRead (std::move (picture));
}

} // namespace VantLib
