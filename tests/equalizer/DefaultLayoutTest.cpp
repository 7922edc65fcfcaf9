/*
 * Checks the band settings that resetToDefaultBands writes for layouts of four, five and six
 * bands, and that every other band returns to its reset state. expectLayout compares a core with a
 * table of expected bands and treats bands beyond the table as off. The first test also requires
 * the host parameters to have the layout as their default, so it creates them before the reset.
 * The second uses layout sizes that cannot be applied and expects bands in the reset state.
 */
#include "equalizer/EqualizerAudioProcessorParameter.h"
#include "equalizer/EqualizerFixture.h"

#include <gtest/gtest.h>

using namespace equalizer_test;

namespace
{
struct ExpectedBand
{
    int type;
    double frequency;
    double q;
    bool bypass = false;
};

// Frequencies and Q are compared exactly, so 0.7f widened to double (0.699999988...) and the
// double 0.7 count as different. The tables mean the difference: layouts of four and five bands
// use 0.7 after the first band, the six-band layout uses the float value throughout.
constexpr double bandQ = (double) 0.7f;
constexpr double resetFrequency = 692.8203230275511;
const ExpectedBand off{0, resetFrequency, bandQ};

void expectLayout (Core& core, const std::vector<ExpectedBand>& expected, const std::string& label)
{
    for (int i = 0; i < core.getNumBands(); ++i)
    {
        SCOPED_TRACE (label + ", band " + std::to_string (i));
        // Bands past the end of the list must equal off, so an empty list demands that the whole
        // core is reset.
        const auto& want = i < (int) expected.size() ? expected[(size_t) i] : off;
        const auto& band = core.getBand (i);
        const auto p = band.getParameters();

        EXPECT_EQ (p.type, want.type);
        EXPECT_EQ (p.frequency, want.frequency);
        EXPECT_EQ (p.q, want.q);
        EXPECT_EQ (p.bypass, want.bypass);
        EXPECT_EQ (p.gain, 0.0);
        EXPECT_EQ (p.order, 1);
        EXPECT_EQ (p.slope, 1.0);
        EXPECT_EQ (p.bandwidth, (double) 1.3f);
        EXPECT_EQ (band.getMsMode(), 0);

        for (int pair = 0; pair < 8; ++pair)
            EXPECT_EQ (band.isMsChannelActive (pair), pair == 0) << "pair " << pair;
    }
}
} // namespace

TEST (EqualizerDefaultLayouts, layoutsOfFourFiveAndSixBandsWithEitherFirstBand)
{
    const struct
    {
        int layout;
        // Decides the first band alone: type 6 and active, or type 21 at the same frequency but
        // bypassed. The remaining bands are the same in both variants.
        bool lowShelfFirst;
        std::vector<ExpectedBand> bands;
    } cases[] = {
        {4, true, {{6, 100.0, bandQ}, {10, 500.0, 0.7}, {10, 2500.0, 0.7}, {7, 10000.0, 0.7}}},
        {4, false, {{21, 100.0, bandQ, true}, {10, 500.0, 0.7}, {10, 2500.0, 0.7}, {7, 10000.0, 0.7}}},
        {5,
         true,
         {{6, 70.0, bandQ}, {10, 250.0, 0.7}, {10, 800.0, 0.7}, {10, 3000.0, 0.7}, {7, 10000.0, 0.7}}},
        {5,
         false,
         {{21, 70.0, bandQ, true}, {10, 250.0, 0.7}, {10, 800.0, 0.7}, {10, 3000.0, 0.7}, {7, 10000.0, 0.7}}},
        {6,
         true,
         {{6, 70.0, bandQ},
          {10, 200.0, bandQ},
          {10, 600.0, bandQ},
          {10, 1700.0, bandQ},
          {10, 4500.0, bandQ},
          {7, 10000.0, bandQ}}},
        {6,
         false,
         {{21, 70.0, bandQ, true},
          {10, 200.0, bandQ},
          {10, 600.0, bandQ},
          {10, 1700.0, bandQ},
          {10, 4500.0, bandQ},
          {7, 10000.0, bandQ}}},
    };

    for (const auto& c : cases)
    {
        EqualizerFixture eq;
        eq.core.createParameters (false, "eq");

        // Whatever was there before goes.
        eq.setBand (6, 14, 300.0, 3.0, 2.0);
        // Band 2 lies inside every layout here and band 6 outside all of them, so leftovers are
        // looked for in bands that get new values and in bands that are merely reset.
        eq.band (2).setMsMode (5);
        eq.band (2).setMsChannelActive (3, true);

        eq.core.resetToDefaultBands (c.lowShelfFirst, c.layout);
        const auto label = "layout " + std::to_string (c.layout) + (c.lowShelfFirst ? " shelf" : " cut");
        expectLayout (eq.core, c.bands, label);

        for (int b = 0; b < 8; ++b)
            for (int field = 0; field < 16; ++field)
            {
                auto* parameter = eq.core.getParameter (b, field);
                // The reset must move the parameters' defaults along with their values; if it
                // changed just the values, a layout band's default would still be the earlier one.
                EXPECT_EQ (parameter->getDefaultValue(), parameter->getValue())
                    << label << ", band " << b << ", field " << field;
            }
    }
}

TEST (EqualizerDefaultLayouts, aLayoutLargerThanTheCoreOnlyResetsTheBands)
{
    // Declared before the core that refers to it, so it is destroyed after it.
    TestOwner owner;
    Core core (owner, 5, 0, nullptr);
    core.prepare (512, 2, 48000.0);
    core.getBand (1).setType (10);
    core.getBand (4).setGain (5.0);

    core.resetToDefaultBands (true, 6);
    expectLayout (core, {}, "layout 6 on 5 bands");

    // 3 is not a layout size at all, although it would fit into five bands; the bands must stay in
    // the reset state.
    core.resetToDefaultBands (true, 3);
    expectLayout (core, {}, "layout 3");
}
