/*
 * Checks how the reverb processor sets up its spectrum analyser and carries the analyser's
 * settings through saved states. The tests save a processor into a value tree, edit that tree
 * where needed, load it into the same or another processor and look at the resulting
 * configuration. Some settings follow the chunk, while a few display choices and the first channel
 * colour are imposed again after each load. Tests that check this colour must first remove the
 * stored appearance, because the colour comes from the skin.
 */
#include "reverb/ReverbTestSupport.h"

#include "platform/BoundedValueTreeReader.h"

#include <gtest/gtest.h>

#include <functional>

using tovi::test::Installation;
using tovi::test::ReverbUnderTest;

namespace
{
// Names both the analyser's child in a chunk and the settings snapshot nested inside a frozen
// state. A search by this name from the root finds the former, since getChildWithName looks at
// direct children only.
const juce::Identifier analyzerType{"SpectrumAnalyzerConfiguration"};

/** Starts without a stored appearance, so that the Standard skin colours the analyser. */
struct WithoutStoredAppearance
{
    // The member below is already constructed when this body runs. Tests declare this object ahead
    // of the processor, so the property is gone before a processor exists; nothing puts it back
    // afterwards.
    WithoutStoredAppearance() { properties->propertiesFile->removeValue ("Appearance"); }

    VantLib::SharedPluginProperties<Tovi3AudioProcessor::MyProperties> properties;
};

// Returns the chunk as an editable tree. ValueTree handles share their data, so changing a child
// obtained from this root changes what loadChunk writes later.
juce::ValueTree saveChunk (ReverbUnderTest& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return VantLib::Platform::BoundedValueTreeReader().read (chunk.getData(), chunk.getSize());
}

// Writes JUCE's binary tree format straight to the processor, so a test can load trees that no
// processor would have saved.
void loadChunk (ReverbUnderTest& processor, const juce::ValueTree& root)
{
    juce::MemoryOutputStream stream;
    root.writeToStream (stream);
    processor.setStateInformation (stream.getData(), (int) stream.getDataSize());
}

/** A saved frozen spectrum of channels x samples floats, each sample base + its index. */
juce::ValueTree makeFrozenBuffer (const char* type, int numChannels, int numSamples, float base)
{
    // Samples are raw floats in memory order, one whole channel after the other. With 2 channels
    // of 5 samples and base 100, channel 1 sample 4 has index 9 and holds 109.
    juce::MemoryBlock data;

    for (int i = 0; i < numChannels * numSamples; ++i)
    {
        const float value = base + (float) i;
        data.append (&value, sizeof (float));
    }

    juce::ValueTree node (type);
    node.setProperty ("NumChannels", numChannels, nullptr);
    node.setProperty ("NumSamples", numSamples, nullptr);
    node.setProperty ("SampleData", data, nullptr);
    return node;
}

/** What every load leaves, whatever the chunk held. */
void expectProcessorDisplayChoices (ReverbUnderTest& processor)
{
    const auto tree = processor.getAnalyzerConfiguration().getStateCopy();
    EXPECT_EQ ((int) tree["ChannelCombinerMode"], 3);
    EXPECT_EQ ((int) tree["NumberOfPeakFrequenciesToDetect"], 0);
    EXPECT_EQ ((double) tree["ShineTrough"], 0.4);
    // Colours are stored as signed ints, so the cast is needed to compare one whose alpha byte is
    // ff. The expected value is the Standard skin's, so callers need WithoutStoredAppearance.
    EXPECT_EQ ((juce::uint32) processor.getAnalyzerConfiguration().getChannelColours()[0], 0xffc3e3ffu);
}
} // namespace

TEST (ProcessorAnalyzer, afterConstructionTheAnalyserShowsTheFilterBankOverFortyEightDecibels)
{
    WithoutStoredAppearance noAppearance;
    Installation installation;
    ReverbUnderTest processor (installation.folders);
    const auto tree = processor.getAnalyzerConfiguration().getStateCopy();

    struct Setting
    {
        const char* key;
        juce::var expected;
    };

    // The literal types matter as much as the values, because the loop also checks whether each
    // property is stored as a double. The display limits -66 and -18 span the 48 decibels of the
    // test's name.
    const Setting settings[] = {
        {"AnalzerMode", 2},
        {"SmoothingAvg", 0.0},
        {"Smoothing", 0.0},
        {"DisplayMinDb", -66.0},
        {"DisplayMaxDb", -18.0},
        {"ChannelCombinerMode", 3},
        {"NumberOfPeakFrequenciesToDetect", 0},
        {"ShineTrough", 0.4},
    };

    EXPECT_TRUE (tree.hasType (analyzerType));

    for (const auto& setting : settings)
    {
        EXPECT_TRUE (tree.hasProperty (setting.key)) << setting.key;
        EXPECT_EQ (tree[setting.key], setting.expected) << setting.key;
        // Comparing two vars converts between number types, so an int 0 would equal 0.0 above;
        // only this line tells them apart.
        EXPECT_EQ (tree[setting.key].isDouble(), setting.expected.isDouble()) << setting.key;
    }

    const auto colours = processor.getAnalyzerConfiguration().getChannelColours();
    // Must stop the test on failure, since the lines below index into the array.
    ASSERT_EQ (colours.size(), 16);
    EXPECT_EQ ((juce::uint32) colours[0], 0xffc3e3ffu) << "the Standard skin's spectrum colour";
    EXPECT_EQ ((juce::uint32) colours[2], 0xff008000u) << "the other channels keep theirs";

    auto& thread = processor.getAnalyzerThread();
    EXPECT_EQ (thread.getThreadName(), "Spectrometer");
    EXPECT_EQ (thread.getFifoNumChannels(), 4);
    EXPECT_EQ (thread.getFifoLengthSamples(), 131072);
    EXPECT_FALSE (thread.isThreadRunning());
    // Addresses are compared, not contents: the thread, the equaliser and the processor must share
    // one configuration object, or a changed setting would not reach all of them.
    EXPECT_EQ (&thread.getConfiguration(), &processor.getAnalyzerConfiguration());
    EXPECT_EQ (processor.getEqualizer().getAnalyzerConfiguration(), &processor.getAnalyzerConfiguration());
}

TEST (ProcessorAnalyzer, savedChunkEndsWithTheAnalyserSettingsAndANewInstanceRestoresThem)
{
    WithoutStoredAppearance noAppearance;
    Installation installation;
    installation.installLibrary();
    ReverbUnderTest saving (installation.folders);
    auto& configuration = saving.getAnalyzerConfiguration();
    // The values differ from what a new instance holds or a load falls back to, for example -90
    // against -66 for DisplayMinDb, so finding them later proves that they travelled through the
    // chunk.
    configuration.setProperty ("FFTWindow", 3);
    configuration.setProperty ("DisplayMinDb", -90.0);
    configuration.setProperty ("Brightness", 2.25);
    configuration.setArrayValue (5, 0x11223344);

    const auto root = saveChunk (saving);
    // Without children the index below would be -1 and getChild would return an invalid tree,
    // hiding the real cause.
    ASSERT_GT (root.getNumChildren(), 0);
    // Taken by position rather than by name, because the analyser's place as the last child is
    // part of what is tested.
    const auto saved = root.getChild (root.getNumChildren() - 1);
    EXPECT_TRUE (saved.hasType (analyzerType));
    EXPECT_TRUE (saved.isEquivalentTo (configuration.getStateCopy()));

    ReverbUnderTest restoring (installation.folders);
    loadChunk (restoring, root);
    auto& restored = restoring.getAnalyzerConfiguration();

    EXPECT_EQ (restored.getFFTWindow(), 3);
    EXPECT_EQ (restored.getDisplayMinDb(), -90.0f);
    EXPECT_EQ ((double) restored.getStateCopy()["Brightness"], 2.25);
    EXPECT_EQ (restored.getChannelColours()[5], 0x11223344);
    // Full equality holds because the saving processor already had the imposed display choices, so
    // applying them again on load changes nothing.
    EXPECT_TRUE (restored.getStateCopy().isEquivalentTo (saved));
    expectProcessorDisplayChoices (restoring);
}

TEST (ProcessorAnalyzer, everyLoadEndsWithTheProcessorsDisplayChoices)
{
    struct Case
    {
        const char* what;
        // Receives the analyser's child while it is still attached to the root, so a case can edit
        // it or detach it through its parent.
        std::function<void (juce::ValueTree& analyser)> change;
    };

    const Case cases[] = {
        {"other values of the three keys and another first colour",
         [] (juce::ValueTree& a)
         {
             a.setProperty ("ChannelCombinerMode", 1, nullptr);
             a.setProperty ("NumberOfPeakFrequenciesToDetect", 5, nullptr);
             a.setProperty ("ShineTrough", 0.9, nullptr);
             a.setProperty ("ChannelColourArray", juce::Array<juce::var>{1, 2, 3}, nullptr);
         }},
        {"no analyser child", [] (juce::ValueTree& a) { a.getParent().removeChild (a, nullptr); }},
        {"keys of the wrong type",
         [] (juce::ValueTree& a)
         {
             // Text stands where a number and an array belong; the load must still end with the
             // processor's own values.
             a.setProperty ("ShineTrough", "bright", nullptr);
             a.setProperty ("ChannelColourArray", "red", nullptr);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WithoutStoredAppearance noAppearance;
        Installation installation;
        ReverbUnderTest processor (installation.folders);
        auto root = saveChunk (processor);
        auto analyser = root.getChildWithName (analyzerType);
        c.change (analyser);

        // Moves the live value away from 0.4 first. Otherwise a load that left the configuration
        // untouched would also pass.
        processor.getAnalyzerConfiguration().setProperty ("ShineTrough", 0.1);
        loadChunk (processor, root);
        expectProcessorDisplayChoices (processor);
    }
}

TEST (ProcessorAnalyzer, aChunkWithoutTheAnalyserChildGivesTheAnalyserDefaults)
{
    Installation installation;
    ReverbUnderTest processor (installation.folders);
    auto root = saveChunk (processor);
    root.removeChild (root.getChildWithName (analyzerType), nullptr);

    // Set to a value other than the default 1, so that the check below shows the load resets
    // settings missing from the chunk instead of keeping the live ones.
    processor.getAnalyzerConfiguration().setProperty ("FFTWindow", 3);
    loadChunk (processor, root);
    auto& configuration = processor.getAnalyzerConfiguration();

    EXPECT_EQ (configuration.getFFTWindow(), 1);
    // A new processor starts in mode 2, as the first test checks, so 1 here shows that loading
    // does not repeat that setup.
    EXPECT_EQ (configuration.getAnalyzerMode(), 1) << "the setting's default: a chunk is no new instance";
    EXPECT_EQ (configuration.getChannelColours().size(), 16);
}

TEST (ProcessorAnalyzer, keptAndFrozenChildrenOfAChunkAreConsumedAndTheFrozenSpectraRebuilt)
{
    Installation installation;
    ReverbUnderTest processor (installation.folders);
    auto root = saveChunk (processor);
    auto analyser = root.getChildWithName (analyzerType);
    analyser.setProperty ("Frozen", true, nullptr);
    // A key the configuration does not know must survive the load unchanged, which keeps settings
    // written by other versions from being lost.
    analyser.setProperty ("SomeFutureSetting", "kept as it is", nullptr);

    juce::ValueTree snapshot (analyzerType);
    snapshot.setProperty ("FFTSizePowerOfTwo", 12, nullptr);
    // The frozen state groups a snapshot of the settings with the spectra, each under its own type
    // name. The buffers differ in base value and channel count, so a mix-up between them would
    // show.
    juce::ValueTree frozen ("FrozenState");
    frozen.appendChild (snapshot, nullptr);
    frozen.appendChild (makeFrozenBuffer ("FrozenMagnitudeBuffer", 2, 5, 100.0f), nullptr);
    frozen.appendChild (makeFrozenBuffer ("FrozenHoldBuffer", 1, 5, 200.0f), nullptr);

    // Mistyped: text where the samples belong.
    auto rms = makeFrozenBuffer ("FrozenRMSBuffer", 2, 5, 300.0f);
    rms.setProperty ("SampleData", "0.5 0.5 0.5", nullptr);
    frozen.appendChild (rms, nullptr);

    analyser.appendChild (frozen, nullptr);
    // A second kind of child, empty here, that the load must also remove from the settings tree.
    analyser.appendChild (juce::ValueTree ("SpectrumAnalyzerConfigurationResistant"), nullptr);

    loadChunk (processor, root);
    auto& configuration = processor.getAnalyzerConfiguration();
    const auto tree = configuration.getStateCopy();

    EXPECT_EQ (tree.getNumChildren(), 0);
    EXPECT_TRUE (configuration.getFrozen());
    EXPECT_EQ (tree["SomeFutureSetting"].toString(), "kept as it is");

    // Consumed once: saved again, the chunk carries the plain settings.
    EXPECT_EQ (saveChunk (processor).getChildWithName (analyzerType).getNumChildren(), 0);

    // Held to the end of the test, while the pointers into the configuration's frozen data are in
    // use. It is taken only after the second save is done.
    const juce::ScopedLock sl (configuration.getLock());
    const auto* magnitudes = configuration.getFrozenMagnitudes();
    const auto* hold = configuration.getFrozenHold();
    ASSERT_NE (magnitudes, nullptr);
    ASSERT_NE (hold, nullptr);
    EXPECT_EQ (magnitudes->getNumChannels(), 2);
    // 100 + 1 * 5 + 4 is 109, which fails if channels and samples are swapped on reading. The hold
    // buffer has one channel, so its sample 3 is 200 + 3.
    EXPECT_EQ (magnitudes->getSample (1, 4), 109.0f);
    EXPECT_EQ (hold->getSample (0, 3), 203.0f);
    EXPECT_EQ (configuration.getFrozenRms(), nullptr) << "the mistyped buffer is left out";
    ASSERT_NE (configuration.getFrozenSnapshot(), nullptr);
    EXPECT_EQ (configuration.getFrozenSnapshot()->getFFTSizePowerOfTwo(), 12);
}
