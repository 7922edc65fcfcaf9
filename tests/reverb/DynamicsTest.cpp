/*
 * Checks the compressor and the gate through the base class they share, which takes a signal to
 * change and a separate key that controls the gain. The signal is mostly ones, so the processed
 * buffer can be read as a gain curve and compared with values worked out by hand. Usually a
 * processor is prepared, given its parameters and then run once over the whole buffer; the last
 * test sets the gate's parameters first to show that preparing applies them.
 */
#include "reverb/CompressorDsp.h"
#include "reverb/GateBasicDsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
constexpr double dynamicsSampleRate = 48000.0;

// The block size is only what the spec announces: several tests announce 4800 samples and then
// process 48000 in a single call.
juce::dsp::ProcessSpec stereoSpec (int dynamicsBlockSize)
{
    return {dynamicsSampleRate, (juce::uint32) dynamicsBlockSize, 2};
}

/** A signal of ones per channel: after processing it holds the gain of every sample. */
juce::AudioBuffer<float> ones (int numSamples)
{
    // The constructor leaves the samples uninitialised, so both channels have to be filled.
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, numSamples);

    return buffer;
}

juce::AudioBuffer<float> constantKey (int numSamples, float value)
{
    auto key = ones (numSamples);
    key.applyGain (value);
    return key;
}

// Works in place: the signal's samples are replaced by the result. The blocks only point into the
// buffers, which must outlive the call; a key passed as a temporary does, as it lives until the
// end of the calling statement.
void run (VantLib::DynamicsDsp& dsp, juce::AudioBuffer<float>& signal, const juce::AudioBuffer<float>& key)
{
    juce::dsp::AudioBlock<float> signalBlock (signal);
    juce::dsp::AudioBlock<const float> keyBlock (key.getArrayOfReadPointers(), (size_t) key.getNumChannels(),
                                                 (size_t) key.getNumSamples());
    dsp.process (signalBlock, keyBlock);
}

float decibels (float gain)
{
    return 20.0f * std::log10 (gain);
}
} // namespace

//==============================================================================
TEST (Dynamics, compressorOnAConstantKeySettlesAtTheExcessTimesTheSlope)
{
    struct Case
    {
        float ratio;
        // The excess times (1 / ratio - 1). With 10 dB over, ratio 4 gives 10 * (0.25 - 1) = -7.5
        // dB, and ratio 0.5 gives 10 * (2 - 1) = +10 dB, a boost.
        float expectedDb;
    };

    // Key at -10 dBFS, threshold -20 dB: 10 dB over.
    const Case cases[] = {{4.0f, -7.5f}, {2.0f, -5.0f}, {1.0f, 0.0f}, {0.5f, 10.0f}, {20.0f, -9.5f}};
    const float keyLevel = std::pow (10.0f, -10.0f / 20.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ratio);
        VantLib::CompressorDsp compressor;
        compressor.prepare (stereoSpec (4800));
        compressor.setParameters (-20.0f, c.ratio, 0.005, 0.1, 0.001);

        // One second is ten times the longest time passed to setParameters, 0.1 s, so the last
        // sample shows the settled gain.
        auto signal = ones (48000);
        run (compressor, signal, constantKey (48000, keyLevel));

        EXPECT_NEAR (compressor.getGainDb(), c.expectedDb, 0.05f);
        EXPECT_NEAR (decibels (signal.getSample (0, 47999)), c.expectedDb, 0.05f);
        EXPECT_NEAR (decibels (signal.getSample (1, 47999)), c.expectedDb, 0.05f);
        EXPECT_NEAR (compressor.getLevelDb(), -10.0f, 0.01f);
    }
}

// At ratio 1 the slope is 1 / 1 - 1 = 0, so no excess over the threshold may move the gain. The
// key reaches 4.0, about +12 dB, against a threshold of -72 dB to make the excess large.
TEST (Dynamics, compressorWithRatioOneNeverChangesTheSignal)
{
    VantLib::CompressorDsp compressor;
    compressor.prepare (stereoSpec (4096));
    compressor.setParameters (-72.0f, 1.0f, 0.0001, 0.01, 0.0);

    std::mt19937 random (3);
    std::uniform_real_distribution<float> loud (-4.0f, 4.0f);
    juce::AudioBuffer<float> key (2, 4096);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            key.setSample (c, i, loud (random));

    auto signal = ones (4096);
    run (compressor, signal, key);

    // Compares exactly, without a tolerance: one sample off by a rounding error would fail.
    EXPECT_EQ (signal.findMinMax (0, 0, 4096), juce::Range<float> (1.0f, 1.0f));
    EXPECT_EQ (signal.findMinMax (1, 0, 4096), juce::Range<float> (1.0f, 1.0f));
}

//==============================================================================
TEST (Dynamics, gateHoldsOpenForItsHoldLengthFromTheSampleItOpened)
{
    struct Case
    {
        double holdSeconds;
        int expectedHold;
        int samplesAbove;
    };

    // 40 ms at 48 kHz is 1920 samples; a key above the threshold for longer than that closes
    // the gate at its first sample below.
    const Case cases[] = {{0.04, 1920, 1}, {0.04, 1920, 300}, {0.001, 48, 1}, {0.001, 48, 100}};
    const float reductionGain = std::pow (10.0f, -100.0f / 20.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.holdSeconds) + " s, above for " + juce::String (c.samplesAbove));
        VantLib::GateBasicDsp gate;
        gate.prepare (stereoSpec (4096));
        // With every time but the hold at zero, the gain jumps within one sample, so the loop
        // below can check the exact opening and closing positions.
        gate.setParameters (-20.0f, -100.0f, 0.0, c.holdSeconds, 0.0, 0.0);
        ASSERT_EQ (gate.getHoldLength(), c.expectedHold);

        constexpr int opensAt = 100;
        juce::AudioBuffer<float> key (2, 4096);
        key.clear();

        // Only the left key rises, while the loop below reads the right signal channel: one
        // channel's key has to open the gate for both.
        for (int i = opensAt; i < opensAt + c.samplesAbove; ++i)
            key.setSample (0, i, 0.5f);

        auto signal = ones (4096);
        run (gate, signal, key);

        // The hold counts from the opening, not from the last loud sample. With 1920 and 300 the
        // gate closes at 100 + 1920 = 2020; with 48 and 100 it closes at 100 + 100 = 200.
        const int closesAt = opensAt + juce::jmax (c.expectedHold, c.samplesAbove);

        for (int i = 0; i < 4096; ++i)
        {
            const float expected = i >= opensAt && i < closesAt ? 1.0f : reductionGain;
            // The tolerance scales with the expected gain, because the closed gain is itself only
            // 0.00001 and a fixed tolerance of that size would also accept zero.
            ASSERT_NEAR (signal.getSample (1, i), expected, 1.0e-5f * expected) << i;
        }

        EXPECT_FALSE (gate.isOpen());
    }
}

TEST (Dynamics, gateWithASilentKeyStaysClosedWhateverTheSignal)
{
    VantLib::GateBasicDsp gate;
    gate.prepare (stereoSpec (2048));
    gate.setParameters (-60.0f, -40.0f, 0.0001, 0.01, 0.01, 0.001);

    auto signal = ones (2048);
    signal.applyGain (0.9f);
    run (gate, signal, constantKey (2048, 0.0f));

    // The reduction of -40 dB is a factor of 0.01. The signal at 0.9 lies far above the -60 dB
    // threshold, so a gate listening to it instead of the key would open.
    EXPECT_NEAR (signal.getMagnitude (0, 2048), 0.9f * 0.01f, 1.0e-6f);
    EXPECT_FALSE (gate.isOpen());
    EXPECT_FLOAT_EQ (gate.getGainDb(), -40.0f);
}

TEST (Dynamics, gateOpensWithItsAttackTimeAfterAReset)
{
    VantLib::GateBasicDsp gate;
    gate.prepare (stereoSpec (4800));
    gate.setParameters (-20.0f, -80.0f, 0.001, 0.1, 0.1, 0.0);
    // Comes after setParameters, so that the gain starts from the new reduction of -80 dB.
    gate.reset();
    EXPECT_FLOAT_EQ (gate.getGainDb(), -80.0f);

    auto signal = ones (4800);
    run (gate, signal, constantKey (4800, 0.5f));

    // One time constant of 48 samples brings the gain in dB to 1/e of the way from -80 dB.
    const float k = std::exp (-1.0f / 48.0f);
    // Sample n - 1 has had n steps of the attack: about -78.35 dB after 1, -29.43 dB after 48 and
    // -0.004 dB after 480.
    for (const int n : {1, 48, 480})
        EXPECT_NEAR (decibels (signal.getSample (0, n - 1)), -80.0f * std::pow (k, (float) n), 1.0e-3f) << n;
}

//==============================================================================
TEST (Dynamics, badKeySamplesCountAsSilenceAndLeaveNoLastingDamage)
{
    // The largest float is finite, but its square overflows to infinity, so a check of the sample
    // alone for finiteness would let it through.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()};

    for (const float value : bad)
    {
        SCOPED_TRACE (value);
        VantLib::CompressorDsp compressor;
        VantLib::GateBasicDsp gate;

        for (VantLib::DynamicsDsp* dsp : {(VantLib::DynamicsDsp*) &compressor, (VantLib::DynamicsDsp*) &gate})
        {
            dsp->prepare (stereoSpec (4800));
            compressor.setParameters (-20.0f, 4.0f, 0.001, 0.01, 0.001);
            gate.setParameters (-20.0f, -60.0f, 0.001, 0.01, 0.01, 0.001);

            auto key = constantKey (48000, 0.3f);
            // The bad values fall on neighbouring samples of different channels, so each channel
            // meets one while the other has a normal key.
            key.setSample (0, 1000, value);
            key.setSample (1, 1001, value);

            auto signal = ones (48000);
            run (*dsp, signal, key);

            for (int i = 0; i < 48000; ++i)
                ASSERT_TRUE (std::isfinite (signal.getSample (0, i))) << i;

            // Long after the bad sample, the same as without it.
            VantLib::CompressorDsp cleanCompressor;
            VantLib::GateBasicDsp cleanGate;
            // Picks the fresh processor of the same type as the one under test. The cast gives
            // both branches the common base type, without which the conditional would not compile.
            VantLib::DynamicsDsp& clean =
                dsp == &compressor ? (VantLib::DynamicsDsp&) cleanCompressor : cleanGate;
            clean.prepare (stereoSpec (4800));
            cleanCompressor.setParameters (-20.0f, 4.0f, 0.001, 0.01, 0.001);
            cleanGate.setParameters (-20.0f, -60.0f, 0.001, 0.01, 0.01, 0.001);
            auto cleanSignal = ones (48000);
            run (clean, cleanSignal, constantKey (48000, 0.3f));

            EXPECT_NEAR (signal.getSample (0, 47999), cleanSignal.getSample (0, 47999), 1.0e-5f);
        }
    }
}

TEST (Dynamics, preparationMakesOneDetectorPerChannelAndClosesTheGate)
{
    VantLib::GateBasicDsp gate;
    VantLib::CompressorDsp compressor;
    const juce::dsp::ProcessSpec spec{44100.0, 256, 6};

    // Set before prepare, so the hold length must follow the rate that arrives later: 0.04 s at
    // 44100 Hz is 1764 samples. The compressor gets no parameters and has to start at 0 dB.
    gate.setParameters (-20.0f, -70.0f, 0.001, 0.04, 0.1, 0.001);
    gate.prepare (spec);
    compressor.prepare (spec);

    EXPECT_EQ (gate.getNumDetectors(), 6);
    EXPECT_EQ (compressor.getNumDetectors(), 6);
    EXPECT_FLOAT_EQ (gate.getGainDb(), -70.0f);
    EXPECT_EQ (gate.getHoldLength(), (int) (0.04 * 44100.0));
    EXPECT_FLOAT_EQ (compressor.getGainDb(), 0.0f);
}
