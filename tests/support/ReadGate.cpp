/*
 * Lets a test stop a file's reader partway and let it go again. The active gate sits in one
 * process-wide pointer; beforeRead compares the descriptor's path with the gate's and passes
 * matching reads to pass, which counts them and may wait there until open is called or the
 * reader's thread is told to exit.
 */
#include "support/ReadGate.h"

#include <unistd.h>

namespace tovi::test
{
namespace
{
std::atomic<ReadGate*> activeGate{nullptr};

/** The path a descriptor was opened with, as the process's descriptor table shows it. */
std::string pathOf (int descriptor)
{
    char link[64];
    std::snprintf (link, sizeof (link), "/proc/self/fd/%d", descriptor);
    char target[4096];
    const auto length = ::readlink (link, target, sizeof (target) - 1);
    return length > 0 ? std::string (target, (size_t) length) : std::string();
}
} // namespace

ReadGate::ReadGate (const juce::File& file, int holdAtRead)
    : path (file.getFullPathName().toStdString())
    , holdAt (holdAtRead)
    , ownThread (juce::Thread::getCurrentThreadId())
{
    ReadGate* none = nullptr;
    const bool alone = activeGate.compare_exchange_strong (none, this);
    jassert (alone);
    juce::ignoreUnused (alone);
}

ReadGate::~ReadGate()
{
    open();
    activeGate.store (nullptr);
}

void ReadGate::open()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        opened = true;
    }

    openedSignal.notify_all();
}

bool ReadGate::seesReads() noexcept
{
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

void ReadGate::beforeRead (int descriptor, size_t size) noexcept
{
    if (auto* gate = activeGate.load())
        if (pathOf (descriptor) == gate->path)
            gate->pass (size);
}

void ReadGate::pass (size_t size)
{
    ++reads;

    if (opened)
    {
        if (juce::Thread::getCurrentThreadId() == heldThread.load())
            bytesAfterRelease += (juce::int64) size;

        return;
    }

    // With holdAt 3, two reads by other threads pass and the third waits; with 0 none does, as the
    // count is at least 1 here.
    if (juce::Thread::getCurrentThreadId() == ownThread || ++readsByOthers != holdAt)
        return;

    heldThread = juce::Thread::getCurrentThreadId();
    holding = true;
    std::unique_lock<std::mutex> lock (mutex);

    while (! openedSignal.wait_for (lock, std::chrono::milliseconds (1), [this] { return opened.load(); }))
        if (juce::Thread::currentThreadShouldExit())
            break;

    // Also set when the wait ended by thread exit, so the reader's further reads count as bytes
    // after release.
    opened = true;
}

} // namespace tovi::test
