/*
 * Checks how oversampling settings turn into a prepared manager and what the processor reports
 * about it. A test changes the configuration, directly or through a saved state, then prepares the
 * processor and compares the manager's factor, latency and filter values. Settings take effect
 * only at a preparation, which reprepareIfNeeded runs when the prepared manager no longer fits
 * them. Two larger tests measure the real delay of the output against the reported latency, and
 * feed unusable filter values through a host chunk.
 */
#include "oversampling/OverSamplingConfiguration.h"
#include "oversampling/OversamplingManagerJuce.h"
#include "support/MessageLoop.h"
#include "support/OversamplingState.h"
#include "support/SignalLag.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using tovi::test::OversamplingState;
using tovi::test::TestProcessor;
using VantLib::OverSamplingConfiguration;

namespace
{
constexpr double hostRate = 48000.0;
constexpr int juceStages = OverSamplingConfiguration::Juce;
constexpr int gen1 = OverSamplingConfiguration::GenerationV1;
constexpr int gen2 = OverSamplingConfiguration::GenerationV2FIR;

struct PreparedFactorCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within the suite.
    const char* name;
    int configuredFactor;
    int expectedFactor;
};

class ProcessorOversamplingFactor : public ::testing::TestWithParam<PreparedFactorCase>
{
};
} // namespace

TEST_P (ProcessorOversamplingFactor, factorsOutsideOneTo256BecomeOneWithoutLatency)
{
    const auto& c = GetParam();
    TestProcessor processor;
    // Written before the preparation, which is when the factor is read. A value such as 300 falls
    // back to 1 rather than being clamped to 256.
    processor.getOversamplingConfiguration().current.factor = c.configuredFactor;
    processor.prepareLikeHost (48000.0, 512);

    const auto& manager = *processor.getOversamplingManager<float>();
    EXPECT_EQ (manager.factor, c.expectedFactor);
    EXPECT_EQ (manager.latency, 0);
    EXPECT_EQ (manager.sampleRate, 48000.0);
    EXPECT_EQ (manager.numChannels, 2);
    EXPECT_EQ (manager.bandlimitFilterSize, 64);
    EXPECT_EQ (manager.cutOffNyquist, 0.93);
    EXPECT_EQ (manager.minimumPhaseOrder, 4);

    EXPECT_EQ (processor.getLatencySamples(), 0);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, ProcessorOversamplingFactor,
    ::testing::Values (PreparedFactorCase{"factorOne", 1, 1}, PreparedFactorCase{"factorZero", 0, 1},
                       PreparedFactorCase{"negativeFactor", -1, 1}, PreparedFactorCase{"factor300", 300, 1},
                       PreparedFactorCase{"factor256IsKept", 256, 256}),
    [] (const ::testing::TestParamInfo<PreparedFactorCase>& item) { return std::string (item.param.name); });

TEST (ProcessorOversampling, sampleRateZeroLeavesTheManagerAtItsConstructionValues)
{
    TestProcessor processor;
    processor.prepareToPlay (0.0, 512);

    const auto& manager = *processor.getOversamplingManager<float>();
    // The factor and rate of -1 show that the manager was never prepared: a rate of 0 skips only
    // the oversampling part of the preparation.
    EXPECT_EQ (manager.factor, -1);
    EXPECT_EQ (manager.sampleRate, -1.0);
    EXPECT_EQ (manager.latency, 0);
    EXPECT_TRUE (processor.isPrepared()) << "the rest of the preparation ran";
    EXPECT_EQ (processor.prepareCalls, 1);
}

TEST (ProcessorOversampling, changedAlgorithmReplacesTheManagerAtTheNextPreparation)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);
    // Kept only to compare addresses. The manager may be replaced by a later preparation, so this
    // pointer must not be dereferenced after that.
    const auto* before = processor.getOversamplingManager<float>();

    processor.prepareLikeHost (48000.0, 512);
    EXPECT_EQ (processor.getOversamplingManager<float>(), before) << "kept while the algorithm stays";

    // Choosing the algorithm does not swap the manager by itself; the preparation that follows
    // does. The double manager keeps its old type because the processor runs in single precision
    // here.
    processor.getOversamplingConfiguration().setAlgorithm (OverSamplingConfiguration::Juce);
    processor.prepareLikeHost (48000.0, 512);

    EXPECT_EQ (processor.getOversamplingManager<float>()->getName(), "Juce");
    EXPECT_EQ (processor.getOversamplingManager<double>()->getName(), "GenerationV1")
        << "only the precision in use is prepared";
}

TEST (ProcessorOversampling, productValuesNeedNoRepreparation)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);

    EXPECT_FALSE (processor.reprepareIfNeeded (false));
    EXPECT_EQ (processor.prepareCalls, 1);
}

TEST (ProcessorOversampling, changedSettingsPrepareAgain)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);

    // Changed directly in the current settings, so nothing is prepared until reprepareIfNeeded
    // compares them with the manager. Its second call returns false because both then agree on 32.
    processor.getOversamplingConfiguration().current.bandlimitFilterSize = 32;
    EXPECT_TRUE (processor.reprepareIfNeeded (false));
    EXPECT_EQ (processor.prepareCalls, 2);
    EXPECT_EQ (processor.getOversamplingManager<float>()->bandlimitFilterSize, 32);
    EXPECT_FALSE (processor.reprepareIfNeeded (false));
}

TEST (ProcessorOversampling, offlineRenderingPreparesAgainOnlyWhenAnOfflineFactorApplies)
{
    TestProcessor processor;
    processor.getOversamplingConfiguration().current.factor = 2;
    processor.prepareLikeHost (48000.0, 512);
    ASSERT_EQ (processor.prepareCalls, 1);

    processor.setNonRealtime (true);
    EXPECT_EQ (processor.prepareCalls, 1) << "offline factor 0: the real-time factor stays";
    processor.setNonRealtime (false);

    // With an offline factor set, entering offline mode changes the factor in force from 2 to 4,
    // and that alone causes the second preparation.
    processor.getOversamplingConfiguration().current.factorOffline = 4;
    processor.setNonRealtime (true);
    EXPECT_EQ (processor.prepareCalls, 2);
    EXPECT_EQ (processor.getOversamplingManager<float>()->factor, 4);

    processor.setNonRealtime (true);
    EXPECT_EQ (processor.prepareCalls, 2) << "the same value does nothing";
}

TEST (ProcessorOversampling, configurationChangeTellsTheHostAboutNonParameterState)
{
    struct HostListener : public juce::AudioProcessorListener
    {
        // Pure virtual in JUCE's listener, so it has to be defined even though parameter changes
        // do not matter here.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // The same callback also reports other changes, such as latency or program, so only
            // the flag under test is counted.
            if (details.nonParameterStateChanged)
                ++nonParameterChanges;
        }

        int nonParameterChanges = 0;
    } listener;

    TestProcessor processor;
    processor.addListener (&listener);

    processor.getOversamplingConfiguration().setAlgorithm (OverSamplingConfiguration::GenerationV2FIR);
    // The host is told asynchronously, so the message loop has to run before the count can reach
    // 1.
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return listener.nonParameterChanges == 1; }, 2000));

    processor.removeListener (&listener);
}

TEST (ProcessorOversampling, buildsTheJuceStagesForTheFactorAndKeepsOutOfRangeFactorsFromThem)
{
    tovi::test::TestProcessor processor;
    processor.getOversamplingConfiguration().setAlgorithm (juceStages);
    processor.getOversamplingConfiguration().current.factor = 2;
    processor.prepareLikeHost (hostRate, 256);

    // The cast proves that the Juce manager was created and gives access to getOversampler, which
    // the base type is not used for here. It yields null for another type, so the assertion must
    // come before the first use.
    auto* manager = dynamic_cast<const VantLib::OversamplingManagerJuce<float>*> (
        processor.getOversamplingManager<float>());
    ASSERT_NE (manager, nullptr);
    ASSERT_NE (manager->getOversampler(), nullptr);
    EXPECT_GT (manager->latency, 0);

    tovi::test::TestProcessor outOfRange;
    outOfRange.getOversamplingConfiguration().setAlgorithm (juceStages);
    outOfRange.getOversamplingConfiguration().current.factor = 300;
    // The factor of 300 is replaced by 1 before it reaches JUCE's stages, so no oversampler is
    // built for it.
    outOfRange.prepareLikeHost (hostRate, 256);

    manager = dynamic_cast<const VantLib::OversamplingManagerJuce<float>*> (
        outOfRange.getOversamplingManager<float>());
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->factor, 1);
    EXPECT_EQ (manager->getOversampler(), nullptr) << "never prepared";
}

//==============================================================================
// The block road passes no audio through the managers: whatever oversampling a state sets, the
// latency the host is told is the delay the output has, in the road and in the host's bypass.

namespace
{
/** Every factor a state takes and a preparation uses: 1 to 256 for the two generations, the
    powers of two up to 16 for JUCE's stages. */
std::vector<OversamplingState> everyAcceptedOversamplingState()
{
    std::vector<OversamplingState> states;

    // Two algorithms with 256 factors each, plus the five powers of two below (1, 2, 4, 8, 16),
    // make 517 states.
    for (const int algorithm : {gen1, gen2})
        for (int factor = 1; factor <= 256; ++factor)
            states.push_back ({algorithm, factor});

    for (int factor = 1; factor <= 16; factor *= 2)
        states.push_back ({juceStages, factor});

    return states;
}

/** Noise through the road (or the host's bypass) in blocks of 512, and the first channel's lag. */
tovi::test::SignalLag measureRoadLag (TestProcessor& processor, bool hostBypass)
{
    constexpr int length = 2048, blockSize = 512;
    const auto input = tovi::test::makeNoiseBuffer (2, length, 84);
    // A copy, because the blocks are processed in place and the untouched input is needed for the
    // comparison at the end.
    auto output = input;

    for (int start = 0; start < length; start += blockSize)
    {
        // Refers to the output's own memory from the start offset, without copying, so the
        // processed samples land in the right place. The four blocks begin at 0, 512, 1024 and
        // 1536.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
        juce::MidiBuffer midi;
        // Taken anew for each block and released at the end of the pass, so the lock is held only
        // around the processing call.
        const auto hostLock = processor.lockAsTheHost();

        if (hostBypass)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    }

    return tovi::test::measureLag (input.getReadPointer (0), output.getReadPointer (0), length, 512);
}
} // namespace

TEST (ProcessorOversampling, reportedLatencyIsTheDelayOfTheOutputAndOfTheHostBypassForEveryState)
{
    // The product's values: of the managers, JUCE's stages have a latency of their own.
    TestProcessor processor;

    // One processor goes through the whole list, so each preparation also has to replace what the
    // previous state left behind.
    for (const auto& state : everyAcceptedOversamplingState())
    {
        SCOPED_TRACE ("algorithm " + std::to_string (state.algorithm) + ", factor " +
                      std::to_string (state.factor));
        tovi::test::loadOversamplingState (processor, state);
        processor.prepareLikeHost (hostRate, 512);
        // Stops the test if the factor fell back to 1, since the latency check would then pass
        // without covering this state.
        ASSERT_EQ (processor.getOversamplingManager<float>()->factor, state.factor);

        juce::ValueTree kept ("Kept");
        processor.getOversamplingConfiguration().writeToTree (kept);
        EXPECT_EQ ((int) kept["Algorithm"], state.algorithm);
        EXPECT_EQ ((int) kept["OverSamplingFactor"], state.factor);

        for (const bool hostBypass : {false, true})
        {
            const auto lag = measureRoadLag (processor, hostBypass);
            // A lag means something only if the output closely matches the shifted input, so the
            // correlation is checked before the lag is compared.
            ASSERT_GT (lag.correlation, 0.9) << (hostBypass ? "bypass" : "road");
            ASSERT_EQ (processor.getLatencySamples(), lag.samples) << (hostBypass ? "bypass" : "road");
        }
    }
}

//==============================================================================
// A host chunk may hold oversampling values that no filter can be built from: they are kept
// as read, but the preparation uses the defaults instead.

namespace
{
// One unusable setting to plant in a saved state. The algorithm is the one the processor is built
// with, while the key names the property to overwrite, which may be "Algorithm" itself.
struct CraftedValue
{
    const char* name;
    int algorithm;
    bool minimumPhase;
    const char* key;
    juce::var value;
};

// GoogleTest prints a parameter with this operator, so a failure shows the case's name instead of
// raw bytes.
std::ostream& operator<< (std::ostream& stream, const CraftedValue& crafted)
{
    return stream << crafted.name;
}

// Defined ahead of the table because its entries copy these values, and objects in one source file
// are initialised from top to bottom.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

const CraftedValue craftedValues[] = {
    {"gen1CutOffNotANumber", gen1, false, "OverSamplingCutOffNyquist", notANumber},
    {"gen1CutOffInfinite", gen1, false, "OverSamplingCutOffNyquist", infinity},
    {"gen1CutOffHuge", gen1, false, "OverSamplingCutOffNyquist", 1.0e300},
    {"gen1CutOffNegative", gen1, false, "OverSamplingCutOffNyquist", -0.5},
    {"gen1CutOffAboveTheRaisedNyquist", gen1, false, "OverSamplingCutOffNyquist", 2.5},
    {"gen1MinimumPhaseCutOffNotANumber", gen1, true, "OverSamplingCutOffNyquist", notANumber},
    {"gen1FilterSizeHuge", gen1, false, "OverSamplingBandlimitFilterSize", 1 << 24},
    {"gen1UnknownAlgorithm", gen1, false, "Algorithm", 99},
    {"gen2CutOffNotANumber", gen2, false, "OverSamplingCutOffNyquist", notANumber},
    {"gen2CutOffHuge", gen2, false, "OverSamplingCutOffNyquist", 1.0e300},
    {"gen2FilterSizeHuge", gen2, false, "OverSamplingBandlimitFilterSize", 1 << 24},
    {"gen2UnknownAlgorithm", gen2, false, "Algorithm", -7},
};

class ProcessorCraftedOversampling : public ::testing::TestWithParam<CraftedValue>
{
};
} // namespace

TEST_P (ProcessorCraftedOversampling, isStoredAsReadButPreparesTheDefaultsAndGivesFiniteAudio)
{
    const auto& crafted = GetParam();
    TestProcessor::Options options;
    options.algorithm = (OverSamplingConfiguration::Algorithm) crafted.algorithm;
    options.filterUpsampled = true;
    options.filterDownsampled = true;
    options.factor = 2;
    options.useMinimumPhase = crafted.minimumPhase;
    TestProcessor processor (options);

    // The chunk of this very processor, with the one value replaced.
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    auto root = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
    // Only this property changes, so the rest of the chunk stays as the processor wrote it and a
    // fallback can be traced to the one value.
    root.getChildWithName ("VantAudioProcessorData").setProperty (crafted.key, crafted.value, nullptr);
    juce::MemoryOutputStream crafting;
    root.writeToStream (crafting);
    processor.setStateInformation (crafting.getData(), (int) crafting.getDataSize());

    juce::ValueTree stored ("Stored");
    processor.getOversamplingConfiguration().writeToTree (stored);
    const auto storedValue = stored[crafted.key];

    // NaN is not equal to itself, so it needs isnan. Infinity and the other doubles compare
    // normally, and whole numbers are compared as int.
    if (crafted.value.isDouble() && std::isnan ((double) crafted.value))
        EXPECT_TRUE (std::isnan ((double) storedValue)) << "kept as read";
    else if (crafted.value.isDouble())
        EXPECT_EQ ((double) storedValue, (double) crafted.value) << "kept as read";
    else
        EXPECT_EQ ((int) storedValue, (int) crafted.value) << "kept as read";

    processor.prepareLikeHost (hostRate, 256);

    auto& manager = processor.getOversamplingManagerToProcess<float>();
    // For an unknown algorithm such as 99 the manager stays with the one the processor was built
    // with, not the stored number. The factor of 2 is valid and survives, while cutoff and filter
    // size return to 0.93 and 64.
    EXPECT_EQ (manager.getAlgorithm(), crafted.algorithm);
    EXPECT_EQ (manager.factor, 2);
    EXPECT_EQ (manager.cutOffNyquist, 0.93);
    EXPECT_EQ (manager.bandlimitFilterSize, 64);
    // Has to hold for a stored NaN too. Comparing that raw value with the manager's would differ
    // every time and prepare again without end.
    EXPECT_FALSE (processor.reprepareIfNeeded (false)) << "a sound preparation stays up to date";

    // A sine through both directions comes back finite and audible.
    juce::AudioBuffer<float> buffer (2, 256);
    float peak = 0.0f;

    // The phase runs on across blocks through block * 256 + i, so the 5120 samples form one
    // unbroken sine without clicks at the block edges.
    for (int block = 0; block < 20; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.05f * (float) (block * 256 + i)));

        // Up must run before down: the second call turns the raised signal kept by the manager
        // back into the host-rate samples in the buffer.
        manager.processUp (buffer, 2, 256);
        manager.processDown (buffer, 2, 256);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << block << " " << c << " " << i;

        // The maximum over the 20 blocks, so quiet first blocks caused by filter delay do not
        // matter. The sine has an amplitude of 0.5, which leaves a wide margin above the 0.1
        // required.
        peak = std::max (peak, buffer.getMagnitude (0, 256));
    }

    EXPECT_GT (peak, 0.1f);
}

INSTANTIATE_TEST_SUITE_P (Values, ProcessorCraftedOversampling, ::testing::ValuesIn (craftedValues),
                          [] (const auto& item) { return std::string (item.param.name); });
