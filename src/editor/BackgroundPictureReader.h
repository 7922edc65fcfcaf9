#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace VantLib
{

/** Reads pictures on threads of their own, so that a read that never ends (a file on a hung
    network mount, a named pipe) holds up neither the message thread nor a later read, nor the
    reader's destruction.

    Each read runs on a new thread and hands its picture over through state the thread shares with
    the reader; nothing else of the reader is touched there. A newer read supersedes an older one,
    whose picture is then never shown. At most maxReadsUnderWay reads run at once in the process,
    superseded and hung ones included: a read that finds them all taken waits, is tried again every
    retryMs and is dropped (as a read that found no picture) after maxTries. The destructor leaves
    the reads still under way running; as those run the code of this library, the library then
    stays loaded for the rest of the process. The threads belong to the process, which waits a
    while for them as it ends, before JUCE's statics go (a read that does not end by then is taken
    for hung and left). Message thread only.
*/
class BackgroundPictureReader : private juce::AsyncUpdater, private juce::Timer
{
public:
    static constexpr int maxReadsUnderWay = 4, retryMs = 50, maxTries = 40;

    using ReadFunction = std::function<juce::Image()>;

    /** pictureRead gets the newest read's picture (null when it found none or was dropped), on the
        message thread, once per read that is not superseded. */
    explicit BackgroundPictureReader (std::function<void (juce::Image)> pictureRead);
    ~BackgroundPictureReader() override;

    /** Starts a read, or queues it while the process has maxReadsUnderWay. The function runs on
        another thread, perhaps after this reader is gone: it must own everything it uses. */
    void read (ReadFunction readPicture);

    /** Whether the newest read has not yet handed its picture over. */
    bool isPending() const noexcept { return delivered != newest; }

    /** The reads of the process whose threads have not yet finished. */
    static int getReadsUnderWay() noexcept;

    /** Tries the waiting read again (tests step it). */
    void timerCallback() override;

private:
    struct HandOver;

    void handleAsyncUpdate() override;
    bool startWaitingRead();

    const std::function<void (juce::Image)> onPictureRead;
    const std::shared_ptr<HandOver> handOver;
    ReadFunction waiting;
    int tries = 0;

    // The newest read asked for and the newest one handed over (or dropped).
    int newest = 0, delivered = 0;

    JUCE_DECLARE_NON_COPYABLE (BackgroundPictureReader)
};

} // namespace VantLib
