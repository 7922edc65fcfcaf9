/*
 * Round-trips the equaliser's state through a juce::ValueTree and checks what a core makes of
 * partial, mistyped or out-of-range trees. The cases hand a core a tree through readState and then
 * compare its getters with the tree's values, the defaults or the clamped limits. A value the tree
 * lacks has to come back as its default, not as whatever the core held before. The last case also
 * runs audio, because a restored phase mode must take effect in the very next block.
 */
#include "core/Settings.h"
#include "equalizer/EqualizerCoreEqSettings.h"
#include "equalizer/EqualizerFixture.h"

#include <gtest/gtest.h>

using namespace equalizer_test;

namespace
{
/** The equaliser node every stored state of the product carries. */
juce::ValueTree factoryNode()
{
    juce::ValueTree tree ("EqualizerCore");

    for (int b = 0; b < 8; ++b)
    {
        juce::ValueTree band ("FilterBand_" + juce::String (b));

        for (int k = 0; k < 8; ++k)
            band.setProperty ("MsCh" + juce::String (k), k == 0, nullptr);

        juce::ValueTree parameter ("FilterParameter");
        parameter.setProperty ("PhaseMode", 0, nullptr);
        parameter.setProperty ("GainQLink", 1, nullptr);
        band.appendChild (parameter, nullptr);
        tree.appendChild (band, nullptr);
    }

    tree.appendChild (juce::ValueTree ("EqualizerBaseSettings"), nullptr);
    juce::ValueTree fir ("FIRConfiguration");
    fir.setProperty ("Order", 6, nullptr);
    // The one value in this node that differs from what expectDefaults asks for (2 against 0), so
    // it tells a configuration taken from the tree from one that fell back to defaults.
    fir.setProperty ("CalcPrecision", 2, nullptr);
    fir.setProperty ("WindowType", 1, nullptr);
    tree.appendChild (fir, nullptr);
    return tree;
}

// The condition of a core after a read that supplied nothing: pair 0 alone is active in each band.
// The loop follows getNumBands(), so the check does not depend on a core of eight.
void expectDefaults (Core& core)
{
    for (int b = 0; b < core.getNumBands(); ++b)
    {
        const auto& band = core.getBand (b);

        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (band.isMsChannelActive (k), k == 0) << "band " << b << " pair " << k;

        EXPECT_EQ (band.getParameters().phaseMode, 0) << "band " << b;
        EXPECT_EQ (band.getParameters().gainQLink, 1) << "band " << b;
    }

    // Settings are replaced, not merged: a property set before the read must be gone afterwards.
    EXPECT_EQ (core.getSettings().getStateCopy().getNumProperties(), 0);
    EXPECT_EQ (core.getFIRConfiguration().getOrder(), 6);
    EXPECT_EQ (core.getFIRConfiguration().getCalcPrecision(), 0);
    EXPECT_EQ (core.getFIRConfiguration().getWindowType(), 1);
}

/** The largest sample difference between two buffers. */
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // The loops below take their limits from a, so b needs at least as many channels and samples.
    float largest = 0.0f;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return largest;
}
} // namespace

TEST (EqualizerState, writtenStateReadsBackIntoAnotherCore)
{
    EqualizerFixture source;

    for (int b = 0; b < 8; ++b)
    {
        auto& band = source.band (b);

        // Shifts the pattern from band to band: band 0 gets pairs 0, 3 and 6, band 1 gets 2 and 5,
        // band 2 gets 1, 4 and 7. A mix-up of neighbouring bands or pairs therefore shows.
        for (int k = 0; k < 8; ++k)
            band.setMsChannelActive (k, (b + k) % 3 == 0);

        // Both settings vary with different periods; band 1, for example, gets 1 and 0, the
        // opposite of the defaults 0 and 1.
        band.setPhaseMode (b % 2);
        band.setGainQLink (b % 3 == 0 ? 1 : 0);
    }

    source.core.getSettings().setIntProperty ("AnalyzerKind", 3);
    // Order, precision and window type, each different from its default. Order 9 and precision 3
    // lie inside the clamping ranges, so they must return unchanged.
    source.core.getFIRConfiguration().set (9, 3, 12);

    const auto state = source.core.writeState();
    EXPECT_TRUE (state.hasType ("EqualizerCore"));
    // Eight bands come first, then the two shared nodes; the index checks below rely on that
    // order.
    EXPECT_EQ (state.getNumChildren(), 8 + 2);
    EXPECT_EQ (state.getChild (0).getType().toString(), "FilterBand_0");
    EXPECT_EQ (state.getChild (8).getType().toString(), "EqualizerBaseSettings");
    EXPECT_EQ (state.getChild (9).getType().toString(), "FIRConfiguration");

    // A fresh core, so the non-default values found in it can only have come from the tree.
    EqualizerFixture target;
    target.core.readState (state);

    for (int b = 0; b < 8; ++b)
    {
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (target.band (b).isMsChannelActive (k), (b + k) % 3 == 0) << b << " " << k;

        EXPECT_EQ (target.band (b).getParameters().phaseMode, b % 2) << b;
        EXPECT_EQ (target.band (b).getParameters().gainQLink, b % 3 == 0 ? 1 : 0) << b;
    }

    EXPECT_EQ (target.core.getSettings().getInt ("AnalyzerKind", 0), 3);
    EXPECT_EQ (target.core.getFIRConfiguration().getOrder(), 9);
    EXPECT_EQ (target.core.getFIRConfiguration().getCalcPrecision(), 3);
    EXPECT_EQ (target.core.getFIRConfiguration().getWindowType(), 12);
}

TEST (EqualizerState, missingMistypedAndExtraNodesReadAsDefaults)
{
    EqualizerFixture eq;

    // Moves the values that expectDefaults checks away from their defaults. Without this before
    // each read, a readState that did nothing would pass.
    const auto dirty = [&eq]
    {
        for (int b = 0; b < 8; ++b)
        {
            eq.band (b).setMsChannelActive (0, false);
            eq.band (b).setMsChannelActive (5, true);
            eq.band (b).setPhaseMode (1);
            eq.band (b).setGainQLink (0);
        }

        eq.core.getSettings().setIntProperty ("Stale", 1);
        eq.core.getFIRConfiguration().set (10, 4, 20);
    };

    {
        SCOPED_TRACE ("invalid tree");
        dirty();
        // An invalid tree is no reason to keep the old state: it resets the core just as an empty
        // node does.
        eq.core.readState ({});
        expectDefaults (eq.core);
    }

    {
        SCOPED_TRACE ("empty node");
        dirty();
        eq.core.readState (juce::ValueTree ("EqualizerCore"));
        expectDefaults (eq.core);
    }

    {
        SCOPED_TRACE ("the factory node, with a band too many");
        dirty();
        auto node = factoryNode();
        // Index 8 is one past the last band of the larger core; the node must be ignored without
        // disturbing the bands before it.
        juce::ValueTree extra ("FilterBand_8");
        extra.setProperty ("MsCh3", true, nullptr);
        node.appendChild (extra, nullptr);

        TestOwner owner;
        // Has bands 0 to 4 only, so four band nodes are surplus here. The test never calls prepare
        // on it, so reading state must not depend on that.
        Core five (owner, 5, 0, nullptr);
        five.readState (node);
        eq.core.readState (node);

        for (auto* core : {&eq.core, &five})
        {
            for (int b = 0; b < core->getNumBands(); ++b)
                for (int k = 0; k < 8; ++k)
                    EXPECT_EQ (core->getBand (b).isMsChannelActive (k), k == 0);

            EXPECT_EQ (core->getFIRConfiguration().getOrder(), 6);
            EXPECT_EQ (core->getFIRConfiguration().getCalcPrecision(), 2);
            EXPECT_EQ (core->getFIRConfiguration().getWindowType(), 1);
        }
    }

    {
        SCOPED_TRACE ("types converted as juce::var converts them");
        // No dirty() is needed here: the core still holds the factory values from the block above,
        // and each edit asks for the opposite. Pair 0 goes from on to off through the string "0",
        // pair 4 from off to on through 1.0, and the removed precision must drop from 2 to 0.
        auto node = factoryNode();
        auto band = node.getChildWithName ("FilterBand_2");
        band.setProperty ("MsCh0", "0", nullptr);
        band.setProperty ("MsCh4", 1.0, nullptr);
        band.getChildWithName ("FilterParameter").setProperty ("PhaseMode", "1", nullptr);
        band.getChildWithName ("FilterParameter").setProperty ("GainQLink", 0.0, nullptr);
        node.getChildWithName ("FIRConfiguration").removeProperty ("CalcPrecision", nullptr);
        eq.core.readState (node);

        EXPECT_FALSE (eq.band (2).isMsChannelActive (0));
        EXPECT_TRUE (eq.band (2).isMsChannelActive (4));
        EXPECT_EQ (eq.band (2).getParameters().phaseMode, 1);
        EXPECT_EQ (eq.band (2).getParameters().gainQLink, 0);
        EXPECT_EQ (eq.core.getFIRConfiguration().getCalcPrecision(), 0);
    }
}

TEST (EqualizerState, absurdFIRConfigurationsAreClampedToTheirRanges)
{
    // Order is held to 1..15 and precision to 0..4: 40 and 30 become 15 and 4, while 0 and -3
    // become 1 and 0. The last two rows sit exactly on the limits and must pass unchanged.
    const struct
    {
        int order, precision;
        int expectedOrder, expectedPrecision;
    } cases[] = {{6, 2, 6, 2},   {40, 30, 15, 4}, {0, -3, 1, 0}, {-2147483647, 2147483647, 1, 4},
                 {15, 4, 15, 4}, {1, 0, 1, 0}};

    for (const auto& c : cases)
    {
        // A new core for each row, so no result can be left over from the row before.
        EqualizerFixture eq;
        auto node = factoryNode();
        node.getChildWithName ("FIRConfiguration").setProperty ("Order", c.order, nullptr);
        node.getChildWithName ("FIRConfiguration").setProperty ("CalcPrecision", c.precision, nullptr);
        eq.core.readState (node);

        EXPECT_EQ (eq.core.getFIRConfiguration().getOrder(), c.expectedOrder) << c.order;
        EXPECT_EQ (eq.core.getFIRConfiguration().getCalcPrecision(), c.expectedPrecision) << c.precision;
    }
}

TEST (EqualizerState, aBandRestoredFromLinearPhaseToMinimumPhaseSoundsInTheNextBlock)
{
    // The product's core has no linear-phase path: a band in phase mode 1 does nothing.
    EqualizerFixture eq;
    eq.setBand (0, 10, 1000.0, 12.0, 1.0);
    eq.band (0).setPhaseMode (1);

    juce::AudioBuffer<float> input (2, eq.blockSize);

    // The sine sits at the bell's centre, where 12 dB is a gain of about 4. Once settled, the
    // output would peak near 1.2 instead of 0.3, far beyond the 0.05 asked for at the end.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < eq.blockSize; ++i)
            input.setSample (
                c, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0));

    juce::AudioBuffer<float> block (input);
    eq.process (block);
    EXPECT_EQ (largestDifference (block, input), 0.0f) << "a band in phase mode 1 has no effect";

    // This thread ran the last block and holds the band lock (it is recursive) until the next
    // block has run: "ThreadStarter" cannot realise the band meanwhile, so the restore must.
    const juce::ScopedLock bandLock (eq.band (0).getLock());
    // The node carries no type, frequency, gain or Q. Reading it switches the phase mode back to 0
    // and must leave the bell set above in place, or the last check would find no effect.
    auto node = factoryNode();
    eq.core.readState (node);
    ASSERT_EQ (eq.band (0).getParameters().phaseMode, 0);
    EXPECT_FALSE (eq.band (0).isUpdateDeferred()) << "nothing is left to \"ThreadStarter\"";

    // process() works in place, so the block is refilled to make the comparison show this one pass
    // alone.
    block.makeCopyOf (input);
    eq.process (block);
    EXPECT_GT (largestDifference (block, input), 0.05f) << "the bell sounds again at once";
}
