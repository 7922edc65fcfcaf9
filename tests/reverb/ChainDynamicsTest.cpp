/*
 * Renders signals through a reverb and checks what its compressor and gate do to the wet signal.
 * Each test describes its settings as a function handed to IdentityReverb, renders a known input,
 * then compares the output with a computed level, with another render or with the gain a processor
 * reports. The dry path and the equaliser are kept out, so the output is the wet signal after the
 * dynamics. Tests that check state across a mode change keep one reverb and render several times,
 * so there the order of the renders matters.
 */
#include "reverb/ChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using tovi::test::IdentityReverb;
using tovi::test::ReverbUnderTest;
using tovi::test::setPlain;

namespace
{
/** Wet signal alone, equaliser out of the way, dynamics on in the mode with the key given. */
IdentityReverb::SetUp dynamicsOn (int mode, int key)
{
    // Captures by value, because the returned function runs after this call has ended and its
    // arguments are gone.
    return [=] (ReverbUnderTest& p)
    {
        setPlain (p, "DRYONOFF", 1.0f);
        setPlain (p, "EQBYPASS", 1.0f);
        setPlain (p, "DYNBYPASS", 0.0f);
        // Mode 0 is the compressor, 1 the gate, and 2 to 4 are the reserved modes; key 0 listens
        // to the dry input and 1 to the wet signal.
        setPlain (p, "DYNMODE", (float) mode);
        setPlain (p, "DYNSIDECHAIN", (float) key);
    };
}
} // namespace

TEST (ReverbDynamics, compressorKeyedByTheDryInputSettlesTheWetSignalAtItsReduction)
{
    for (const int key : {0, 1})
    {
        SCOPED_TRACE (key == 0 ? "dry key" : "wet key");
        IdentityReverb reverb (48000.0, 512,
                               [&] (ReverbUnderTest& p)
                               {
                                   dynamicsOn (0, key) (p);
                                   setPlain (p, "CODYN_THRESHOLD", -20.0f);
                                   setPlain (p, "CODYN_RATIO", 4.0f);
                               });

        // A wet key is the dry one times the kernel's gain: its excess differs by that gain.
        const float level = std::pow (10.0f, -10.0f / 20.0f);
        // A constant level held for one second gives the compressor a settled gain by the last
        // sample, which is the one measured.
        const auto input = tovi::test::makeSignal (2, 48000, [&] (int) { return level; });
        const auto output = reverb->render (input, {512});
        const float gain = reverb.getWetGain();
        const float keyDb = -10.0f + (key == 1 ? 20.0f * std::log10 (gain) : 0.0f);
        // With the dry key at -10 dB and a threshold of -20 dB the excess is 10 dB; ratio 4 keeps
        // a quarter of it, so the gain is 10 * (0.25 - 1) = -7.5 dB. A key at or below the
        // threshold gives 0 dB.
        const float expectedDb = keyDb > -20.0f ? (keyDb + 20.0f) * (1.0f / 4.0f - 1.0f) : 0.0f;

        // Dividing by the uncompressed wet level leaves the compressor's gain alone.
        EXPECT_NEAR (20.0f * std::log10 (output.getSample (0, 47999) / (gain * level)), expectedDb, 0.05f);
        EXPECT_NEAR (reverb->getCompressor().getGainDb(), expectedDb, 0.05f);
    }
}

TEST (ReverbDynamics, reservedModesProcessNothing)
{
    const auto input = tovi::test::makeBurst (2, 8192, 8192, 17);
    const auto renderWith = [&] (const IdentityReverb::SetUp& setUp)
    {
        IdentityReverb reverb (48000.0, 512,
                               [&] (ReverbUnderTest& p)
                               {
                                   // The thresholds come after the mode's settings and are
                                   // extreme, so a processor that ran in a reserved mode would
                                   // show up in the comparison.
                                   setUp (p);
                                   setPlain (p, "CODYN_THRESHOLD", -72.0f);
                                   setPlain (p, "CODYN_RATIO", 20.0f);
                                   setPlain (p, "GADYN_THRESHOLD", 12.0f);
                               });
        return reverb->render (input, {512});
    };

    const auto bypassed = renderWith (
        [] (ReverbUnderTest& p)
        {
            dynamicsOn (0, 1) (p);
            // Has to follow dynamicsOn, which switches the bypass off.
            setPlain (p, "DYNBYPASS", 1.0f);
        });

    for (const int mode : {2, 3, 4})
    {
        SCOPED_TRACE (mode);
        // The tolerance is zero: a reserved mode must give the same samples as the bypass.
        EXPECT_EQ (tovi::test::largestDifference (renderWith (dynamicsOn (mode, 1)), bypassed), 0.0f);
    }

    // The same settings in the compressor's and the gate's modes do change the sound.
    EXPECT_GT (tovi::test::largestDifference (renderWith (dynamicsOn (0, 1)), bypassed), 0.1f);
    EXPECT_GT (tovi::test::largestDifference (renderWith (dynamicsOn (1, 1)), bypassed), 0.1f);
}

TEST (ReverbDynamics, switchingTheModeResetsBothProcessors)
{
    IdentityReverb reverb (48000.0, 512,
                           [] (ReverbUnderTest& p)
                           {
                               dynamicsOn (0, 0) (p);
                               setPlain (p, "CODYN_THRESHOLD", -40.0f);
                               setPlain (p, "GADYN_REDUCTION", -90.0f);
                           });

    auto loud = tovi::test::makeSignal (2, 4096, [] (int) { return 0.5f; });
    reverb->render (loud, {512});
    // The input of 0.5 is about -6 dB, some 34 dB over the threshold. Without this precondition
    // the 0 dB expected below could come from a compressor that had not moved.
    ASSERT_LT (reverb->getCompressor().getGainDb(), -5.0f);

    // A gate that was opened, then compressor mode again: both start over.
    setPlain (*reverb, "DYNMODE", 1.0f);
    reverb->render (loud, {512});
    ASSERT_FLOAT_EQ (reverb->getGate().getGainDb(), 0.0f);
    EXPECT_FLOAT_EQ (reverb->getCompressor().getGainDb(), 0.0f);

    setPlain (*reverb, "DYNMODE", 0.0f);
    const auto silence = tovi::test::makeSignal (2, 16, [] (int) { return 0.0f; });
    reverb->render (silence, {16});
    // The gate stood open at 0 dB before the switch, so its full reduction here shows that it
    // starts over closed.
    EXPECT_FLOAT_EQ (reverb->getGate().getGainDb(), -90.0f);
}

TEST (ReverbDynamics, gateKeyedBySilentDryInputKeepsTheDelayedWetSignalDown)
{
    constexpr int burst = 480, delay = 4800; // 10 ms of noise, 100 ms of pre-delay
    const float reduction = std::pow (10.0f, -100.0f / 20.0f);

    IdentityReverb reverb (48000.0, 512,
                           [] (ReverbUnderTest& p)
                           {
                               dynamicsOn (1, 0) (p);
                               setPlain (p, "PREDELAY", 100.0f);
                               setPlain (p, "GAHOLD_TIME", 1.0f);
                               // The dry burst ends at sample 480 and its wet copy begins at 4800,
                               // 90 ms later. Hold and release take 11 ms together, so the gate
                               // has closed long before.
                               setPlain (p, "GARELEASE_TIME", 10.0f);
                               setPlain (p, "GAATTACK_TIME", 0.01f);
                           });

    const auto input = tovi::test::makeBurst (2, delay + 2 * burst, burst, 9);
    const auto output = reverb->render (input, {512});
    const float wetPeak = reverb.getWetGain() * input.getMagnitude (0, burst);

    // The wet burst arrives when the dry input has long been silent.
    EXPECT_LE (output.getMagnitude (delay, burst), 1.01f * reduction * wetPeak);
    EXPECT_FALSE (reverb->getGate().isOpen());
}
