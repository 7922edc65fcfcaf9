#pragma once

#include "framework/AuxEndpoint.h"

namespace VantLib
{

/** One instance's aux send: a named source whose audio thread copies the instance's input into
    the FIFOs of the endpoints connected to it.

    The registry (AuxManagerIntern) hands it its endpoints; the processor prepares it with its
    input channel count, a FIFO capacity and the channel names, which every endpoint receives.
    Only single precision is built: endpoints carry float audio.
*/
template <typename SampleType>
class AuxSend : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AuxSend>;

    AuxSend (juce::int64 id, const juce::String& displayName, int numChannels, int capacity,
             const juce::StringArray& channelNames);
    ~AuxSend() override;

    juce::int64 getId() const noexcept { return id; }

    juce::String getDisplayName() const;
    void setDisplayName (const juce::String& name);

    /** Takes newEndpoints as the endpoint list (newEndpoints gets the old one back) and prepares
        every endpoint of the new list with this send's values. */
    void setEndpoints (juce::ReferenceCountedArray<AuxEndpoint>& newEndpoints);

    /** Stores the values and prepares every endpoint with them. */
    void prepare (int numChannels, int capacity, const juce::StringArray& channelNames);

    /** Audio thread: appends the block to every endpoint that has room. A block that meets the
        list being replaced is skipped, so the audio thread never waits. */
    void feed (const juce::AudioBuffer<SampleType>& block) noexcept;

    int getNumChannels() const;
    int getCapacity() const;
    juce::ReferenceCountedArray<AuxEndpoint> getEndpoints() const;

private:
    void prepareEndpoints (const juce::ReferenceCountedArray<AuxEndpoint>& list);

    const juce::int64 id;
    juce::String displayName;
    juce::ReferenceCountedArray<AuxEndpoint> endpoints;
    int numChannels, capacity;
    juce::CriticalSection endpointLock;
    juce::CriticalSection nameLock;
    juce::StringArray channelNames;

    JUCE_DECLARE_NON_COPYABLE (AuxSend)
};

} // namespace VantLib
