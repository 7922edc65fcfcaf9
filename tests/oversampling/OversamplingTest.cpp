/*
 * Checks how oversampling settings are stored, restored and limited, and which manager the factory
 * builds from them. The tests take a configuration from makeConfiguration, change its algorithm or
 * its current settings, and read the result back from public fields or a ValueTree. Where a
 * manager is needed, create fills an empty unique_ptr that the test owns. The manager keeps a
 * pointer to the configuration, so the configuration is declared first and outlives it. Change
 * messages arrive asynchronously, so the test that counts them runs the message loop before it
 * looks at the counter.
 */
#include "oversampling/OverSamplingConfiguration.h"
#include "oversampling/OversamplingManager.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

using VantLib::OverSamplingConfiguration;
using VantLib::OversamplingManager;

namespace
{
/** The product's values with the given algorithm and factor. */
std::unique_ptr<OverSamplingConfiguration> makeConfiguration (int algorithm, int factor = 1)
{
    // After the three flags come the factor, the cut-off 0.93, the filter size 64, no minimum
    // phase and order 4. The reading test below expects these same values back as defaults, so a
    // change here has to be repeated there.
    return std::make_unique<OverSamplingConfiguration> (algorithm, false, false, false, factor, 0.93, 64,
                                                        false, 4, 0);
}

// Counts callbacks rather than changes: a juce::ChangeBroadcaster merges messages sent before the
// loop runs into one callback. The broadcaster holds a plain pointer to its listener, so a counter
// has to be removed before it goes out of scope.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST (OverSamplingConfiguration, writesItsSevenKeysInOrder)
{
    auto configuration = makeConfiguration (OverSamplingConfiguration::GenerationV1, 2);
    // Changes the current settings and leaves the defaults alone. The 8 found in the tree shows
    // that writeToTree takes the current values.
    configuration->current.factorOffline = 8;
    juce::ValueTree tree ("State");
    configuration->writeToTree (tree);

    const char* expectedKeys[] = {"Algorithm",
                                  "OverSamplingFactor",
                                  "OverSamplingFactorOffline",
                                  "OverSamplingCutOffNyquist",
                                  "OverSamplingBandlimitFilterSize",
                                  "OverSamplingUseMinimumPhase",
                                  "OverSamplingMinimumPhaseOrder"};

    // Fatal on a wrong count, so that the loop below asks for existing positions.
    ASSERT_EQ (tree.getNumProperties(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), juce::String (expectedKeys[i])) << i;

    EXPECT_EQ (static_cast<int> (tree["Algorithm"]), 1);
    EXPECT_EQ (static_cast<int> (tree["OverSamplingFactor"]), 2);
    EXPECT_EQ (static_cast<int> (tree["OverSamplingFactorOffline"]), 8);
    // An exact comparison works because the tree holds the number as a double, without a detour
    // through text.
    EXPECT_EQ (static_cast<double> (tree["OverSamplingCutOffNyquist"]), 0.93);
    EXPECT_EQ (static_cast<int> (tree["OverSamplingBandlimitFilterSize"]), 64);
    EXPECT_FALSE (static_cast<bool> (tree["OverSamplingUseMinimumPhase"]));
    EXPECT_EQ (static_cast<int> (tree["OverSamplingMinimumPhaseOrder"]), 4);

    // The comparison tree comes from a fresh configuration whose offline factor was not set to 8,
    // so equality also shows that editing the current settings left defaultValues untouched.
    // isEquivalentTo compares the tree's type as well, which is why it has to be called
    // "defaultValues".
    EXPECT_TRUE (configuration->defaultValues.isEquivalentTo (
        []
        {
            juce::ValueTree defaults ("defaultValues");
            makeConfiguration (OverSamplingConfiguration::GenerationV1, 2)->writeToTree (defaults);
            return defaults;
        }()))
        << "construction writes the defaults into defaultValues";
}

TEST (OverSamplingConfiguration, newAlgorithmClampsCurrentFactorsButNotTheDefaults)
{
    auto configuration = makeConfiguration (OverSamplingConfiguration::GenerationV1, 32);
    configuration->current.factorOffline = 64;

    // The new maximum exponent is 4, so the limit is 2^4 = 16, and both the 32 and the 64 drop to
    // it.
    configuration->setAlgorithm (OverSamplingConfiguration::Juce);

    EXPECT_EQ (configuration->algorithm, 2);
    EXPECT_EQ (configuration->maxFactorExponent, 4);
    EXPECT_FALSE (configuration->filterSettingsSupported);
    EXPECT_EQ (configuration->current.factor, 16);
    EXPECT_EQ (configuration->current.factorOffline, 16);
    // The default now lies above the limit in force, so a default cannot be assumed to be a factor
    // that the selected algorithm allows.
    EXPECT_EQ (configuration->defaults.factor, 32);

    // Exponent 8 would permit 256, but clamping works downward only. The earlier 32 and 64 are
    // gone once the smaller limit has been applied.
    configuration->setAlgorithm (OverSamplingConfiguration::GenerationV2FIR);
    EXPECT_EQ (configuration->maxFactorExponent, 8);
    EXPECT_TRUE (configuration->filterSettingsSupported);
    EXPECT_EQ (configuration->current.factor, 16) << "a larger maximum does not raise anything";
}

TEST (OverSamplingConfiguration, settingTheCurrentAlgorithmSendsNoMessage)
{
    auto configuration = makeConfiguration (OverSamplingConfiguration::Juce, 32);
    ASSERT_EQ (configuration->current.factor, 16) << "the initial algorithm clamps at construction";

    ChangeCounter counter;
    configuration->addChangeListener (&counter);

    // Written straight into the field, which checks no limit. Since 64 is above 16, a clamp in the
    // following call would show.
    configuration->current.factor = 64;
    configuration->setAlgorithm (OverSamplingConfiguration::Juce);
    // The queue is emptied before counting. Otherwise a count of 0 could just mean that a message
    // had not been delivered yet.
    ASSERT_TRUE (tovi::test::drainPendingMessages());

    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (configuration->current.factor, 64) << "no clamping either";

    configuration->setAlgorithm (OverSamplingConfiguration::GenerationV1);
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return counter.changes == 1; }, 2000));

    // The counter is destroyed before the configuration, so it is taken off the listener list
    // first.
    configuration->removeChangeListener (&counter);
}

TEST (OverSamplingConfiguration, algorithmZeroLearnsNoCapabilities)
{
    auto configuration = makeConfiguration (0);

    // Zero matches no known algorithm, so the exponent stays at -1 and gives no usable limit. The
    // manager built for the same 0 reports filter support and exponent 8, so the two sources are
    // not interchangeable.
    EXPECT_EQ (configuration->algorithm, 0);
    EXPECT_FALSE (configuration->filterSettingsSupported);
    EXPECT_EQ (configuration->maxFactorExponent, -1);

    std::unique_ptr<OversamplingManager<float>> manager;
    OversamplingManager<float>::create (manager, *configuration);
    EXPECT_EQ (manager->getName(), "GenerationV1") << "the factory still builds the first generation";
}

TEST (OverSamplingConfiguration, readingATreeWithoutTheKeysRestoresTheDefaults)
{
    auto configuration = makeConfiguration (OverSamplingConfiguration::GenerationV1, 4);
    configuration->setAlgorithm (OverSamplingConfiguration::GenerationV2FIR);
    // The order is factor, offline factor, cut-off, filter size, minimum phase, order. Each value
    // differs from its default, so a field that reading skipped would fail below.
    configuration->current = {8, 2, 0.5, 16, true, 9};

    // A missing key means the default, not "keep the present value". This covers the algorithm
    // too, which goes from 3 back to 1.
    configuration->readFromTree (juce::ValueTree ("Empty"));

    EXPECT_EQ (configuration->algorithm, 1);
    EXPECT_EQ (configuration->current.factor, 4);
    EXPECT_EQ (configuration->current.factorOffline, 0);
    EXPECT_EQ (configuration->current.cutOffNyquist, 0.93);
    EXPECT_EQ (configuration->current.bandlimitFilterSize, 64);
    EXPECT_FALSE (configuration->current.useMinimumPhase);
    EXPECT_EQ (configuration->current.minimumPhaseOrder, 4);
}

TEST (OverSamplingConfiguration, readingStoresGenerationFactorsUnclampedAfterTheAlgorithm)
{
    auto configuration = makeConfiguration (OverSamplingConfiguration::GenerationV1, 64);
    juce::ValueTree tree ("State");
    // Algorithm 3 has a maximum exponent of 8, hence a limit of 256, and 512 lies beyond it. Code
    // that uses current.factor after loading cannot rely on the limit that setAlgorithm applies.
    tree.setProperty ("Algorithm", 3, nullptr);
    tree.setProperty ("OverSamplingFactor", 512, nullptr);

    configuration->readFromTree (tree);

    EXPECT_EQ (configuration->algorithm, 3);
    EXPECT_EQ (configuration->current.factor, 512) << "stored as read; preparation catches it";
}

// The argument tells whether rendering is offline. An offline factor of 0 marks "not set" and is
// no factor itself, so callers go through getEffectiveFactor instead of reading the field.
TEST (OverSamplingConfiguration, offlineFactorAppliesOnlyOfflineAndOnlyWhenSet)
{
    auto configuration = makeConfiguration (OverSamplingConfiguration::GenerationV1, 2);

    EXPECT_EQ (configuration->getEffectiveFactor (false), 2);
    EXPECT_EQ (configuration->getEffectiveFactor (true), 2) << "offline factor 0: the real-time one";

    configuration->current.factorOffline = 4;
    EXPECT_EQ (configuration->getEffectiveFactor (false), 2);
    EXPECT_EQ (configuration->getEffectiveFactor (true), 4);
}

//==============================================================================
struct ManagerCase
{
    int algorithm;
    // Differs from the requested algorithm where the factory falls back: both 0 and 99 give 1.
    int expectedAlgorithm;
    const char* expectedName;
    bool supportsFilterSettings;
    int maxFactorExponent;
};

class OversamplingFactory : public ::testing::TestWithParam<ManagerCase>
{
};

TEST_P (OversamplingFactory, buildsTheManagerOfTheAlgorithm)
{
    const auto& c = GetParam();
    auto configuration = makeConfiguration (c.algorithm);

    std::unique_ptr<OversamplingManager<float>> single;
    std::unique_ptr<OversamplingManager<double>> twice;
    OversamplingManager<float>::create (single, *configuration);
    OversamplingManager<double>::create (twice, *configuration);

    // Fatal, because the pointers are dereferenced from here on.
    ASSERT_NE (single, nullptr);
    ASSERT_NE (twice, nullptr);

    EXPECT_EQ (single->getAlgorithm(), c.expectedAlgorithm);
    EXPECT_EQ (twice->getAlgorithm(), c.expectedAlgorithm);
    EXPECT_EQ (single->getName(), juce::String (c.expectedName));
    EXPECT_EQ (twice->getName(), juce::String (c.expectedName));
    EXPECT_EQ (single->supportsFilterSettings(), c.supportsFilterSettings);
    EXPECT_EQ (single->getMaxFactorExponent(), c.maxFactorExponent);
    EXPECT_EQ (single->configuration, configuration.get());

    // A new manager starts with its own values and has not yet taken over the configuration's
    // factor 1, cut-off 0.93, filter size 64 and order 4.
    EXPECT_EQ (single->factor, -1);
    EXPECT_EQ (single->cutOffNyquist, 0.0);
    EXPECT_EQ (single->bandlimitFilterSize, 0);
    EXPECT_FALSE (single->useMinimumPhase);
    EXPECT_EQ (single->minimumPhaseOrder, 1);
    EXPECT_EQ (single->numChannels, 0);
    EXPECT_EQ (single->sampleRate, -1.0);
    EXPECT_EQ (single->latency, 0);
}

// The last argument names each case after its algorithm number. Test names must be unique and made
// of letters, digits and underscores, so a second case with the same algorithm, or a negative
// number, would need another scheme.
INSTANTIATE_TEST_SUITE_P (Algorithms, OversamplingFactory,
                          ::testing::Values (ManagerCase{0, 1, "GenerationV1", true, 8},
                                             ManagerCase{1, 1, "GenerationV1", true, 8},
                                             ManagerCase{2, 2, "Juce", false, 4},
                                             ManagerCase{3, 3, "GenerationV2 Oversampling FIR", true, 8},
                                             ManagerCase{99, 1, "GenerationV1", true, 8}),
                          [] (const ::testing::TestParamInfo<ManagerCase>& paramInfo)
                          { return "algorithm" + std::to_string (paramInfo.param.algorithm); });

TEST (OversamplingManager, atFactorOnePassesAudioThroughUnchanged)
{
    auto configuration = makeConfiguration (OverSamplingConfiguration::GenerationV1);
    std::unique_ptr<OversamplingManager<float>> manager;
    OversamplingManager<float>::create (manager, *configuration);
    // Set by hand in place of a preparation call, since the factor is -1 after construction.
    manager->factor = 1;

    juce::AudioBuffer<float> buffer (2, 16);

    // Each sample encodes its place: sample 5 of channel 1 is 105. Swapped channels or shifted
    // samples would therefore show.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 16; ++i)
            buffer.setSample (c, i, static_cast<float> (c * 100 + i));

    // Processes 12 of the 16 samples, so the final loop also proves that the last 4 stay
    // untouched.
    const auto raised = manager->processUp (buffer, 2, 12);

    EXPECT_EQ (raised.getNumChannels(), 2u);
    EXPECT_EQ (raised.getNumSamples(), 12u);
    EXPECT_EQ (raised.getChannelPointer (1), buffer.getWritePointer (1)) << "a block over the buffer itself";

    manager->processDown (buffer, 2, 12);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ (buffer.getSample (c, i), static_cast<float> (c * 100 + i));
}
