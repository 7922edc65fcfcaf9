/*
 * Checks how fader positions, parameter values and tick labels are converted into one another. The
 * skew tests map values to positions and back over the range 0 to 1 and beyond its ends. The scale
 * tests first call buildTicks and then read the labels, values and positions it produced, for the
 * plain scale and for one driven by a parameter. Text, default and snapping are read without
 * building ticks.
 */
#include "gui/widgets/AudioProcessorParameterFaderScale.h"
#include "gui/widgets/PartielZoomedSkew.h"

#include "FaderTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::faders;
using namespace VantLib;

namespace
{
// The first pair is the split point: value 2/3 sits at position 119/359, about 0.331. The 0.6f is
// widened from single precision and so differs from 0.6 by about 2e-8, which matters beside
// tolerances of 1e-12.
PartielZoomedSkew volumeSkew()
{
    return {2.0 / 3.0, 119.0 / 359.0, (double) 0.6f, 1.0};
}

juce::StringArray labelTextsOf (const FaderScale& scale)
{
    return scale.getLabels();
}
} // namespace

TEST (FaderSkew, theVolumeSkewMapsTheSplitPointAndBothEndsOntoEachOther)
{
    const auto skew = volumeSkew();

    EXPECT_NEAR (skew.toFaderPosition (2.0 / 3.0), 119.0 / 359.0, 1e-12);
    EXPECT_NEAR (skew.toParameterValue (119.0 / 359.0), 2.0 / 3.0, 1e-12);

    // The ends are compared exactly, so a fader at its stop gives exactly 0 or 1 with no rounding
    // left over.
    for (auto end : {0.0, 1.0})
    {
        EXPECT_EQ (skew.toFaderPosition (end), end);
        EXPECT_EQ (skew.toParameterValue (end), end);
    }
}

TEST (FaderSkew, theTwoDirectionsInvertEachOtherAndFollowTheirDefinition)
{
    const auto skew = volumeSkew();

    // Values and positions both run from 0 to 1, so the same x can serve as either.
    for (int i = 0; i <= 1000; ++i)
    {
        const auto x = i / 1000.0;
        EXPECT_NEAR (skew.toParameterValue (skew.toFaderPosition (x)), x, 1e-9) << x;
        EXPECT_NEAR (skew.toFaderPosition (skew.toParameterValue (x)), x, 1e-9) << x;
        // Two wrong functions could still invert each other, so the curve itself is compared as
        // well.
        EXPECT_NEAR (skew.toFaderPosition (x), volumePositionOf (x), 1e-12) << x;
    }
}

TEST (FaderSkew, valuesOutsideTheRangeAreClampedAndNotANumber)
{
    const auto skew = volumeSkew();

    EXPECT_EQ (skew.toParameterValue (-0.5), 0.0);
    EXPECT_EQ (skew.toParameterValue (1.5), 1.0);
    EXPECT_EQ (skew.toFaderPosition (-0.5), 0.0);
    EXPECT_EQ (skew.toFaderPosition (2.0), 1.0);
    // NaN fails every ordered comparison, so a plain clamp could let it through; the result has to
    // be 0.
    EXPECT_EQ (skew.toFaderPosition (std::nan ("")), 0.0);
}

TEST (FaderScale, theDefaultTicksAreLabelledEveryFifthWithTheLastOneWrittenWithItsDecimal)
{
    FaderScale scale;
    scale.buildTicks();

    EXPECT_EQ (labelTextsOf (scale), juce::StringArray ({"0", "0.2", "0.4", "0.6", "0.8", "1.0"}));

    // The label values are 0.2 added up in double precision.
    double sum = 0.0;
    // The comparison is exact, and 0.2 + 0.2 + 0.2 gives 0.6000000000000001 rather than the
    // literal 0.6, so the expected value is added up in the same way.
    const auto& labels = scale.getLabelValues();
    ASSERT_EQ (labels.size(), 6);

    for (int i = 0; i < 5; ++i, sum += 0.2)
        EXPECT_EQ (labels[i].value, sum);

    EXPECT_EQ (labels[5].value, 1.0);

    // Three minor ticks after each label but the last, at single-precision steps.
    const auto& minors = scale.getMinorValues();
    // Five gaps between six labels, with three ticks each, make 15; index 14 is the third tick
    // after 0.8.
    ASSERT_EQ (minors.size(), 15);
    EXPECT_EQ (minors[0].value, (double) 0.05f);
    EXPECT_EQ (minors[14].value, 0.8 + (double) 0.15f);

    // Snapping tries the major positions first.
    ASSERT_EQ (scale.getSnapPositions().size(), 21);
    EXPECT_EQ (scale.getSnapPositions()[5], 1.0);
    EXPECT_EQ (scale.getSnapPositions()[6], (double) 0.05f);
    EXPECT_EQ (scale.getAllTickValues().size(), 21);
}

TEST (FaderScale, thePlainScaleIsTheIdentityWithAPlainNumberText)
{
    FaderScale scale;

    EXPECT_EQ (scale.toPosition ({0.3, false}), 0.3);
    EXPECT_EQ (scale.fromPosition (0.7).value, 0.7);
    EXPECT_EQ (scale.getDefaultValue().value, 0.0);
    EXPECT_EQ (scale.getText ({0.5, false}, true), "0.5");
    // The interval has not been set here, and the value comes back unchanged.
    EXPECT_EQ (scale.snapToInterval ({0.123, false}).value, 0.123);
}

TEST (ParameterFaderScale, theVolumeTicksAreLabelledAsWrittenAtTheParametersValues)
{
    DecibelProcessor processor;
    // The first list gives the labelled ticks, the second the minor ones. The scale takes
    // ownership of the skew.
    AudioProcessorParameterFaderScale scale (*processor.wetGain, "24 12 0 -12 -24 -60 -oo", "-30 -22  -20",
                                             std::make_unique<PartielZoomedSkew> (volumeSkew()));
    scale.buildTicks();

    EXPECT_EQ (scale.getLabels(), juce::StringArray ({"24", "12", "0", "-12", "-24", "-60", "-oo"}));

    const double levels[] = {24.0, 12.0, 0.0, -12.0, -24.0, -60.0};

    // The loop stops before the seventh label, "-oo", which has no finite level to convert; it is
    // checked on its own below, at exactly 0.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (scale.getLabelValues()[i].value, DecibelProcessor::valueOf (levels[i]), 1e-6)
            << levels[i];
        EXPECT_NEAR (scale.getMajorPositions()[i], volumePositionOf (DecibelProcessor::valueOf (levels[i])),
                     1e-6);
    }

    EXPECT_EQ (scale.getLabelValues()[6].value, 0.0);
    EXPECT_EQ (scale.getMajorPositions()[6], 0.0);
    EXPECT_EQ (scale.getMajorPositions()[0], 1.0);

    // Two blanks in a row: a tick for the empty token, which the parameter reads as 0 dB.
    ASSERT_EQ (scale.getMinorValues().size(), 4);
    EXPECT_NEAR (scale.getMinorValues()[2].value, DecibelProcessor::valueOf (0.0), 1e-6);
}

TEST (ParameterFaderScale, textsUnitDefaultAndSnappingComeFromTheParameter)
{
    DecibelProcessor processor;
    AudioProcessorParameterFaderScale scale (*processor.wetGain, "0", {}, nullptr);
    scale.interval = 0.1;

    EXPECT_EQ (scale.getText ({DecibelProcessor::valueOf (-3.5), false}, false), "-3.50dB");
    EXPECT_EQ (scale.getText ({0.0, false}, true), "-oo dB");
    EXPECT_EQ (scale.getUnit(), "dB");
    EXPECT_NEAR (scale.getDefaultValue().value, DecibelProcessor::valueOf (0.0), 1e-6);

    // -3.47 dB rounds to -3.5 dB in steps of a tenth.
    EXPECT_NEAR (scale.snapToInterval ({DecibelProcessor::valueOf (-3.47), false}).value,
                 DecibelProcessor::valueOf (-3.5), 1e-6);

    // Without a skew the positions are the parameter values.
    EXPECT_EQ (scale.toPosition ({0.25, false}), 0.25);

    // A parameter that cannot snap leaves values as they are.
    AudioProcessorParameterFaderScale plainScale (*processor.plain, "0", {}, nullptr);
    // An interval is set so that the unchanged 0.123 comes from the parameter and not from a
    // missing interval; steps of a tenth would have moved it.
    plainScale.interval = 0.1;
    EXPECT_EQ (plainScale.snapToInterval ({0.123, false}).value, 0.123);
}
