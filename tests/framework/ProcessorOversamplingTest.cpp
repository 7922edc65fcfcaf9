#include "oversampling/OverSamplingConfiguration.h"
#include "oversampling/OversamplingManagerJuce.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

using tovi::test::TestProcessor;
using VantLib::OverSamplingConfiguration;

namespace
{
constexpr double hostRate = 48000.0;
constexpr int juceStages = OverSamplingConfiguration::Juce;

struct PreparedFactorCase
{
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
    const auto* before = processor.getOversamplingManager<float>();

    processor.prepareLikeHost (48000.0, 512);
    EXPECT_EQ (processor.getOversamplingManager<float>(), before) << "kept while the algorithm stays";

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
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.nonParameterStateChanged)
                ++nonParameterChanges;
        }

        int nonParameterChanges = 0;
    } listener;

    TestProcessor processor;
    processor.addListener (&listener);

    processor.getOversamplingConfiguration().setAlgorithm (OverSamplingConfiguration::GenerationV2FIR);
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return listener.nonParameterChanges == 1; }, 2000));

    processor.removeListener (&listener);
}

TEST (ProcessorOversampling, reportsTheJuceStagesLatencyAndKeepsOutOfRangeFactorsFromThem)
{
    tovi::test::TestProcessor processor;
    processor.getOversamplingConfiguration().setAlgorithm (juceStages);
    processor.getOversamplingConfiguration().current.factor = 2;
    processor.prepareLikeHost (hostRate, 256);

    auto* manager = dynamic_cast<const VantLib::OversamplingManagerJuce<float>*> (
        processor.getOversamplingManager<float>());
    ASSERT_NE (manager, nullptr);
    ASSERT_NE (manager->getOversampler(), nullptr);
    EXPECT_GT (manager->latency, 0);
    EXPECT_EQ (processor.getLatencySamples(), manager->latency);

    tovi::test::TestProcessor outOfRange;
    outOfRange.getOversamplingConfiguration().setAlgorithm (juceStages);
    outOfRange.getOversamplingConfiguration().current.factor = 300;
    outOfRange.prepareLikeHost (hostRate, 256);

    manager = dynamic_cast<const VantLib::OversamplingManagerJuce<float>*> (
        outOfRange.getOversamplingManager<float>());
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->factor, 1);
    EXPECT_EQ (manager->getOversampler(), nullptr) << "never prepared";
    EXPECT_EQ (outOfRange.getLatencySamples(), 0);
}
