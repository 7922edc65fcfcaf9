/*
 * Checks how an analyser configuration turns a saved juce::ValueTree into typed settings, and how
 * it reacts when those settings change. Most tests either pass name and value pairs to
 * tovi::test::makeConfiguration or hand a tree to restoreState, then compare what the getters
 * return. The frozen-spectrum tests build their trees with the two helpers below, restore them and
 * read the buffers back by pointer, holding the configuration's lock while they do. Where
 * notifications matter, a ChangeCounter is attached before the action, and dispatch() afterwards
 * gives the number of change messages.
 */
#include "analyzer/SpectrumAnalyzerConfiguration.h"
#include "analyzer/AnalyzerTestSupport.h"
#include "support/ChangeCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using VantLib::SpectrumAnalyzerConfiguration;
using Configuration = SpectrumAnalyzerConfiguration;

namespace
{
// Both the outer saved tree and the snapshot inside its FrozenState child carry this type, so the
// tests can also find the snapshot by this name.
const juce::Identifier configurationType ("SpectrumAnalyzerConfiguration");

/** A saved frozen spectrum: channels x samples floats, channel after channel, each sample
    base + its index. */
juce::ValueTree makeFrozenBuffer (const char* type, int numChannels, int numSamples, float base,
                                  int bytesMissing = 0)
{
    juce::MemoryBlock data;

    // The index runs on across channels and does not restart: with 2 channels, 5 samples and base
    // 100, channel 0 holds 100 to 104 and channel 1 holds 105 to 109.
    for (int i = 0; i < numChannels * numSamples; ++i)
    {
        const float value = base + (float) i;
        data.append (&value, sizeof (float));
    }

    // Cuts bytes off the end while the counts stored below stay complete, so sizes and data
    // disagree. Two channels of five floats take 40 bytes; with 4 missing, 36 remain, one float
    // too few. bytesMissing must not exceed the data size, because the unsigned subtraction would
    // wrap.
    data.setSize (data.getSize() - (size_t) bytesMissing);

    juce::ValueTree node (type);
    node.setProperty ("NumChannels", numChannels, nullptr);
    node.setProperty ("NumSamples", numSamples, nullptr);
    node.setProperty ("SampleData", data, nullptr);
    return node;
}

/** A saved configuration holding a frozen state of two channels and five bins. */
juce::ValueTree makeStateWithFrozenSpectra (int snapshotFFTSize, int magnitudeBytesMissing = 0)
{
    // The snapshot stores nothing but its FFT size. Its other settings read as their defaults,
    // just as in the outer state, so the FFT size alone decides whether the two layouts agree.
    juce::ValueTree snapshot (configurationType);
    snapshot.setProperty ("FFTSizePowerOfTwo", snapshotFFTSize, nullptr);

    juce::ValueTree frozen ("FrozenState");
    frozen.appendChild (snapshot, nullptr);
    // The bases 100, 200 and 300 keep the three value ranges apart, so a sample read from the
    // wrong buffer is recognised by its value.
    frozen.appendChild (makeFrozenBuffer ("FrozenMagnitudeBuffer", 2, 5, 100.0f, magnitudeBytesMissing),
                        nullptr);
    // One channel here against two in the other buffers, so each buffer has to be read with its
    // own channel count.
    frozen.appendChild (makeFrozenBuffer ("FrozenHoldBuffer", 1, 5, 200.0f), nullptr);
    frozen.appendChild (makeFrozenBuffer ("FrozenRMSBuffer", 2, 5, 300.0f), nullptr);

    juce::ValueTree state (configurationType);
    state.setProperty ("Frozen", true, nullptr);
    // The live size is fixed at 12. Passing 12 as snapshotFFTSize therefore gives a matching
    // frozen state, and 13 gives one that does not match.
    state.setProperty ("FFTSizePowerOfTwo", 12, nullptr);
    state.appendChild (frozen, nullptr);
    return state;
}

struct DefaultCase
{
    // Only labels a failure. The value comes from the getter called in read, so this name is not
    // looked up in the tree.
    const char* setting;
    // Returns double so that bool, int and floating-point getters fit in one table; true arrives
    // as 1 and false as 0.
    std::function<double (const Configuration&)> read;
    double expected;
};
} // namespace

TEST (SpectrumAnalyzerConfiguration, anEmptyTreeReadsEveryDefault)
{
    Configuration configuration;
    // Restoring an empty tree of the right type leaves no setting stored, so each getter below has
    // to fall back to its own default.
    configuration.restoreState (juce::ValueTree (configurationType), false);

    const DefaultCase cases[] = {
        {"AnalzerMode", [] (const Configuration& c) { return c.getAnalyzerMode(); }, 1},
        {"NumInputChannels", [] (const Configuration& c) { return c.getNumInputChannels(); }, 2},
        {"IsTimeBufferDefinedInMS", [] (const Configuration& c) { return c.getIsTimeBufferDefinedInMS(); },
         1},
        {"TimeBufferInMS", [] (const Configuration& c) { return c.getTimeBufferInMS(); }, 40},
        {"TimeBufferDivisor", [] (const Configuration& c) { return c.getTimeBufferDivisor(); }, 3},
        {"FFTSizePowerOfTwo", [] (const Configuration& c) { return c.getFFTSizePowerOfTwo(); }, 14},
        {"FFTWindow", [] (const Configuration& c) { return c.getFFTWindow(); }, 1},
        {"BandsPerOctave", [] (const Configuration& c) { return c.getBandsPerOctave(); }, 3},
        {"BandWidth", [] (const Configuration& c) { return c.getBandWidth(); }, -1},
        {"FilterSteepness", [] (const Configuration& c) { return c.getFilterSteepness(); }, 2},
        {"HoldOn", [] (const Configuration& c) { return c.getHoldOn(); }, 0},
        {"Frozen", [] (const Configuration& c) { return c.getFrozen(); }, 0},
        {"Smoothing", [] (const Configuration& c) { return c.getSmoothing(); }, 0},
        {"SmoothingAvg", [] (const Configuration& c) { return c.getSmoothingAvg(); }, 0},
        {"GapSize", [] (const Configuration& c) { return c.getGapSize(); }, 0},
        {"ShowContour", [] (const Configuration& c) { return c.getShowContour(); }, 0},
        {"DisplayMinDb", [] (const Configuration& c) { return c.getDisplayMinDb(); }, -72},
        {"DisplayMaxDb", [] (const Configuration& c) { return c.getDisplayMaxDb(); }, -12},
        {"AttackSpeed", [] (const Configuration& c) { return c.getAttackSpeed(); }, 0},
        {"ReleaseSpeed", [] (const Configuration& c) { return c.getReleaseSpeed(); }, 18},
        {"HoldSpeed", [] (const Configuration& c) { return c.getHoldSpeed(); }, 2},
        {"HoldTime", [] (const Configuration& c) { return c.getHoldTime(); }, 3},
        {"RMSOn", [] (const Configuration& c) { return c.getRMSOn(); }, 0},
        {"RMSIntegration", [] (const Configuration& c) { return c.getRMSIntegration(); }, 6},
        {"RMSSinusWeighted", [] (const Configuration& c) { return c.getRMSSinusWeighted(); }, 1},
        {"ThreeDEffectID", [] (const Configuration& c) { return c.getThreeDEffectId(); }, 0},
        {"ShowStatisticalData", [] (const Configuration& c) { return c.getShowStatisticalData(); }, 0},
        {"ShowPinkNoiseAsFlatFrequencyResponse",
         [] (const Configuration& c) { return c.getShowPinkNoiseAsFlatFrequencyResponse(); }, 1},
        {"FrequencyResponseCompensationPerOctave",
         [] (const Configuration& c) { return c.getFrequencyResponseCompensationPerOctave(); }, 0},
        {"MinimunPitchDistancesInHalftonesOfDetectedFrequencies",
         [] (const Configuration& c) { return c.getMinimumPeakDistanceInHalftones(); }, 5},
        {"NumberOfPeakFrequenciesToDetect",
         [] (const Configuration& c) { return c.getNumberOfPeakFrequenciesToDetect(); }, 2},
        {"FrequencyPeakHold", [] (const Configuration& c) { return c.getFrequencyPeakHold(); }, 3},
        {"ChannelCombinerMode", [] (const Configuration& c) { return c.getChannelCombinerMode(); }, 1},
    };

    // Exact comparison works because the expected values are whole numbers small enough for float
    // and double to hold without rounding.
    for (const auto& c : cases)
        EXPECT_EQ (c.read (configuration), c.expected) << c.setting;

    // A list setting has two defaults: its entries, and the fill value that is read for an index
    // past them. Only the input channel list starts with entries; the two mid/side lists start
    // empty and consist of their fill value alone.
    const auto which = configuration.getWhichInputChannelsToUse();
    EXPECT_EQ (which.values, (std::vector<int>{0, 1}));
    EXPECT_EQ (which.fillValue, -1);
    EXPECT_TRUE (configuration.getIsMidOrSideProcessing().values.empty());
    EXPECT_EQ (configuration.getIsMidOrSideProcessing().fillValue, 1);
    EXPECT_TRUE (configuration.getCorrespondingMidOrSideChannelIds().values.empty());
    EXPECT_EQ (configuration.getCorrespondingMidOrSideChannelIds().fillValue, -1);
}

TEST (SpectrumAnalyzerConfiguration, missingSettingsTakeTheirPartnersValues)
{
    // Only the partner settings are stored here. A getter looks for its own property first, then
    // for its partner's, and last takes the fixed default: the FFT size reads 12 from
    // DefaultFFTSizePowerOfTwo, where an empty tree gives 14. SmoothingAvg takes its value from
    // Smoothing in the same way.
    auto configuration = tovi::test::makeConfiguration (
        {{"DefaultFFTSizePowerOfTwo", 12}, {"DefaultTimeBufferInMS", 25}, {"Smoothing", 0.1}});

    EXPECT_EQ (configuration->getFFTSizePowerOfTwo(), 12);
    EXPECT_EQ (configuration->getTimeBufferInMS(), 25.0);
    EXPECT_FLOAT_EQ (configuration->getSmoothingAvg(), 0.1f);

    // The partners stay in the tree, but a setting's own property wins as soon as it exists: the
    // FFT size now reads 10 although DefaultFFTSizePowerOfTwo still says 12.
    configuration->setProperty ("FFTSizePowerOfTwo", 10);
    configuration->setProperty ("TimeBufferInMS", 12.5);
    configuration->setProperty ("SmoothingAvg", 0.3);
    EXPECT_EQ (configuration->getFFTSizePowerOfTwo(), 10);
    EXPECT_EQ (configuration->getTimeBufferInMS(), 12.5);
    EXPECT_FLOAT_EQ (configuration->getSmoothingAvg(), 0.3f);
}

TEST (SpectrumAnalyzerConfiguration, numbersConvertAndEverythingElseReadsAsTheDefault)
{
    struct Case
    {
        const char* setting;
        // Kept as a juce::var so that a row can store a type that does not fit the setting, such
        // as text, a list or binary data.
        juce::var stored;
        std::function<double (const Configuration&)> read;
        double expected;
    };

    juce::Array<juce::var> list{1, 2};
    const auto numChannels = [] (const Configuration& c) { return c.getNumInputChannels(); };
    const auto holdOn = [] (const Configuration& c) { return c.getHoldOn(); };
    const auto timeBuffer = [] (const Configuration& c) { return c.getTimeBufferInMS(); };
    const auto minDb = [] (const Configuration& c) { return c.getDisplayMinDb(); };
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // Numbers outside the int range stop at its end instead of wrapping: 1 << 40 and 1.0e300 both
    // read as the largest int. NaN, text, lists and an empty var give the default. juce::var would
    // convert the text "4" to 4 by itself, so the expected 2 shows that the stored type is checked
    // first. Levels are limited too, 1.0e300 to 60 and -1.0e9 to -120, while NaN has no nearest
    // limit and gives the default -72.
    const Case cases[] = {
        {"NumInputChannels", 3.9, numChannels, 3}, // a double read as int is truncated
        {"NumInputChannels", -3.9, numChannels, -3},
        {"NumInputChannels", true, numChannels, 1},
        {"NumInputChannels", (juce::int64) 1 << 40, numChannels, std::numeric_limits<int>::max()},
        {"NumInputChannels", 1.0e300, numChannels, std::numeric_limits<int>::max()},
        {"NumInputChannels", nan, numChannels, 2},
        {"NumInputChannels", "4", numChannels, 2},
        {"NumInputChannels", list, numChannels, 2},
        {"NumInputChannels", juce::var(), numChannels, 2},
        {"HoldOn", 2, holdOn, 1}, // non-zero is true
        {"HoldOn", 0.0, holdOn, 0},
        {"HoldOn", "yes", holdOn, 0},
        {"TimeBufferInMS", 7, timeBuffer, 7},
        {"TimeBufferInMS", "7", timeBuffer, 40},
        {"DisplayMinDb", -50, minDb, -50},
        {"DisplayMinDb", 1.0e300, minDb, 60}, // levels are read within -120..60 dB
        {"DisplayMinDb", -1.0e9, minDb, -120},
        {"DisplayMinDb", nan, minDb, -72},
        {"DisplayMinDb", juce::MemoryBlock (4), minDb, -72},
    };

    for (const auto& c : cases)
    {
        // Each row gets a configuration of its own, so no stored value carries over into the next
        // row.
        auto configuration = tovi::test::makeConfiguration ({{c.setting, c.stored}});
        EXPECT_EQ (c.read (*configuration), c.expected) << c.setting << " stored as " << c.stored.toString();
    }
}

TEST (SpectrumAnalyzerConfiguration, aListSettingThatIsNoListReadsAsTheDefaultList)
{
    struct Case
    {
        juce::var stored;
        std::vector<int> values;
    };

    // A lone number or a comma-separated text does not count as a list and gives the default {0,
    // 1}. An empty list is a list and stays empty. Entries convert one by one, and text is treated
    // differently here than in a single setting: "a" becomes 0 instead of a default, 3.7 is
    // truncated to 3 and true becomes 1.
    const Case cases[] = {
        {5, {0, 1}},
        {"0,1,2", {0, 1}},
        {juce::Array<juce::var>{2}, {2}},
        {juce::Array<juce::var>{"a", 3.7, true}, {0, 3, 1}},
        {juce::Array<juce::var>{}, {}},
    };

    for (const auto& c : cases)
    {
        auto configuration = tovi::test::makeConfiguration ({{"WhichInputChannelsToUse", c.stored}});
        const auto list = configuration->getWhichInputChannelsToUse();
        EXPECT_EQ (list.values, c.values) << c.stored.toString();
        EXPECT_EQ (list.fillValue, -1);
        // The size of the expected list is the first index past its end: 1 for {2}, and 0 for the
        // empty list, where even the first read gives the fill value.
        EXPECT_EQ (list[(int) c.values.size()], -1) << "past the end reads the fill value";
    }
}

TEST (SpectrumAnalyzerConfiguration, onlySettingsOfWhatIsAnalysedNeedAnotherAnalyser)
{
    struct Case
    {
        const char* setting;
        juce::var value;
        // True when a change of this setting alone makes analyzerLayoutDiffers report a difference
        // from a default configuration.
        bool differs;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // Each value differs from the setting's default, so a row with false shows that the setting is
    // left out of the comparison, not that the values happen to be equal. DefaultFFTSizePowerOfTwo
    // counts because it supplies the FFT size while the setting itself is missing, here 12 against
    // 14. In {0, 1, -1} the extra entry equals the fill value, so reading by index gives the same
    // numbers as the default list, yet the length still counts.
    const Case cases[] = {
        {"ReleaseSpeed", 6.0, false},
        {"AttackSpeed", 6.0, false},
        {"Smoothing", 0.5, false},
        {"DisplayMinDb", -90.0, false},
        {"NumberOfPeakFrequenciesToDetect", 4, false},
        {"Frozen", true, false},
        {"ChannelCombinerMode", 3, false},
        {"HoldOn", true, true},
        {"FFTWindow", 12, true},
        {"AnalzerMode", 2, true},
        {"FFTSizePowerOfTwo", 12, true},
        {"DefaultFFTSizePowerOfTwo", 12, true},
        {"TimeBufferInMS", 41.0, true},
        {"TimeBufferDivisor", 4, true},
        {"IsTimeBufferDefinedInMS", false, true},
        {"BandsPerOctave", 6, true},
        {"BandWidth", 6, true},
        {"FilterSteepness", 4, true},
        {"NumInputChannels", 1, true},
        {"WhichInputChannelsToUse", juce::Array<juce::var>{1, 0}, true},
        {"WhichInputChannelsToUse", juce::Array<juce::var>{0, 1, -1}, true}, // same values, other length
        {"CorrespondingMidOrSideChannelID", juce::Array<juce::var>{1}, true},
        {"IsMidOrSideProcessing", juce::Array<juce::var>{2, 2}, true},
    };

    for (const auto& c : cases)
    {
        Configuration a;
        auto b = tovi::test::makeConfiguration ({{c.setting, c.value}});
        // Compared in both directions, because the answer must not depend on which configuration
        // is asked.
        EXPECT_EQ (a.analyzerLayoutDiffers (*b), c.differs) << c.setting;
        EXPECT_EQ (b->analyzerLayoutDiffers (a), c.differs) << c.setting;
    }

    // Unlike NaN in NumInputChannels or DisplayMinDb, NaN in the time buffer is not replaced by
    // the default. If it were, both sides would read 40 and count as equal. Two configurations
    // with the same NaN setting therefore still differ.
    auto first = tovi::test::makeConfiguration ({{"TimeBufferInMS", nan}});
    auto second = tovi::test::makeConfiguration ({{"TimeBufferInMS", nan}});
    EXPECT_TRUE (first->analyzerLayoutDiffers (*second)) << "NaN never equals NaN";
}

TEST (SpectrumAnalyzerConfiguration, aNewConfigurationHoldsOnlyTheSixteenChannelColours)
{
    Configuration configuration;
    // Getters supply defaults without writing them into the tree, so a new configuration saves its
    // colours and no other setting.
    const auto state = configuration.getStateCopy();

    EXPECT_EQ (state.getType(), configurationType);
    // Stops the test here if the count is wrong, because the next line reads property 0.
    ASSERT_EQ (state.getNumProperties(), 1);
    EXPECT_EQ (state.getPropertyName (0).toString(), "ChannelColourArray");
    EXPECT_EQ (state.getNumChildren(), 0);

    const auto colours = configuration.readIntArray();
    ASSERT_EQ (colours.size(), 16);
    // Colours are stored as int in ARGB order. An opaque colour has its top bit set and is
    // negative as an int, so it is cast to unsigned before it is compared with the hexadecimal
    // value; 0xff0000ff is opaque blue.
    EXPECT_EQ ((juce::uint32) colours[0], 0xff0000ffu);
    EXPECT_EQ ((juce::uint32) colours[2], 0xff008000u);
    EXPECT_EQ ((juce::uint32) colours[5], 0xfff0e68cu);

    for (auto colour : colours)
        EXPECT_EQ ((juce::uint32) colour >> 24, 0xffu) << "opaque";

    // Colour 1 is blue turned by 0.3 of the circle: hue 2/3 + 0.3.
    const auto second = juce::Colour ((juce::uint32) colours[1]);
    // 2/3 + 0.3 is about 0.967, still below 1, so the hue does not wrap round. The tolerance of
    // 0.01 covers the rounding of red, green and blue to 8 bits each.
    EXPECT_NEAR (second.getHue(), 2.0f / 3.0f + 0.3f, 0.01f);
    EXPECT_EQ (configuration.getChannelColours(), colours);
}

TEST (SpectrumAnalyzerConfiguration, aColourIndexOutsideTheListChangesAndAnnouncesNothing)
{
    Configuration configuration;
    tovi::test::ChangeCounter counter (configuration);
    const auto before = configuration.readIntArray();

    // Valid indices are 0 to 15. Index 20 must not lengthen the list, and -1 must not touch either
    // end of it.
    configuration.setArrayValue (20, 0x12345678);
    configuration.setArrayValue (-1, 0x12345678);
    EXPECT_EQ (counter.dispatch(), 0);
    EXPECT_EQ (configuration.readIntArray(), before);

    configuration.setArrayValue (3, 0x12345678);
    EXPECT_EQ (counter.dispatch(), 1);
    EXPECT_EQ (configuration.readIntArray()[3], 0x12345678);
    // The colours can be read through two methods, and a change has to show in both.
    EXPECT_EQ (configuration.getChannelColours()[3], 0x12345678);
}

TEST (SpectrumAnalyzerConfiguration, restoringReplacesTheWholeTreeWithOneChangeMessage)
{
    // Both settings differ from their defaults and are absent from the tree restored below, so
    // merging that tree into the old one instead of replacing it would leave them visible.
    auto configuration = tovi::test::makeConfiguration ({{"HoldOn", true}, {"BandsPerOctave", 6}});
    tovi::test::ChangeCounter counter (*configuration);

    juce::ValueTree state (configurationType);
    state.setProperty ("AnalzerMode", 2, nullptr);
    state.setProperty ("DisplayMinDb", -90.0, nullptr);
    configuration->restoreState (state, false);

    // Two settings arrive and two disappear, yet listeners hear of it once.
    EXPECT_EQ (counter.dispatch(), 1);
    EXPECT_EQ (configuration->getAnalyzerMode(), 2);
    EXPECT_EQ (configuration->getDisplayMinDb(), -90.0f);
    EXPECT_FALSE (configuration->getHoldOn())
        << "settings missing from the restored tree read their defaults";
    EXPECT_EQ (configuration->getBandsPerOctave(), 3);

    // A juce::ValueTree is a handle to shared data, so plain assignment inside restoreState would
    // let this later write reach the configuration.
    state.setProperty ("AnalzerMode", 1, nullptr);
    EXPECT_EQ (configuration->getAnalyzerMode(), 2)
        << "the configuration keeps a copy, not the caller's tree";
}

TEST (SpectrumAnalyzerConfiguration, restoredColoursAreKeptAndMissingOnesBecomeTheSixteenDefaults)
{
    Configuration configuration;
    // Changes a colour first, so that the default blue found after the restore must have been
    // written again and cannot be left over from construction.
    configuration.setArrayValue (0, 0x11223344);

    configuration.restoreState (juce::ValueTree (configurationType), false);
    const auto defaults = configuration.readIntArray();
    ASSERT_EQ (defaults.size(), 16);
    EXPECT_EQ ((juce::uint32) defaults[0], 0xff0000ffu);

    juce::ValueTree withThree (configurationType);
    // A stored list is taken at its own length: three colours stay three and are not filled up to
    // sixteen.
    withThree.setProperty ("ChannelColourArray", juce::Array<juce::var>{1, 2, 3}, nullptr);
    configuration.restoreState (withThree, false);
    EXPECT_EQ (configuration.readIntArray(), (juce::Array<int>{1, 2, 3}));
    EXPECT_EQ (configuration.getChannelColours(), (juce::Array<int>{1, 2, 3}));

    juce::ValueTree notAList (configurationType);
    // A number in place of the list is handled like a missing list, so the sixteen defaults come
    // back.
    notAList.setProperty ("ChannelColourArray", 7, nullptr);
    configuration.restoreState (notAList, false);
    EXPECT_EQ (configuration.readIntArray().size(), 16);
}

TEST (SpectrumAnalyzerConfiguration, keptAndFrozenChildrenAreReadOnceAndNeverSavedAgain)
{
    Configuration configuration;
    // Snapshot and live FFT size are both 12, which lets the frozen state match at the end of the
    // test.
    auto state = makeStateWithFrozenSpectra (12);
    state.appendChild (juce::ValueTree ("SpectrumAnalyzerConfigurationResistant"), nullptr);

    configuration.restoreState (state, true);
    const auto saved = configuration.getStateCopy();

    // The restored tree had two children. The frozen spectra are now reached through the getters
    // below, and a saved copy carries the plain properties only.
    EXPECT_EQ (saved.getNumChildren(), 0);
    EXPECT_TRUE ((bool) saved["Frozen"]);
    EXPECT_EQ ((int) saved["FFTSizePowerOfTwo"], 12);

    // The getters return pointers to objects that a later restoreState can replace or drop, so the
    // lock is held for as long as the pointers are used.
    const juce::ScopedLock sl (configuration.getLock());
    const auto* magnitudes = configuration.getFrozenMagnitudes();
    const auto* hold = configuration.getFrozenHold();
    const auto* rms = configuration.getFrozenRms();
    ASSERT_NE (magnitudes, nullptr);
    ASSERT_NE (hold, nullptr);
    ASSERT_NE (rms, nullptr);
    ASSERT_NE (configuration.getFrozenSnapshot(), nullptr);

    EXPECT_EQ (magnitudes->getNumChannels(), 2);
    EXPECT_EQ (magnitudes->getNumSamples(), 5);
    // Channel 1, sample 4 is value number 1 x 5 + 4 = 9 of the stored data, hence 100 + 9.
    EXPECT_EQ (magnitudes->getSample (1, 4), 109.0f) << "channel after channel";
    EXPECT_EQ (hold->getNumChannels(), 1);
    EXPECT_EQ (hold->getSample (0, 2), 202.0f);
    EXPECT_EQ (rms->getSample (0, 0), 300.0f);
    EXPECT_EQ (configuration.getFrozenSnapshot()->getFFTSizePowerOfTwo(), 12);
    EXPECT_TRUE (configuration.hasMatchingFrozenState());
}

TEST (SpectrumAnalyzerConfiguration, frozenSpectraOfAnotherLayoutAreNotUsed)
{
    Configuration configuration;
    configuration.restoreState (makeStateWithFrozenSpectra (13), false);
    // The spectra were loaded; only the comparison with the live settings fails, 13 against 12.
    EXPECT_FALSE (configuration.hasMatchingFrozenState())
        << "the snapshot's FFT size differs from the live one";

    // The match is worked out from the current settings at each call. Moving the live size to 13
    // makes the spectra already loaded usable without another restore.
    configuration.setProperty ("FFTSizePowerOfTwo", 13);
    EXPECT_TRUE (configuration.hasMatchingFrozenState());
}

TEST (SpectrumAnalyzerConfiguration, aFrozenBufferWhoseSizesDoNotMatchItsDataIsIgnored)
{
    Configuration configuration;
    // The magnitude data is 4 bytes short, while the hold and RMS data are complete.
    configuration.restoreState (makeStateWithFrozenSpectra (12, 4), false);

    const juce::ScopedLock sl (configuration.getLock());
    EXPECT_EQ (configuration.getFrozenMagnitudes(), nullptr);
    // Each buffer is checked alone, so the intact hold buffer survives. Without magnitudes the
    // frozen state still does not match, although both FFT sizes are 12.
    EXPECT_NE (configuration.getFrozenHold(), nullptr);
    EXPECT_FALSE (configuration.hasMatchingFrozenState());

    // Counts that promise more than the data holds never reach an allocation.
    auto state = makeStateWithFrozenSpectra (12);
    // The returned ValueTree refers to the same node as the one inside state, so the property set
    // on it changes the tree that is restored next.
    auto buffer = state.getChildWithName ("FrozenState").getChildWithName ("FrozenHoldBuffer");
    // One channel of 2^30 floats would need 2^32 bytes, a size that wraps to 0 in 32-bit
    // arithmetic, while the node holds just 5 floats, or 20 bytes.
    buffer.setProperty ("NumSamples", 1 << 30, nullptr);
    // The lock taken above is still held here. juce::CriticalSection is re-entrant, so code called
    // on this thread can take it again.
    configuration.restoreState (state, false);
    EXPECT_EQ (configuration.getFrozenHold(), nullptr);
}

TEST (SpectrumAnalyzerConfiguration, aSnapshotsOwnFrozenStateIsDroppedNotFollowed)
{
    auto state = makeStateWithFrozenSpectra (12);
    auto snapshot = state.getChildWithName ("FrozenState").getChildWithName (configurationType);
    // Puts a complete frozen state, with a snapshot of its own, inside the snapshot of the outer
    // one.
    snapshot.appendChild (makeStateWithFrozenSpectra (12).getChildWithName ("FrozenState"), nullptr);

    Configuration configuration;
    configuration.restoreState (state, false);

    const juce::ScopedLock sl (configuration.getLock());
    ASSERT_NE (configuration.getFrozenSnapshot(), nullptr);
    // Loading ends after one level: the snapshot keeps its settings but gets no snapshot itself,
    // so deeper nesting in a saved tree does not lead to deeper nesting of configurations.
    EXPECT_EQ (configuration.getFrozenSnapshot()->getFrozenSnapshot(), nullptr);
    EXPECT_EQ (configuration.getFrozenSnapshot()->getStateCopy().getNumChildren(), 0);
}

TEST (SpectrumAnalyzerConfiguration, theDisplayRangeChangesAroundItsCentre)
{
    struct Case
    {
        double minDb, maxDb;
        float range;
        double expectedMin, expectedMax;
    };

    const auto nanRange = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();

    // The centre is kept and half the new range goes to each side: -72 and -12 have their centre
    // at -42, and a range of 48 gives -42 - 24 = -66 and -42 + 24 = -18. A range that is zero,
    // negative, NaN or infinite leaves both limits alone. For -30 and -50 the centre is taken as
    // -30, so a range of 10 gives -35 and -25.
    const Case cases[] = {
        {-72, -12, 48.0f, -66, -18},
        {-72, -12, 0.0f, -72, -12},
        {-72, -12, -10.0f, -72, -12},
        {-72, -12, nanRange, -72, -12},
        {-72, -12, infinity, -72, -12},
        {-30, -50, 10.0f, -35, -25}, // an inverted range has its centre at its minimum
    };

    for (const auto& c : cases)
    {
        auto configuration =
            tovi::test::makeConfiguration ({{"DisplayMinDb", c.minDb}, {"DisplayMaxDb", c.maxDb}});
        configuration->setDisplayRange (c.range);
        EXPECT_DOUBLE_EQ (configuration->getDisplayMinDb(), c.expectedMin) << c.range;
        EXPECT_DOUBLE_EQ (configuration->getDisplayMaxDb(), c.expectedMax) << c.range;
        EXPECT_FLOAT_EQ (configuration->getDisplayRange(), (float) (c.expectedMax - c.expectedMin));
    }

    auto inverted = tovi::test::makeConfiguration ({{"DisplayMinDb", -30.0}, {"DisplayMaxDb", -50.0}});
    // Maximum minus minimum would be -20 here; an inverted range reads as 0 instead.
    EXPECT_EQ (inverted->getDisplayRange(), 0.0f);
}

TEST (SpectrumAnalyzerConfiguration, theAnalyserKindSetsItsModeAndSmoothingAndTellsOnlyOfChanges)
{
    struct Case
    {
        bool fftAnalyzer;
        int mode;
        double smoothingAvg, smoothing;
    };

    // The smoothing widths are the single-precision 0.2 and 0.1, widened.
    const Case cases[] = {{true, 1, 0.20000000298023224, 0.10000000149011612}, {false, 2, 0.0, 0.0}};

    // Each kind starts from a new configuration, so the values found in the tree come from this
    // one call of setAnalyzerMode.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fftAnalyzer ? "FFT analyser" : "band-pass analyser");
        Configuration configuration;
        configuration.setAnalyzerMode (c.fftAnalyzer);
        // Reads the stored tree and not the getters, because the types of the saved properties are
        // checked as well. For the FFT kind the mode equals the default 1, so only the tree can
        // show that it was really written.
        const auto tree = configuration.getStateCopy();

        EXPECT_TRUE (tree["AnalzerMode"].isInt());
        EXPECT_EQ ((int) tree["AnalzerMode"], c.mode);
        EXPECT_TRUE (tree["SmoothingAvg"].isDouble());
        // Compared exactly: a double 0.2 differs from the widened single-precision 0.2 and would
        // fail here.
        EXPECT_EQ ((double) tree["SmoothingAvg"], c.smoothingAvg);
        EXPECT_TRUE (tree["Smoothing"].isDouble());
        EXPECT_EQ ((double) tree["Smoothing"], c.smoothing);

        tovi::test::ChangeCounter counter (configuration);
        configuration.setAnalyzerMode (c.fftAnalyzer);
        EXPECT_EQ (counter.dispatch(), 0) << "the same kind again changes nothing";

        configuration.setAnalyzerMode (! c.fftAnalyzer);
        // The mode and both smoothing widths change together, but only one message goes out.
        EXPECT_EQ (counter.dispatch(), 1);
        // The modes are 1 and 2, so 3 minus one of them gives the other.
        EXPECT_EQ (configuration.getAnalyzerMode(), 3 - c.mode);
    }
}
