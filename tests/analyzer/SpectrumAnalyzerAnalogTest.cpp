/*
 * Tests the analog bank from the outside: where its bands lie, what level a sine gives in them,
 * and how resets, missing filters and frozen pictures are handled. Most cases build a bank with
 * makeBank, drive it with feedSine and read the magnitudes of the last block. Expected band
 * positions come from bandEdge, which places centres at equal steps upward from 13.75 Hz. Many
 * level checks set ReleaseSpeed to 0, so that a reading reflects the latest block and not a slowly
 * falling earlier one.
 */
#include "analyzer/SpectrumAnalyzerAnalog.h"
#include "analyzer/AnalyzerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using VantLib::SpectrumAnalyzerAnalog;

namespace
{
const VantLib::DisplayTransformer fullRange{1000, 250, std::log (20.0f), std::log (22050.0f)};

std::unique_ptr<SpectrumAnalyzerAnalog> makeBank (const std::vector<tovi::test::Setting>& settings,
                                                  double sampleRate = 44100.0,
                                                  const VantLib::DisplayTransformer& geometry = fullRange)
{
    // An analyser reads its configuration only while it is built.
    const auto configuration = tovi::test::makeConfiguration (settings);
    return std::make_unique<SpectrumAnalyzerAnalog> (*configuration, geometry, sampleRate);
}

/** Feeds seconds of a sine in 40 ms blocks straight into the bank (no warm-up fade). */
void feedSine (SpectrumAnalyzerAnalog& bank, double frequency, float amplitude, double seconds,
               double sampleRate = 44100.0)
{
    // At 44.1 kHz a block is 1764 samples. The rate given here has to be the one the bank was
    // built with, or the sine lands in another band.
    const int blockLength = (int) (sampleRate * 0.04);
    // Truncates, so a partial block is dropped: 0.1 seconds gives 2 blocks, or 80 ms, not 100.
    const int numBlocks = (int) (seconds / 0.04);
    const juce::ScopedLock sl (bank.getLock());

    for (int b = 0; b < numBlocks; ++b)
    {
        // The offset continues the sine where the previous block ended; a phase jump at each
        // border would excite the filters anew. The cast comes before the product, which is
        // therefore 64 bits wide.
        auto block = tovi::test::makeSine (2, blockLength, frequency, sampleRate, amplitude,
                                           (juce::int64) b * blockLength);
        ASSERT_TRUE (bank.analyzeBlock (block));
    }
}

// Gives a centre for a half width of 0, a lower edge for a negative one and an upper edge for a
// positive one. Step 0 with 1/6 octave gives 13.75 * 2^(1/6), about 15.43 Hz.
double bandEdge (int step, int bandsPerOctave, double halfWidthOctaves)
{
    return 13.75 * std::pow (2.0, (double) step / bandsPerOctave + halfWidthOctaves);
}
} // namespace

TEST (SpectrumAnalyzerAnalog, thirdOctavesAt44kHzAreThirtyTwoBandPassesAndOneHighPass)
{
    auto bank = makeBank ({});
    const auto& bands = bank->getBands();
    ASSERT_EQ (bands.size(), 33u);
    EXPECT_FALSE (bank->hasConstantBinWidth());
    EXPECT_EQ (bank->getBinCountForOneAnalysis(), 1);

    struct Case
    {
        size_t band;
        double centre, lower, upper;
    };

    // Band 31 ends at 19912 Hz. A band-pass at step 32 would end near 25088 Hz, above the Nyquist
    // frequency of 22050 Hz, so the high-pass takes over there and is listed with Nyquist as both
    // centre and upper edge.
    const Case cases[] = {
        {0, 13.75, 12.25, 15.43},
        {1, bandEdge (1, 3, 0), bandEdge (1, 3, -1.0 / 6), bandEdge (1, 3, 1.0 / 6)},
        {30, bandEdge (30, 3, 0), bandEdge (30, 3, -1.0 / 6), bandEdge (30, 3, 1.0 / 6)},
        {31, 17739.7, bandEdge (31, 3, -1.0 / 6), 19912.1},
        {32, 22050.0, 19912.1, 22050.0}, // the high-pass from the lower edge of the band that stopped
    };

    for (const auto& c : cases)
    {
        const auto& band = bands[c.band];
        EXPECT_NEAR (std::exp (band.lnCentre), c.centre, 0.05) << c.band;
        EXPECT_NEAR (std::exp (band.lnLowerEdge), c.lower, 0.05) << c.band;
        EXPECT_NEAR (std::exp (band.lnUpperEdge), c.upper, 0.05) << c.band;
        EXPECT_NE (band.filter, nullptr) << c.band;
    }

    EXPECT_STREQ (bands[0].filter->getName(), "Butterworth Band Pass");
    EXPECT_STREQ (bands[32].filter->getName(), "Butterworth High Pass");

    const auto& table = bank->getBinLogFrequencies();
    ASSERT_EQ (table.getNumSamples(), 33);
    EXPECT_FLOAT_EQ (table.getSample (0, 5), (float) bands[5].lnCentre);
    EXPECT_EQ (bank->getMagnitudes().getNumChannels(), 2);
    EXPECT_EQ (bank->getMagnitudes().getNumSamples(), 33);
    EXPECT_EQ (bank->getMeanSquares().getNumSamples(), 33);
}

TEST (SpectrumAnalyzerAnalog, theBandWidthSettingNarrowsBandsWithoutMovingThem)
{
    auto bank = makeBank ({{"BandWidth", 6}});
    const auto& bands = bank->getBands();
    ASSERT_GT (bands.size(), 10u);

    for (size_t b = 0; b < 10; ++b)
    {
        // Widths shrink to a sixth of an octave while centres stay a third apart, which leaves
        // gaps between neighbouring bands.
        EXPECT_NEAR (bands[b].lnUpperEdge - bands[b].lnLowerEdge, std::log (2.0) / 6, 1e-9) << b;
        EXPECT_NEAR (bands[b + 1].lnCentre - bands[b].lnCentre, std::log (2.0) / 3, 1e-9) << b;
    }
}

TEST (SpectrumAnalyzerAnalog, bandsPerOctaveStayWithinOneToFortyEight)
{
    struct Case
    {
        juce::var stored;
        int bandsPerOctave;
    };

    // Values outside the range are pulled to its nearer end: 1000000 reads as 48, and both 0 and
    // -3 as 1.
    for (const auto& c : {Case{1000000, 48}, Case{48, 48}, Case{0, 1}, Case{-3, 1}, Case{6, 6}})
    {
        auto bank = makeBank ({{"BandsPerOctave", c.stored}});
        const auto& bands = bank->getBands();

        // Every band-pass whose upper edge stays below Nyquist, then the high-pass.
        size_t expected = 0;

        // With one band per octave, step 10 ends at about 19912 Hz and step 11 at about 39824 Hz,
        // so the loop stops at 11 and the bank must hold 12 bands.
        while (bandEdge ((int) expected, c.bandsPerOctave, 0.5 / c.bandsPerOctave) < 22050.0)
            ++expected;

        EXPECT_EQ (bands.size(), expected + 1) << c.stored.toString();
        EXPECT_NEAR (bands[1].lnCentre - bands[0].lnCentre, std::log (2.0) / c.bandsPerOctave, 1e-9);
    }
}

TEST (SpectrumAnalyzerAnalog, aSettledSineOnABandEdgeReadsHalfItsPower)
{
    auto bank = makeBank ({{"ReleaseSpeed", 0}});
    const auto& bands = bank->getBands();
    const float amplitude = 0.5f;

    // Band-pass edges below 2 kHz: the lower and the upper edge of bands around 87, 349 and 1397 Hz.
    for (size_t band : {8u, 14u, 20u})
    {
        for (double lnEdge : {bands[band].lnLowerEdge, bands[band].lnUpperEdge})
        {
            ASSERT_LT (std::exp (lnEdge), 2000.0);
            {
                const juce::ScopedLock sl (bank->getLock());
                // Clears what the previous edge's sine left in the filters. The lock is held just
                // for this call, as feedSine takes it for itself.
                bank->resetAnalysis();
            }

            feedSine (*bank, std::exp (lnEdge), amplitude, 1.0);
            // Half the power is an amplitude factor of sqrt(0.5), about 0.7071. A Butterworth
            // response has this value at its edges whatever its order, so the check does not
            // depend on the steepness setting.
            EXPECT_NEAR (bank->getMagnitudes().getSample (0, (int) band) / amplitude, 0.7071, 0.01)
                << "band " << band << " at " << std::exp (lnEdge) << " Hz";
        }
    }
}

TEST (SpectrumAnalyzerAnalog, aSettledSineAtABandCentreReadsItsAmplitudeAndMeanSquare)
{
    auto bank = makeBank ({{"ReleaseSpeed", 0}, {"RMSOn", true}, {"AnalzerMode", 2}});
    const auto& bands = bank->getBands();
    const size_t band = 17;
    // Four seconds are for the mean square, which settles far more slowly than the peak. Closing 6
    // dB per second, it is still a quarter short after one second but about 0.4 % short after
    // four, inside the 2 % allowed below.
    feedSine (*bank, std::exp (bands[band].lnCentre), 0.5f, 4.0);

    EXPECT_NEAR (bank->getMagnitudes().getSample (1, (int) band), 0.5f, 0.005f);
    // A sine of amplitude 0.5 has the mean square 0.5² / 2 = 0.125.
    EXPECT_NEAR (bank->getMeanSquares().getSample (1, (int) band), 0.125f, 0.125f * 0.02f);
    // At three bands per octave, six bands up is two octaves. The limit is a tenth of the sine's
    // amplitude.
    EXPECT_LT (bank->getMagnitudes().getSample (1, (int) band + 6), 0.05f) << "two octaves away";
}

TEST (SpectrumAnalyzerAnalog, bandsOutsideTheShownRangeReadZero)
{
    const VantLib::DisplayTransformer narrow{500, 100, std::log (200.0f), std::log (2000.0f)};
    auto bank = makeBank ({{"ReleaseSpeed", 0}}, 44100.0, narrow);
    const auto& bands = bank->getBands();

    // One frequency below the shown range, one above it and one inside. The last has to be 1000
    // Hz, because the check after the loop reads the levels it leaves behind.
    for (double frequency : {100.0, 5000.0, 1000.0})
    {
        feedSine (*bank, frequency, 0.5f, 0.2);

        for (size_t b = 0; b < bands.size(); ++b)
        {
            const bool shown =
                bands[b].lnUpperEdge >= std::log (200.0f) && bands[b].lnLowerEdge <= std::log (2000.0f);

            if (! shown)
            {
                EXPECT_EQ (bank->getMagnitudes().getSample (0, (int) b), 0.0f)
                    << frequency << " Hz, band " << b;
            }
        }
    }

    // The 1 kHz sine is seen in its band.
    size_t band = 0;

    // Ends at band 19, which spans about 988 to 1109 Hz and beyond; band 18 stops just short of
    // 1000 Hz.
    while (std::exp (bands[band].lnUpperEdge) < 1000.0)
        ++band;

    // The sine sits close to the band's lower edge. Exactly on the edge it would read 0.5 *
    // 0.7071, about 0.354, so 0.3 leaves room for that loss.
    EXPECT_GT (bank->getMagnitudes().getSample (0, (int) band), 0.3f);
}

TEST (SpectrumAnalyzerAnalog, bandsWithoutAFilterReadZero)
{
    // The first order past the highest one that gets filters, and one far beyond it. The bands are
    // still listed, with a null filter, so code that walks them must check the pointer.
    for (int order : {51, 1000})
    {
        auto bank = makeBank ({{"FilterSteepness", order}, {"ReleaseSpeed", 0}});

        for (const auto& band : bank->getBands())
            EXPECT_EQ (band.filter, nullptr);

        feedSine (*bank, 1000.0, 1.0f, 0.2);
        EXPECT_EQ (bank->getMagnitudes().findMinMax (0, 0, 33).getEnd(), 0.0f) << order;
    }

    // The other side of the limit: order 50 still gets a filter.
    auto fiftieth = makeBank ({{"FilterSteepness", 50}});
    EXPECT_NE (fiftieth->getBands()[10].filter, nullptr);
}

TEST (SpectrumAnalyzerAnalog, aResetStopsTheFiltersRinging)
{
    auto bank = makeBank ({{"ReleaseSpeed", 0}, {"FilterSteepness", 8}});
    feedSine (*bank, 100.0, 1.0f, 0.2);

    // At 44.1 kHz, 64 samples last about 1.5 ms, too short for the filters to ring out by
    // themselves.
    juce::AudioBuffer<float> silence (2, 64);
    silence.clear();
    const juce::ScopedLock sl (bank->getLock());

    bank->analyzeBlock (silence);
    EXPECT_GT (bank->getMagnitudes().findMinMax (0, 0, 33).getEnd(), 0.001f) << "still ringing";

    bank->resetAnalysis();
    bank->analyzeBlock (silence);
    // Exactly zero, since zeros fed to filters with empty delays give zeros. Any state that
    // survived the reset would show here.
    EXPECT_EQ (bank->getMagnitudes().findMinMax (0, 0, 33).getEnd(), 0.0f);
}

TEST (SpectrumAnalyzerAnalog, aFrozenPictureOfAnotherBandCountIsDropped)
{
    // Builds a saved state by hand: the frozen flag, a snapshot of the settings and three buffers
    // that share the same bytes. All samples are equal, so their order in the block does not
    // matter. For 33 bands that is 66 floats, 264 bytes.
    const auto frozenState = [] (int numBands)
    {
        juce::MemoryBlock data;

        for (int i = 0; i < 2 * numBands; ++i)
        {
            const float value = 0.25f;
            data.append (&value, sizeof (float));
        }

        juce::ValueTree frozen ("FrozenState");
        juce::ValueTree snapshot ("SpectrumAnalyzerConfiguration");
        // Equal to the mode in the outer state below, so that the snapshot matches the live
        // settings.
        snapshot.setProperty ("AnalzerMode", 2, nullptr);
        frozen.appendChild (snapshot, nullptr);

        for (const char* type : {"FrozenMagnitudeBuffer", "FrozenHoldBuffer", "FrozenRMSBuffer"})
        {
            juce::ValueTree buffer (type);
            buffer.setProperty ("NumChannels", 2, nullptr);
            buffer.setProperty ("NumSamples", numBands, nullptr);
            buffer.setProperty ("SampleData", data, nullptr);
            frozen.appendChild (buffer, nullptr);
        }

        juce::ValueTree state ("SpectrumAnalyzerConfiguration");
        state.setProperty ("AnalzerMode", 2, nullptr);
        state.setProperty ("Frozen", true, nullptr);
        state.appendChild (frozen, nullptr);
        return state;
    };

    VantLib::SpectrumAnalyzerConfiguration configuration;

    // Kept at 44.1 kHz (33 bands): a bank at 96 kHz has more bands and must not use them.
    configuration.restoreState (frozenState (33), false);
    // Without a match neither bank would have a picture to take or refuse, and the checks on the
    // second bank would prove nothing.
    ASSERT_TRUE (configuration.hasMatchingFrozenState());

    SpectrumAnalyzerAnalog same (configuration, fullRange, 44100.0);
    EXPECT_TRUE (same.hasData());
    // The last band of the second channel, so the whole picture has to have arrived.
    EXPECT_EQ (same.getMagnitudes().getSample (1, 32), 0.25f);

    SpectrumAnalyzerAnalog other (configuration, fullRange, 96000.0);
    EXPECT_FALSE (other.hasData());
    // Having refused the picture, the bank must size its buffers by its own bands; the 33 stored
    // columns would leave the highest bands without a place.
    ASSERT_EQ (other.getMagnitudes().getNumSamples(), (int) other.getBands().size());
    EXPECT_EQ (other.getMeanSquares().getNumSamples(), (int) other.getBands().size());
    EXPECT_EQ (other.getMagnitudes().findMinMax (1, 0, other.getMagnitudes().getNumSamples()).getEnd(), 0.0f);

    // Unfrozen, it analyses into its own shape.
    configuration.setProperty ("Frozen", false);
    // Changing the property does not reach a bank that is already built; this call hands it over.
    other.applyConfiguration (configuration);
    feedSine (other, 1000.0, 0.5f, 0.1, 96000.0);
    EXPECT_GT (other.getMagnitudes().findMinMax (0, 0, other.getMagnitudes().getNumSamples()).getEnd(), 0.1f);
}
