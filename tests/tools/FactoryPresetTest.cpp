/*
 * Plays the factory presets through the VST 2 plug-in, loaded the way a host loads it, and judges
 * the rendered sound. The preset list comes from a processor in this process, after the content
 * library has been installed, and each chunk then goes to a freshly loaded plug-in that renders a
 * test signal or a click offline. Further tests run the generator program and compare its file
 * with the embedded bytes, and take a configured state through save and restore. Every path
 * installs or generates a library first.
 */
#include "support/ProgramRun.h"
#include "support/SampleDifference.h"
#include "tools/ToolsTestSupport.h"

#include "host/LoadedPlugin.h"
#include "host/Renderer.h"
#include "reverb/Tovi3AudioProcessor.h"
#include "reverb/Tovi3EmbeddedFactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>

using ToviHost::LoadedPlugin;

namespace
{
constexpr double presetSampleRate = 48000.0;
constexpr int presetBlockSize = 512;

using FactoryPreset = VantLib::VantAudioProcessor::FactoryPreset;

/** The whole content library, installed once per test process for the running user. */
const juce::File& installedLibrary()
{
    // A static local runs the installation at the first call only; later calls return the same
    // folder.
    static const auto folder = tovi::test::installLibraryForThisUser ({});
    return folder;
}

const juce::Array<FactoryPreset>& factoryPresets()
{
    // The list is copied out of a processor that lives only inside the lambda. The library is
    // installed before that processor is constructed, so the call order here matters.
    static const auto presets = []
    {
        installedLibrary();
        Tovi3AudioProcessor processor;
        return processor.getFactoryPresetNames();
    }();
    return presets;
}

// A failed load is reported here with the host's message, but the null pointer is still returned,
// so each caller has to stop its test with an ASSERT before using it.
std::unique_ptr<LoadedPlugin> loadVst()
{
    installedLibrary();
    juce::String error;
    auto plugin = LoadedPlugin::load (tovi::test::getVstPlugin(), presetSampleRate, presetBlockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// Rate and block size repeat what loadVst() passed when loading the plug-in; the two places must
// agree.
juce::AudioBuffer<float> renderOffline (LoadedPlugin& plugin, const juce::AudioBuffer<float>& input,
                                        double tailSeconds)
{
    ToviHost::RenderSettings settings;
    settings.sampleRate = presetSampleRate;
    settings.blockSize = presetBlockSize;
    settings.tailSeconds = tailSeconds;
    ToviHost::RenderStatistics statistics;
    return ToviHost::render (plugin.getInstance(), input, settings, statistics);
}

// Neither infinities nor NaN pass. The check comes before level comparisons, which say little
// about a signal holding NaN.
bool isFinite (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (c, i)))
                return false;

    return true;
}

/** Seconds from the click until the energy still to come (Schroeder's backward integral over all
    channels) has fallen by the given number of decibels. */
double decayTime (const juce::AudioBuffer<float>& response, double decibels)
{
    // One element more than there are samples: the last stays 0, so the sum for the final sample
    // can read its successor, and the search below finds an end for any response that isn't
    // silent.
    std::vector<double> remaining ((size_t) response.getNumSamples() + 1, 0.0);

    // Runs backwards from the last sample to the first, so each element becomes the energy from
    // its sample to the end.
    for (int i = response.getNumSamples(); --i >= 0;)
    {
        double energy = 0.0;

        for (int c = 0; c < response.getNumChannels(); ++c)
            energy += (double) response.getSample (c, i) * response.getSample (c, i);

        remaining[(size_t) i] = remaining[(size_t) i + 1] + energy;
    }

    // Energy, not amplitude, hence the division by 10: for 30 dB the threshold is 10^-3, a
    // thousandth of the whole energy.
    const double threshold = remaining[0] * std::pow (10.0, -decibels / 10.0);

    for (size_t i = 0; i < remaining.size(); ++i)
        if (remaining[i] < threshold)
            return (double) i / presetSampleRate;

    // Reached for a silent response: its threshold is 0 and no remainder lies below that, so the
    // full length is returned.
    return (double) response.getNumSamples() / presetSampleRate;
}

// The parameter is the preset's index in factoryPresets().
class EveryFactoryPreset : public ::testing::TestWithParam<int>
{
};
} // namespace

//==============================================================================
TEST_P (EveryFactoryPreset, loadsThroughTheHostAndRendersFiniteReverberatedSound)
{
    const auto& presets = factoryPresets();
    // The test range is fixed at 55 when the suite is registered, before the presets can be
    // counted. This assertion keeps the index below valid and fails when the list grows without
    // the range.
    ASSERT_EQ (presets.size(), 55);
    const auto& preset = presets[GetParam()];
    SCOPED_TRACE (preset.name);

    auto plugin = loadVst();
    ASSERT_NE (plugin, nullptr);
    plugin->setChunk (preset.data);

    // Long enough for the swell of a reversed impulse to arrive.
    const auto input = ToviHost::makeTestSignal (presetSampleRate, 2, 1, 1.0, 0.0);
    const auto output = renderOffline (*plugin, input, 4.0);

    ASSERT_EQ (output.getNumChannels(), 2);
    EXPECT_TRUE (isFinite (output));
    EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 1.0e-3f);

    // The reverb is heard: at least where no modulation of the whole signal waits for the
    // processor to give its parameters to the kernel.
    const auto edits = juce::ValueTree::readFromData (preset.data.getData(), preset.data.getSize())
                           .getChildWithName ("ConvolutionPluginMainData")
                           .getChildWithName ("Parameters");

    // If the chunk lacked these trees the property would read as 0, so the comparison would still
    // be made.
    if ((int) edits["ModulationTarget"] != 4)
    {
        EXPECT_GT (tovi::test::largestDifference (output, input), 1.0e-3f);
    }
}

// Range leaves out its end: the indices run from 0 to 54.
INSTANTIATE_TEST_SUITE_P (FactoryPresets, EveryFactoryPreset, ::testing::Range (0, 55));

TEST (FactoryPresetSound, theChurchesDecayLongerTheLargerTheyAre)
{
    const auto& presets = factoryPresets();
    ASSERT_EQ (presets.size(), 55);

    // The click sits on the very first sample of both channels, so decayTime(), which counts from
    // index 0, measures from the click.
    juce::AudioBuffer<float> click (2, (int) (0.1 * presetSampleRate));
    click.clear();
    click.setSample (0, 0, 0.5f);
    click.setSample (1, 0, 0.5f);

    // Church, Church medium, Church Cabinet.
    std::vector<double> times;

    // Listed from the longest expected decay to the shortest, which isn't the order of the preset
    // list; the comparisons at the end rely on it.
    for (const int index : {3, 5, 4})
    {
        SCOPED_TRACE (presets[index].name);
        // A new instance for each church, so no sound or state of the previous preset reaches the
        // next measurement.
        auto plugin = loadVst();
        ASSERT_NE (plugin, nullptr);
        plugin->setChunk (presets[index].data);
        const auto response = renderOffline (*plugin, click, 7.0);
        ASSERT_TRUE (isFinite (response));
        times.push_back (decayTime (response, 30.0));
    }

    EXPECT_GT (times[0], times[1]);
    EXPECT_GT (times[1], times[2]);
}

TEST (FactoryPresetSound, aGeneratorRunOnAnotherLibraryFolderMakesTheEmbeddedBytesAgain)
{
    // A library in a folder of its own, apart from the installed one: a folder's path finding its
    // way into the presets would change the bytes.
    const auto library = tovi::test::generateLibrary ({});
    const auto output = tovi::test::makeTemporaryFolder ("presets").getChildFile ("FactoryPresets.bin");

    const auto generator =
        tovi::test::runProgram ({TOVI_TEST_FACTORY_PRESET_GENERATOR, "--library", library.getFullPathName(),
                                 "--output", output.getFullPathName()},
                                600000);
    ASSERT_TRUE (generator.started && ! generator.timedOut) << generator.output;
    ASSERT_EQ (generator.exitCode, 0) << generator.output;

    juce::MemoryBlock made;
    ASSERT_TRUE (output.loadFileAsData (made));
    EXPECT_EQ (made, juce::MemoryBlock (Tovi3EmbeddedFactoryPresets::getData(),
                                        Tovi3EmbeddedFactoryPresets::getSize()));
}

TEST (FactoryPresetSound, aStateSavedThroughTheHostComesBackBitForBitAndSavesTheSameBytes)
{
    // Copied out of the library under another name, so the state refers to a file of the user's.
    const auto impulse = tovi::test::makeTemporaryFolder ("user").getChildFile ("Plate.tovi3");
    ASSERT_TRUE (installedLibrary()
                     .getChildFile ("Library.Tovi3/Vocal Plate small Retro true stereo.tovi3")
                     .copyFileTo (impulse));

    // A user impulse, edits, equaliser bands, modulation and parameters away from their defaults.
    juce::MemoryBlock configured;

    {
        Tovi3AudioProcessor processor;
        auto& mainData = processor.getMainData();
        mainData.loadImpulseFiles ({impulse.getFullPathName()});
        auto& edits = mainData.getParameters();
        edits.setDouble ("Pitch", -2.0);
        edits.setDouble ("DecayPerSecond", -6.0);
        edits.setDouble ("EndPosition", 0.8);
        edits.setIntProperty ("ModulationEffect", 3);
        edits.setIntProperty ("ModulationTarget", 3);

        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            {
                // Parameters are picked by identifier, not by position; setValue takes the
                // normalised value from 0 to 1.
                const juce::String id = withId->paramID;

                if (id == "Wet Gain" || id == "PREDELAY" || id == "RMFM_DEPTH" || id == "RMFEEDBACK_AMOUNT" ||
                    id == "13" || id == "STEROIN")
                    parameter->setValue (0.6f);
            }

        processor.getStateInformation (configured);
    }

    // A project saved after the first seconds: a fresh state would turn stale on a timer between
    // the two saves below when the machine is slow.
    {
        auto root = juce::ValueTree::readFromData (configured.getData(), configured.getSize());
        root.setProperty ("StateIsFresh", false, nullptr);
        configured.reset();
        // The stream writes into the block itself and trims it to the written size when destroyed,
        // so the block is complete only after this scope ends.
        juce::MemoryOutputStream settled (configured, false);
        root.writeToStream (settled);
    }

    auto saving = loadVst();
    ASSERT_NE (saving, nullptr);
    saving->setChunk (configured);
    const auto input = ToviHost::makeTestSignal (presetSampleRate, 2, 4, 1.0, 0.0);
    const auto savedSound = renderOffline (*saving, input, 1.0);
    // Taken after the render, so the sound compared and the saved state belong to the same
    // instance and settings.
    const auto chunk = saving->getChunk();

    auto restoring = loadVst();
    ASSERT_NE (restoring, nullptr);
    restoring->setChunk (chunk);
    const auto restoredSound = renderOffline (*restoring, input, 1.0);

    // Exactly 0, with no tolerance: the restored instance has to compute the same samples.
    EXPECT_EQ (tovi::test::largestDifference (restoredSound, savedSound), 0.0f);
    // Guards the equality above, which two instances passing the dry signal through would satisfy
    // too.
    EXPECT_GT (tovi::test::largestDifference (savedSound, input), 1.0e-3f);
    EXPECT_EQ (restoring->getChunk(), chunk);
}
