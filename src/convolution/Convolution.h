#pragma once

#include "convolution/ConvolutionRoute.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace VantLib
{

/** The one interface through which the plug-in convolves multichannel audio with a multichannel
    impulse, in float or double.

    prepare (on a build thread) takes over the impulse and an optional routing list; process,
    reset (and addDirect of the partitioned kind) then run on the audio thread and never allocate.
    There is no locking inside: prepare must not overlap processing of the same object.
*/
template <typename T>
class Convolution
{
public:
    enum Type
    {
        noType = 0,
        timeDomainType = 1,
        partitionedType = 2
    };

    virtual ~Convolution() = default;

    /** Makes the kind given by type (timeDomainType, anything else partitionedType) and puts it in
        `out`. Throws std::bad_alloc, leaving `out` unchanged. */
    static void create (std::unique_ptr<Convolution>& out, int type);

    virtual int getType() const noexcept { return noType; }

    /** Processes numChannels channels in place. numSamples < 1 does nothing. */
    virtual void process (int numSamples, T* const* channels, int numChannels) noexcept = 0;

    /** Processes separate input and output channels (as many as given to prepare), replacing the
        outputs when clearOutputs is set and adding to them otherwise. The inputs and outputs must
        not overlap; use the in-place form for that. numSamples < 1 does nothing. */
    virtual void process (int numSamples, const T* const* inputs, T* const* outputs,
                          bool clearOutputs) noexcept = 0;

    /** Clears all signal history, keeping the impulse. */
    virtual void reset() noexcept = 0;

    /** Takes over the impulse and the routing list (null: the kind's default routing) and gets
        ready for blocks of up to maxBlockSize samples (0: the default). Returns false when the
        set-up is unusable. Throws std::bad_alloc only. */
    virtual bool prepare (int numInputs, int numOutputs, std::unique_ptr<juce::AudioBuffer<T>> impulse,
                          std::unique_ptr<ConvolutionRouting> routing, int maxBlockSize) = 0;

    /** The impulse taken over by the last prepare. */
    virtual juce::AudioBuffer<T>* getImpulse() noexcept = 0;

    /** The routing list kept from the last prepare, or null. */
    const ConvolutionRouting* getRouting() const noexcept { return routing.get(); }

protected:
    std::unique_ptr<ConvolutionRouting> routing;
};

} // namespace VantLib
