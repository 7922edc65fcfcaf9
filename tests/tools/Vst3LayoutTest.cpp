#include "support/RealtimeGuard.h"
#include "support/SampleDifference.h"
#include "tools/ToolsTestSupport.h"
#include "tools/Vst3TestHost.h"

#include "host/LoadedPlugin.h"
#include "host/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

using tovi::test::Vst3TestHost;

namespace
{
constexpr double layoutSampleRate = 48000.0;
constexpr int layoutBlockSize = 512;

/** One second of plucks and clicks, then one of silence, where only the reverberation sounds. */
constexpr double activeSeconds = 1.0;
constexpr double silentSeconds = 1.0;

void installLayoutLibrary()
{
    static const auto folder = tovi::test::installLibraryForThisUser ({"Church true stereo.tovi3"});
    juce::ignoreUnused (folder);
}

/** The test signal on both channels (a stereo track), or on the first only: a mono track's insert,
    whose second input Ardour leaves silent. */
juce::AudioBuffer<float> trackSignal (bool stereoTrack)
{
    auto signal = ToviHost::makeTestSignal (layoutSampleRate, 2, 3, activeSeconds, silentSeconds);

    if (! stereoTrack)
        signal.clear (1, 0, signal.getNumSamples());

    return signal;
}

/** The same signal through the VST 2 plug-in in JUCE's hosting, rendered offline as the VST3 host
    renders: another wrapper, another host, the same reverb. */
juce::AudioBuffer<float> renderThroughVst2 (const juce::AudioBuffer<float>& input)
{
    juce::String error;
    auto plugin =
        ToviHost::LoadedPlugin::load (tovi::test::getVstPlugin(), layoutSampleRate, layoutBlockSize, error);

    if (plugin == nullptr)
    {
        ADD_FAILURE() << error;
        return {};
    }

    ToviHost::RenderSettings settings;
    settings.sampleRate = layoutSampleRate;
    settings.blockSize = layoutBlockSize;
    ToviHost::RenderStatistics statistics;
    return ToviHost::render (plugin->getInstance(), input, settings, statistics);
}

double layoutDecibels (float level)
{
    return juce::Decibels::gainToDecibels ((double) level, -200.0);
}

std::string describe (Vst3TestHost::Arrangement arrangement)
{
    return arrangement == Vst3TestHost::mono     ? "mono"
           : arrangement == Vst3TestHost::stereo ? "stereo"
                                                 : std::to_string (arrangement);
}

struct Request
{
    Vst3TestHost::Arrangement input, output;
    Steinberg::tresult answer;
};

std::string describe (const std::vector<Request>& requests)
{
    std::string text;

    for (const auto& request : requests)
        text +=
            (text.empty() ? "" : ", then ") + describe (request.input) + " to " + describe (request.output);

    return text;
}

void ask (Vst3TestHost& host, const std::vector<Request>& requests)
{
    for (const auto& request : requests)
        EXPECT_EQ (host.arrange (request.input, request.output), request.answer)
            << describe (request.input) << " to " << describe (request.output);
}

const Request stereoToStereo{Vst3TestHost::stereo, Vst3TestHost::stereo, Steinberg::kResultTrue};
const Request stereoToMono{Vst3TestHost::stereo, Vst3TestHost::mono, Steinberg::kResultFalse};
const Request monoToMono{Vst3TestHost::mono, Vst3TestHost::mono, Steinberg::kResultTrue};
const Request monoToStereo{Vst3TestHost::mono, Vst3TestHost::stereo, Steinberg::kResultTrue};
} // namespace

//==============================================================================
// Ardour 7.3 asks for stereo to stereo, then, with strict I/O on a mono track, for stereo to mono;
// it never asks which arrangement the plug-in took and goes on with two channels each way.
TEST (Vst3Layout, aHostThatNeverAsksBackHearsTheReverbAsTheVst2PluginRendersIt)
{
    struct Case
    {
        const char* track;
        bool stereoTrack;
        std::vector<Request> requests;
    };

    const Case cases[] = {
        {"mono track, strict I/O", false, {stereoToStereo, stereoToMono}},
        {"mono track", false, {stereoToStereo}},
        {"stereo track", true, {stereoToStereo}},
    };

    installLayoutLibrary();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.track) + ": " + describe (c.requests));
        const auto input = trackSignal (c.stereoTrack);
        const auto reference = renderThroughVst2 (input);
        ASSERT_EQ (reference.getNumChannels(), 2);

        Vst3TestHost host (tovi::test::getVst3Plugin());
        ASSERT_TRUE (host.isLoaded());
        ASSERT_NE (host.connectController(), nullptr);
        ask (host, c.requests);
        host.start (layoutSampleRate, layoutBlockSize);

        juce::AudioBuffer<float> output (2, input.getNumSamples());
        host.process (input, output);

        // Where the input is silent, both sides hold the reverberation.
        const int tailStart = (int) (activeSeconds * layoutSampleRate);
        const int tailLength = output.getNumSamples() - tailStart;

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_GT (layoutDecibels (reference.getRMSLevel (channel, tailStart, tailLength)), -60.0)
                << "the reference's tail, channel " << channel;

        EXPECT_LE (tovi::test::largestSampleDifference (output, reference), 1.0e-6f)
            << "VST3 tail RMS " << layoutDecibels (output.getRMSLevel (0, tailStart, tailLength)) << " / "
            << layoutDecibels (output.getRMSLevel (1, tailStart, tailLength)) << " dBFS, VST 2's "
            << layoutDecibels (reference.getRMSLevel (0, tailStart, tailLength)) << " / "
            << layoutDecibels (reference.getRMSLevel (1, tailStart, tailLength)) << " dBFS";
    }
}

TEST (Vst3Layout, aRefusedArrangementLeavesTheOneBeforeAndGetBusArrangementAnswersWhatThePluginRuns)
{
    struct Case
    {
        std::vector<Request> requests;
        Vst3TestHost::Arrangement input, output;
    };

    const Case cases[] = {
        {{}, Vst3TestHost::stereo, Vst3TestHost::stereo},
        {{stereoToStereo, stereoToMono}, Vst3TestHost::stereo, Vst3TestHost::stereo},
        {{stereoToMono}, Vst3TestHost::stereo, Vst3TestHost::stereo},
        {{monoToMono}, Vst3TestHost::mono, Vst3TestHost::mono},
        {{monoToMono, stereoToMono}, Vst3TestHost::mono, Vst3TestHost::mono},
        {{monoToStereo}, Vst3TestHost::mono, Vst3TestHost::stereo},
        {{monoToStereo, stereoToMono, stereoToStereo}, Vst3TestHost::stereo, Vst3TestHost::stereo},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.requests));
        Vst3TestHost host (tovi::test::getVst3Plugin());
        ASSERT_TRUE (host.isLoaded());
        ask (host, c.requests);

        EXPECT_EQ (describe (host.getArrangement (Steinberg::Vst::kInput)), describe (c.input));
        EXPECT_EQ (describe (host.getArrangement (Steinberg::Vst::kOutput)), describe (c.output));
    }
}

// A host that passes other channel counts than it arranged hears its input, never silence, and the
// plug-in's part of that block neither allocates nor locks.
TEST (Vst3Layout, buffersThatDoNotFitTheArrangementPassTheInputThrough)
{
    struct Case
    {
        Request arrangement;
        int inputs, outputs;
    };

    const Case cases[] = {
        {monoToMono, 2, 2},     {stereoToStereo, 1, 1}, {stereoToStereo, 1, 2},
        {stereoToStereo, 2, 1}, {monoToStereo, 2, 2},
    };

    installLayoutLibrary();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe ({c.arrangement}) + " arranged, " + std::to_string (c.inputs) + " in and " +
                      std::to_string (c.outputs) + " out given");
        Vst3TestHost host (tovi::test::getVst3Plugin());
        ASSERT_TRUE (host.isLoaded());
        ask (host, {c.arrangement});
        host.start (layoutSampleRate, layoutBlockSize);

        juce::AudioBuffer<float> input (c.inputs, 8 * layoutBlockSize);
        juce::Random random (11);

        for (int channel = 0; channel < c.inputs; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (channel, i, random.nextFloat() - 0.5f);

        juce::AudioBuffer<float> output (c.outputs, input.getNumSamples());
        std::string violations;

        // On an audio thread of the host's.
        std::thread audio (
            [&]
            {
                tovi::test::RealtimeGuard guard;
                host.process (input, output);

                const tovi::test::RealtimeGuard::ScopedPause pause;

                if (! guard.isClean())
                    violations = guard.describe();
            });
        audio.join();

        EXPECT_TRUE (violations.empty()) << violations;

        // Each output channel is the input channel of its number, or the last input channel.
        for (int channel = 0; channel < c.outputs; ++channel)
        {
            const auto source = juce::jmin (channel, c.inputs - 1);
            float largest = 0.0f;

            for (int i = 0; i < output.getNumSamples(); ++i)
                largest = juce::jmax (largest,
                                      std::abs (output.getSample (channel, i) - input.getSample (source, i)));

            EXPECT_EQ (largest, 0.0f)
                << "output " << channel << " against input " << source << "; its RMS "
                << layoutDecibels (output.getRMSLevel (channel, 0, output.getNumSamples())) << " dBFS";
        }
    }
}

// JUCE's controller finds the processor by asking the component's connection point for it.
TEST (Vst3Layout, theEditControllerReachesTheProcessorThroughTheComponentsConnectionPoint)
{
    Vst3TestHost host (tovi::test::getVst3Plugin());
    ASSERT_TRUE (host.isLoaded());
    auto* controller = host.connectController();
    ASSERT_NE (controller, nullptr);

    // Without its processor JUCE's controller knows no parameters; the reverb has dozens.
    EXPECT_GT (controller->getParameterCount(), 20);
}
