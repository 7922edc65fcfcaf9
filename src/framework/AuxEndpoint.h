#pragma once

#include "framework/AudioSampleFIFO.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace VantLib
{

/** The receiving end of an aux send: a FIFO that the send's audio thread fills block by block.

    It names the send it wants by identifier; the registry connects it to that send when the send
    is registered (AuxManagerIntern::rebuildConnections). Whoever receives reads the FIFO under
    audioLock.
*/
class AuxEndpoint : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AuxEndpoint>;

    explicit AuxEndpoint (juce::int64 sendIdToReceive);

    /** Keeps the FIFO when it already has this shape, else replaces it by an empty one; then
        takes the channel names. */
    void prepare (int numChannels, int capacity, const juce::StringArray& names);

    /** Audio thread: appends the whole block, or nothing when the FIFO is missing, has no room or
        is being replaced at this moment. Never waits or allocates. */
    void write (const juce::AudioBuffer<float>& block) noexcept;

    juce::String getDisplayName() const;
    void setDisplayName (const juce::String& name);
    juce::StringArray getChannelNames() const;

    /** The FIFO, or null before the first preparation; use it under audioLock. */
    AudioSampleFIFO<float>* getFifo() const noexcept { return fifo.get(); }

    const juce::int64 sendId;

    /** Set by the registry while it connects endpoints to sends. */
    std::atomic<bool> connected{false};

    juce::CriticalSection audioLock;

private:
    juce::CriticalSection nameLock;
    juce::String displayName;
    juce::StringArray channelNames;
    std::unique_ptr<AudioSampleFIFO<float>> fifo;

    JUCE_DECLARE_NON_COPYABLE (AuxEndpoint)
};

} // namespace VantLib
