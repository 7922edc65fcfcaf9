#pragma once

// The reverb processor in a home and an all-users root of its own, with or without an installed
// content library, and the few inner parts the tests look at.

#include "reverb/Tovi3AudioProcessor.h"

#include "impulse/ContentLibraryCallback.h"
#include "impulse/ImpulseContainer.h"
#include "kernel/ImpulseFileAttributes.h"
#include "shared/InstarroProperties.h"
#include "support/SampleDifference.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace tovi::test
{

constexpr double impulseRate = 48000.0;
constexpr int defaultImpulseLength = 4800;
const juce::String libraryMissing{"Can't find content library, please run setup again."};

/** Where channel c of the default impulse has its direct sound (its strongest peak) and a later
    reflection. */
inline int directSoundIndex (int channel)
{
    return 480 + 97 * channel;
}
inline int reflectionIndex (int channel)
{
    return 1500 + 53 * channel;
}

/** The small true-stereo impulse installed as "Church true stereo.tovi3": every channel (LL, LR,
    RL, RR) a direct sound and a reflection at places of its own, and a decaying tone of its own. */
inline float defaultImpulseSample (int channel, int index)
{
    const float spikes =
        index == directSoundIndex (channel) ? 0.6f : (index == reflectionIndex (channel) ? 0.3f : 0.0f);
    return spikes + 0.08f * std::sin (0.013f * (float) (channel + 1) * (float) index) *
                        std::exp (-(float) index / 900.0f);
}

/** Writes a ".tovi3" impulse with the project's writer. */
inline void writeImpulseFile (const juce::File& file, int numChannels, int numSamples,
                              const std::function<float (int, int)>& sample = defaultImpulseSample)
{
    VantLib::AudioSampleBufferVant impulse (numChannels, numSamples, impulseRate);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            impulse.samples.setSample (c, i, sample (c, i));

    file.getParentDirectory().createDirectory();
    juce::String error;
    VantLib::writeImpulseContainer (file, impulse, VantLib::ImpulseFileAttributes(), {}, error);
    ASSERT_TRUE (error.isEmpty()) << error;
}

/** A home and an all-users root of their own, for the installer's settings. */
struct Installation
{
    juce::File home = makeTemporaryFolder ("home");
    juce::File root = makeTemporaryFolder ("root");
    VantLib::Platform::FolderLocations folders =
        VantLib::Platform::FolderLocations::forHomeFolder (home, root);

    /** Where a per-user installation puts the library ("Library.Tovi3" inside). */
    juce::File installFolder = home.getChildFile ("installed/Kelvarn/Tovi3");

    /** Records any text as the content library's folder, as the installer does for one user. */
    void record (const juce::String& folder)
    {
        InstarroProperties properties (folders);
        properties.getSettingsFile (InstarroProperties::Scope::currentUser)
            ->setValue (InstarroProperties::getContentLibraryKey ("Tovi3"), folder);
        ASSERT_TRUE (properties.saveIfNeeded());
    }

    juce::File getLibraryFolder() const { return installFolder.getChildFile ("Library.Tovi3"); }
    juce::File getDefaultImpulse() const
    {
        return getLibraryFolder().getChildFile ("Church true stereo.tovi3");
    }

    /** An installed library, with the default impulse when asked. */
    void installLibrary (bool withDefaultImpulse = true)
    {
        ASSERT_TRUE (getLibraryFolder().createDirectory());

        if (withDefaultImpulse)
            writeImpulseFile (getDefaultImpulse(), 4, defaultImpulseLength);

        record (installFolder.getFullPathName());
    }
};

/** The processor, with its A/B slot in view and a host's way of running it. */
class ReverbUnderTest : public Tovi3AudioProcessor
{
public:
    using Tovi3AudioProcessor::Tovi3AudioProcessor;

    // Builds call this object as the user's impulse library: they end before it changes type.
    ~ReverbUnderTest() override { getMainData().stopKernelBuilds(); }

    const juce::MemoryBlock& getAlternateState() const { return alternateState; }

    /** As if a block had just arrived: the control thread starts its wait for the host afresh. */
    void markBlockArrived() { blockArrived = true; }

    /** The main input channels the last preparation was made for. */
    int getPreparedInputChannels() const { return lastMainInputChannelCount; }

    /** Replaces what fades do while their ramp plays (a plain sleep). */
    void setSleepDuringFade (std::function<void (int milliseconds)> sleep)
    {
        sleepDuringFade = std::move (sleep);
    }

    void prepareLikeHost (double rate, int maxBlockSize)
    {
        setRateAndBufferSizeDetails (rate, maxBlockSize);
        prepareToPlay (rate, maxBlockSize);
    }

    void runBlock (juce::AudioBuffer<float>& buffer)
    {
        const juce::ScopedLock sl (getCallbackLock());
        juce::MidiBuffer midi;
        processBlock (buffer, midi);
    }

    /** Runs the input through in blocks of the given sizes (cycled), in place on a copy with as
        many channels as the processor's larger side. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input,
                                     const std::vector<int>& blockSizes)
    {
        const int numChannels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
        const int length = input.getNumSamples();
        juce::AudioBuffer<float> output (numChannels, length);
        output.clear();

        for (int c = 0; c < juce::jmin (numChannels, input.getNumChannels()); ++c)
            output.copyFrom (c, 0, input, c, 0, length);

        for (int start = 0, k = 0; start < length; ++k)
        {
            const int n = juce::jmin (blockSizes[(size_t) k % blockSizes.size()], length - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, start, n);
            runBlock (block);
            start += n;
        }

        return output;
    }
};

/** A seeded noise burst on every channel, then silence. */
inline juce::AudioBuffer<float> makeBurst (int numChannels, int length, int burstLength, unsigned seed)
{
    juce::AudioBuffer<float> signal (numChannels, length);
    signal.clear();
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < burstLength; ++i)
            signal.setSample (c, i, noise (random));

    return signal;
}

/** The processor's parameter with the identifier; fails the test when there is none. */
inline juce::AudioProcessorParameter& parameterWithId (juce::AudioProcessor& processor,
                                                       const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
            withId != nullptr && withId->paramID == id)
            return *p;

    ADD_FAILURE() << "no parameter " << id;
    return *processor.getParameters()[0];
}

} // namespace tovi::test
