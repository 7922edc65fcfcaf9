#pragma once

// A reverb whose impulse is a unit impulse per side (left to left, right to right), so that its
// wet signal is its input times the kernel's automatic gain: the chain around the convolution
// can be checked against references computed in the test.

#include "reverb/ReverbTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tovi::test
{

constexpr int identityImpulseLength = 256;

/** Left to left and right to right, nothing across: a true-stereo file of unit impulses. */
inline float identityImpulseSample (int channel, int index)
{
    return index == 0 && (channel == 0 || channel == 3) ? 1.0f : 0.0f;
}

/** A processor with the identity impulse as its default, set up by the caller before it is
    prepared. */
struct IdentityReverb
{
    using SetUp = std::function<void (ReverbUnderTest&)>;

    explicit IdentityReverb (double rate = 48000.0, int blockSize = 512, const SetUp& setUp = {})
    {
        EXPECT_TRUE (installation.getLibraryFolder().createDirectory());
        writeImpulseFile (installation.getDefaultImpulse(), 4, identityImpulseLength, identityImpulseSample);
        installation.record (installation.installFolder.getFullPathName());

        processor = std::make_unique<ReverbUnderTest> (installation.folders);

        // The file as it is: its unit impulse is no direct sound to take out.
        processor->getMainData().getParameters().setDirectImpulseMode (2);

        if (setUp)
            setUp (*processor);

        processor->prepareLikeHost (rate, blockSize);
    }

    ReverbUnderTest& operator*() { return *processor; }
    ReverbUnderTest* operator->() { return processor.get(); }

    /** The factor between input and wet signal. */
    float getWetGain() const
    {
        const auto* kernel = processor->getMainData().getTransitionProcessor().getCurrentKernel();
        return kernel != nullptr ? kernel->getAutoGainFactor() : 0.0f;
    }

    Installation installation;
    std::unique_ptr<ReverbUnderTest> processor;
};

/** The processor's parameter with the identifier; fails the test when there is none. */
inline juce::RangedAudioParameter& parameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ranged->paramID == id)
            return *ranged;

    ADD_FAILURE() << "no parameter " << id;
    return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[0]);
}

/** Sets a parameter to a plain value (for a choice, its index), as a host would. */
inline void setPlain (juce::AudioProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

/** Sets "Dry Gain" or "Wet Gain" to a level in dB, or to minus infinity. */
inline void setDecibels (juce::AudioProcessor& processor, const juce::String& id, float decibels)
{
    auto& p = parameterWithId (processor, id);
    p.setValueNotifyingHost (std::isinf (decibels) ? 0.0f
                                                   : p.getValueForText (juce::String (decibels, 2) + " dB"));
}

/** The same signal on every channel. */
inline juce::AudioBuffer<float> makeSignal (int numChannels, int length,
                                            const std::function<float (int)>& sample)
{
    juce::AudioBuffer<float> signal (numChannels, length);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
            signal.setSample (c, i, sample (i));

    return signal;
}

/** Runs the input through in blocks of the given size, calling beforeBlock with the first sample
    of each block before it runs (to change parameters there). */
inline juce::AudioBuffer<float> renderInBlocks (ReverbUnderTest& processor,
                                                const juce::AudioBuffer<float>& input, int blockSize,
                                                const std::function<void (int)>& beforeBlock = {})
{
    auto output = input;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        if (beforeBlock)
            beforeBlock (start);

        const int n = juce::jmin (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        processor.runBlock (block);
    }

    return output;
}

} // namespace tovi::test
