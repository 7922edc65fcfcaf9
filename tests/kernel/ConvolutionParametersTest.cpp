/*
 * Pins down how the convolution parameters present a raw value tree through typed accessors. Each
 * test starts from a fresh parameter object, writes or removes raw content, and compares what the
 * getters return with what the tree holds. Three rules come out of it: absent content reads as a
 * default, out-of-range numbers are limited, and change notices follow real changes. Envelope
 * notices travel through the message loop, so the tests pump it before they count.
 */
#include "kernel/ConvolutionParameters.h"

#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using ParameterEnvelopeKind = VantLib::ConvolutionParameters::EnvelopeKind;

TEST (ConvolutionParameters, holdsTheSixDefaultEnvelopesFromTheStart)
{
    // The last number is the Y shared by both points, so a default envelope is a flat line from X
    // 0 to X 1. The high-pass line lies at 0.0, for example, and the volume line at 1.0.
    const std::vector<std::tuple<ParameterEnvelopeKind, const char*, double>> defaults{
        {ParameterEnvelopeKind::volume, "VolumeEnvelope", 1.0},
        {ParameterEnvelopeKind::lowPass, "LowPassEnvelope", 1.0},
        {ParameterEnvelopeKind::highPass, "HighPassEnvelope", 0.0},
        {ParameterEnvelopeKind::stereoWidth, "StereoWidthEnvelope", 0.5},
        {ParameterEnvelopeKind::pan, "PanEnvelope", 0.5},
        {ParameterEnvelopeKind::earlyReflectionsGain, "EarlyReflectionsGainEnvelope", 0.5},
    };

    VantLib::ConvolutionParameters parameters;

    for (const auto& [kind, key, y] : defaults)
    {
        SCOPED_TRACE (key);
        const auto stored = parameters.getChildTree (key);
        // Stops here when the child is absent, because the reads below would then test an invalid
        // tree.
        ASSERT_TRUE (stored.isValid());
        EXPECT_EQ ((int) stored["IdCount"], 2);

        const auto points = stored.getChildWithName ("EnvelopePoints");
        ASSERT_EQ (points.getNumChildren(), 2);
        EXPECT_EQ ((int) points.getChild (0)["ID"], 1);
        EXPECT_TRUE ((bool) points.getChild (0)["IsStart"]);
        EXPECT_DOUBLE_EQ ((double) points.getChild (0)["X"], 0.0);
        EXPECT_EQ ((int) points.getChild (1)["ID"], 2);
        EXPECT_TRUE ((bool) points.getChild (1)["IsEnd"]);
        EXPECT_DOUBLE_EQ ((double) points.getChild (1)["X"], 1.0);

        for (int i = 0; i < 2; ++i)
            EXPECT_DOUBLE_EQ ((double) points.getChild (i)["Y"], y);

        // The getter and the built-in default must agree with each other too, not just with the
        // table above.
        EXPECT_TRUE (
            VantLib::Envelope (parameters.getEnvelope (kind)).equals (parameters.getDefaultEnvelope (kind)));
    }

    // The comparison is by content, so this holds whether the getter hands out the stored child or
    // an equal copy.
    EXPECT_TRUE (parameters.getVolumeEnvelope().isEquivalentTo (parameters.getChildTree ("VolumeEnvelope")));
}

TEST (ConvolutionParameters, anEnvelopeMissingFromAStateReadsAsItsDefault)
{
    VantLib::ConvolutionParameters parameters;
    // The new state has no children at all, which takes the default envelopes out of the tree.
    parameters.replaceState (juce::ValueTree ("Parameters"));

    EXPECT_FALSE (parameters.getChildTree ("PanEnvelope").isValid());
    // The default comes from the getter, since the line before has shown that the tree has no such
    // child.
    EXPECT_TRUE (VantLib::Envelope (parameters.getPanEnvelope())
                     .equals (parameters.getDefaultEnvelope (ParameterEnvelopeKind::pan)));
}

TEST (ConvolutionParameters, anEnvelopeSetterTellsOnlyRealChanges)
{
    VantLib::ConvolutionParameters parameters;
    tovi::test::ChangeCounter changes (parameters.getEnvelopeBroadcaster (ParameterEnvelopeKind::lowPass));

    VantLib::Envelope edited (parameters.getLowPassEnvelope());
    // The added point lies off the flat default line at 1.0, so the envelope differs in both point
    // count and shape.
    edited.addPoint (false, false, 0.5, 0.2);
    EXPECT_TRUE (parameters.setLowPassEnvelope (edited.toValueTree()));
    // The notice is awaited through the message loop rather than expected as soon as the setter
    // returns.
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return changes.count == 1; }, 2000));

    EXPECT_FALSE (parameters.setLowPassEnvelope (edited.toValueTree()));
    // Delivers whatever is still queued. Without this, a wrongly sent second notice could arrive
    // after the count was read and go unseen.
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_EQ (changes.count, 1);
    EXPECT_TRUE (VantLib::Envelope (parameters.getLowPassEnvelope()).equals (edited));
}

TEST (ConvolutionParameters, gettersLimitTheirValues)
{
    VantLib::ConvolutionParameters parameters;

    // These four reads come before any write, so they show the defaults.
    EXPECT_EQ (VantLib::getModulationTarget (parameters), 1);
    EXPECT_DOUBLE_EQ (parameters.getDampingLow(), 0.0);
    EXPECT_DOUBLE_EQ (parameters.getEarlyReflectionsPeakDistanceMs(), 2.0);
    EXPECT_DOUBLE_EQ (parameters.getEarlyReflectionsAnalysisWindowSizeMs(), 300.0);

    // Pairs of stored and read value: -3 and 0 come back as 1, 9 comes back as 4, and 2 to 4 pass
    // unchanged.
    const std::vector<std::pair<int, int>> targets{{-3, 1}, {0, 1}, {2, 2}, {3, 3}, {4, 4}, {9, 4}};

    for (const auto& [stored, expected] : targets)
    {
        parameters.setIntProperty ("ModulationTarget", stored);
        EXPECT_EQ (VantLib::getModulationTarget (parameters), expected) << stored;
    }

    parameters.setDouble ("DampingLow", -75.0);
    parameters.setDouble ("DampingMid", 12.5);
    parameters.setDouble ("DampingHigh", 61.0);
    // -75 is held at -60 and 61 at 60, while 12.5 lies inside the range and keeps its fraction.
    EXPECT_DOUBLE_EQ (parameters.getDampingLow(), -60.0);
    EXPECT_DOUBLE_EQ (parameters.getDampingMid(), 12.5);
    EXPECT_DOUBLE_EQ (parameters.getDampingHigh(), 60.0);

    const std::vector<std::pair<int, int>> modes{{0, 1}, {1, 1}, {2, 2}, {3, 3}, {5, 3}};

    for (const auto& [given, stored] : modes)
    {
        parameters.setDirectImpulseMode (given);
        // Reads the plain property, so the limit has to be applied on writing: 0 is stored as 1
        // and 5 as 3. The fallback -1 would reveal a value that was not stored.
        EXPECT_EQ (parameters.getInt ("DirectImpulseMode", -1), stored) << given;
    }
}

TEST (ConvolutionParameters, theAnalysisWindowValueShowsAMissingWindowAsItsDefaultAndIsBoundToIt)
{
    const juce::Identifier key{"EarlyReflectionsAnalysisWindowSizeMs"};
    VantLib::ConvolutionParameters parameters;
    const int countBefore = parameters.changeCount.load();

    auto window = parameters.getEarlyReflectionsAnalysisWindowSizeValue();
    // Asking for the value object must not write the default into the tree or raise the change
    // count; merely showing the setting would otherwise look like an edit.
    EXPECT_FALSE (parameters.tree.hasProperty (key));
    EXPECT_DOUBLE_EQ ((double) window.getValue(), 300.0);
    EXPECT_EQ (parameters.changeCount.load(), countBefore);

    window = 120.0;
    EXPECT_DOUBLE_EQ (parameters.getEarlyReflectionsAnalysisWindowSizeMs(), 120.0);
    EXPECT_GT (parameters.changeCount.load(), countBefore) << "a write through the value counts";

    // Zero is a stored window, not a missing one, so it must not turn back into 300. Both the
    // value object taken earlier and a new one have to show it.
    parameters.setDouble (key, 0.0);
    EXPECT_DOUBLE_EQ ((double) window.getValue(), 0.0);
    EXPECT_DOUBLE_EQ ((double) parameters.getEarlyReflectionsAnalysisWindowSizeValue().getValue(), 0.0)
        << "a stored window is kept";
}
