#include "support/MessageLoop.h"
#include "support/SignalLag.h"
#include "support/WaveFileWriter.h"
#include "tools/ToolsTestSupport.h"

#include "host/LoadedPlugin.h"
#include "oversampling/OverSamplingConfiguration.h"
#include "reverb/Tovi3AudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

using VantLib::OverSamplingConfiguration;

namespace
{
constexpr double latencySampleRate = 48000.0;
constexpr int latencyBlockSize = 512;
constexpr int noiseLength = 16384;
constexpr int largestLag = 2048;

struct OversamplingCase
{
    int algorithm;
    int factor;
};

/** Factors a state takes and a preparation uses (1 to 256 for the two generations, powers of two
    up to 16 for JUCE's stages): each end and the first factors of every algorithm. */
const OversamplingCase oversamplingCases[] = {
    {OverSamplingConfiguration::GenerationV1, 1},
    {OverSamplingConfiguration::GenerationV1, 2},
    {OverSamplingConfiguration::GenerationV1, 3},
    {OverSamplingConfiguration::GenerationV1, 256},
    {OverSamplingConfiguration::Juce, 1},
    {OverSamplingConfiguration::Juce, 2},
    {OverSamplingConfiguration::Juce, 4},
    {OverSamplingConfiguration::Juce, 8},
    {OverSamplingConfiguration::Juce, 16},
    {OverSamplingConfiguration::GenerationV2FIR, 1},
    {OverSamplingConfiguration::GenerationV2FIR, 2},
    {OverSamplingConfiguration::GenerationV2FIR, 3},
    {OverSamplingConfiguration::GenerationV2FIR, 256},
};

/** What the output carries: the input alone, the reverb alone, or the host's bypass. */
enum class Road
{
    dry,
    wet,
    bypassed
};

const char* nameOf (Road road)
{
    return road == Road::dry ? "dry" : (road == Road::wet ? "wet" : "bypassed");
}

/** The default impulse, which every instance loads first, installed for the running user. */
void installDefaultImpulse()
{
    static const auto folder =
        tovi::test::installLibraryForThisUser ({"Church true stereo.tovi3", "Living Room true stereo.tovi3"});
    juce::ignoreUnused (folder);
}

/** A stereo impulse whose largest sample is its first, followed by a short quiet tail: the peak
    of the wet output's cross correlation with the input then lies at the wet road's delay. */
juce::File writePeakFirstImpulse()
{
    const auto file = tovi::test::makeTemporaryFolder ("latency").getChildFile ("peak first.wav");
    EXPECT_TRUE (tovi::test::writeFloatWave (file, 2, 4800, latencySampleRate,
                                             [] (int, int i)
                                             {
                                                 if (i == 0)
                                                     return 1.0f;

                                                 return 0.03f * std::exp (-i / 800.0f) *
                                                        std::sin (0.7f * (float) i * (float) i);
                                             }));
    return file;
}

juce::AudioProcessorParameter& parameterWithId (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->paramID == id)
                return *parameter;

    throw std::runtime_error (("no parameter " + id).toStdString());
}

/** The product's state with the impulse, and only the dry or only the wet level on. */
juce::ValueTree makeMixState (const juce::File& impulse, Road road)
{
    Tovi3AudioProcessor processor;
    processor.getMainData().loadImpulseFiles ({impulse.getFullPathName()});
    parameterWithId (processor, "DRYONOFF").setValue (road == Road::dry ? 0.0f : 1.0f);
    parameterWithId (processor, "WETONOFF").setValue (road == Road::dry ? 1.0f : 0.0f);

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
}

/** The state with the oversampling keys of a stored state set. */
juce::MemoryBlock withOversampling (const juce::ValueTree& state, const OversamplingCase& c)
{
    auto copy = state.createCopy();
    auto data = copy.getChildWithName ("VantAudioProcessorData");
    EXPECT_TRUE (data.hasProperty ("Algorithm") && data.hasProperty ("OverSamplingFactor"));
    data.setProperty ("Algorithm", c.algorithm, nullptr);
    data.setProperty ("OverSamplingFactor", c.factor, nullptr);

    juce::MemoryOutputStream stream;
    copy.writeToStream (stream);
    return stream.getMemoryBlock();
}

/** Noise through the processor as an offline host plays it, or bypasses it (a JUCE host's
    bypass, which uses the plug-in's own), and the lag of the first output channel. */
tovi::test::SignalLag measureOutputLag (juce::AudioProcessor& processor, Road road)
{
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (latencySampleRate, latencyBlockSize);
    processor.prepareToPlay (latencySampleRate, latencyBlockSize);

    const auto input = tovi::test::makeNoiseBuffer (2, noiseLength, 84);
    auto output = input;
    juce::MidiBuffer midi;

    for (int start = 0; start < noiseLength; start += latencyBlockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, latencyBlockSize);
        const juce::ScopedLock hostLock (processor.getCallbackLock());

        if (road == Road::bypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    }

    processor.releaseResources();
    return tovi::test::measureLag (input.getReadPointer (0), output.getReadPointer (0), noiseLength,
                                   largestLag);
}

/** A processor as one kind of host meets it, and how that host hands it a state. */
struct Subject
{
    juce::String name;
    juce::AudioProcessor& processor;
    std::function<void (const juce::MemoryBlock&)> setState;
};
} // namespace

//==============================================================================
// The latency the host is told is the delay the audio has, whatever oversampling a stored state
// asks for: in the dry and the wet output and in the bypass, for the processor itself (what a
// VST3 host reads) and for the built plug-ins as VST 2 and VST3 hosts load them.
TEST (Latency, reportedLatencyIsTheLagOfDryWetAndBypassedOutputForEveryOversamplingState)
{
    installDefaultImpulse();
    const auto impulse = writePeakFirstImpulse();
    const auto dryState = makeMixState (impulse, Road::dry);
    const auto wetState = makeMixState (impulse, Road::wet);

    Tovi3AudioProcessor direct;
    juce::String error;
    auto vst =
        ToviHost::LoadedPlugin::load (tovi::test::getVstPlugin(), latencySampleRate, latencyBlockSize, error);
    ASSERT_NE (vst, nullptr) << error;
    auto vst3 = ToviHost::LoadedPlugin::load (tovi::test::getVst3Plugin(), latencySampleRate,
                                              latencyBlockSize, error);
    ASSERT_NE (vst3, nullptr) << error;

    const Subject subjects[] = {
        {"processor", direct,
         [&] (const juce::MemoryBlock& chunk)
         { direct.setStateInformation (chunk.getData(), (int) chunk.getSize()); }},
        {"VST", vst->getInstance(), [&] (const juce::MemoryBlock& chunk) { vst->setChunk (chunk); }},
        {"VST3", vst3->getInstance(), [&] (const juce::MemoryBlock& chunk) { vst3->setChunk (chunk); }},
    };

    for (const auto& c : oversamplingCases)
    {
        for (const auto& subject : subjects)
        {
            for (const auto road : {Road::dry, Road::wet, Road::bypassed})
            {
                SCOPED_TRACE (subject.name + ", algorithm " + juce::String (c.algorithm) + ", factor " +
                              juce::String (c.factor) + ", " + nameOf (road));

                // The bypass must not let the wet road through either.
                subject.setState (withOversampling (road == Road::dry ? dryState : wetState, c));
                const auto lag = measureOutputLag (subject.processor, road);
                tovi::test::drainPendingMessages();

                EXPECT_GT (lag.correlation, road == Road::wet ? 0.5 : 0.99) << "the output follows the input";
                EXPECT_EQ (subject.processor.getLatencySamples(), lag.samples);
            }
        }
    }
}
