/*
 * Checks the filter bank's band levels against a second, plainer calculation of the same filters.
 * For each signal, compareWithRecurrence builds a bank, gives every band a RecurrenceBand that
 * reads the band's own coefficients but keeps its own delays, then feeds both the same blocks and
 * compares after each one. State carries over from block to block on both sides, so the two must
 * see identical input in identical order. The second test uses the same helper to show that a
 * cleared block still runs through the filters.
 */
#include "analyzer/AnalyzerTestSupport.h"
#include "analyzer/SpectrumAnalyzerAnalog.h"
#include "dsp_filters/ButterworthDesigns.h"
#include "dsp_filters/FilterDesignBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using VantLib::SpectrumAnalyzerAnalog;

namespace
{
constexpr double recurrenceRate = 48000.0;
constexpr int recurrenceBlockLength = 1920; // 40 ms
constexpr int recurrenceBlocks = 6;

/** One band of the bank followed outside it: the band's own stages run by the plain direct form II
    recurrence in double, the output rounded to float, its block peak and running mean square. */
class RecurrenceBand
{
public:
    // Keeps a pointer into the filter that the band owns, so the bank must outlive this object.
    // The coefficients are read from there; the filter's own state is left alone.
    RecurrenceBand (const SpectrumAnalyzerAnalog::FilterBand& band, int numChannels)
    {
        const auto* filter = band.filter.get();

        // The design is reached through the concrete template type, hence one cast for each kind
        // of filter. A null filter or another type leaves cascade null, which hasFilter reports.
        if (const auto* bandPass = dynamic_cast<const Dsp::FilterDesignBase<
                Dsp::Butterworth::Design::BandPass<SpectrumAnalyzerAnalog::maxFilterOrder>>*> (filter))
            cascade = &bandPass->getDesign().getCascade();
        else if (const auto* highPass = dynamic_cast<const Dsp::FilterDesignBase<
                     Dsp::Butterworth::Design::HighPass_new<SpectrumAnalyzerAnalog::maxFilterOrder>>*> (
                     filter))
            cascade = &highPass->getDesign().getCascade();

        // Two zeroed delays per stage and channel: stage i uses entries 2i and 2i + 1, so stage 2
        // uses entries 4 and 5.
        if (cascade != nullptr)
            delays.assign ((size_t) numChannels, std::vector<double> (2 * (size_t) cascade->getNumStages()));

        meanSquares.assign ((size_t) numChannels, 0.0f);
    }

    bool hasFilter() const { return cascade != nullptr; }

    /** The block's peak per channel; the mean squares advance with the given coefficient. */
    std::vector<float> analyse (const juce::AudioBuffer<float>& block, float rmsCoefficient)
    {
        std::vector<float> peaks;

        for (int c = 0; c < block.getNumChannels(); ++c)
        {
            // A reference, so the delays left by this block start the next one. Without a cascade
            // there are no delays and no stages, so hasFilter must be true before this is called.
            auto& d = delays[(size_t) c];
            float peak = 0.0f;
            float& m = meanSquares[(size_t) c];

            for (int k = 0; k < block.getNumSamples(); ++k)
            {
                double x = (double) block.getSample (c, k);

                for (int i = 0; i < cascade->getNumStages(); ++i)
                {
                    const auto& s = (*cascade)[i];
                    double& d1 = d[2 * (size_t) i];
                    double& d2 = d[2 * (size_t) i + 1];
                    // Both w and the output need the old delays, so d1 and d2 shift only after the
                    // two are computed. The output replaces x and becomes the next stage's input.
                    const double w = x - s.a1 * d1 - s.a2 * d2;
                    x = s.b0 * w + s.b1 * d1 + s.b2 * d2;
                    d2 = d1;
                    d1 = w;
                }

                // Rounded once, after the last stage; the delays stay in double. Peak and mean
                // square are both taken from this rounded value.
                const float y = (float) x;
                peak = std::max (peak, std::abs (y));
                // The same as m * coefficient + y² * (1 - coefficient). A coefficient of 1 leaves
                // a mean square of zero at zero, which suits a caller that compares peaks alone.
                m = (m - y * y) * rmsCoefficient + y * y;
            }

            peaks.push_back (peak);
        }

        return peaks;
    }

    // One value per channel, carried across blocks, unlike the peak, which starts at zero in each
    // call.
    std::vector<float> meanSquares;

private:
    const Dsp::Cascade* cascade = nullptr;
    std::vector<std::vector<double>> delays;
};

struct RecurrenceSignal
{
    const char* name;
    std::function<float (int channel, int sample)> value; // sample counted from the first block
    bool flushToZero;
};

/** Runs the processor's bank (third octaves of order 2, 48 kHz, no ballistics, mean squares on)
    over the signal and compares every band's level with the plain recurrence after every block. */
void compareWithRecurrence (const RecurrenceSignal& signal, const VantLib::DisplayTransformer& geometry)
{
    const auto configuration =
        tovi::test::makeConfiguration ({{"AnalzerMode", 2}, {"ReleaseSpeed", 0}, {"RMSOn", true}});
    SpectrumAnalyzerAnalog bank (*configuration, geometry, recurrenceRate);
    const auto& bands = bank.getBands();
    const juce::ScopedLock sl (bank.getLock());

    // The analyser thread runs with flush-to-zero on; the previous mode returns at the end.
    const juce::ScopedNoDenormals noDenormals;

    // Runs after ScopedNoDenormals has saved the old mode, so that mode still returns on leaving.
    // Bank and recurrence run on this thread and share the setting.
    if (! signal.flushToZero)
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);

    // The mean square falls 6 dB ("RMSIntegration") per second.
    const auto rmsCoefficient = (float) std::pow (10.0, -6.0 / 10.0 / recurrenceRate);

    std::vector<RecurrenceBand> recurrences;

    for (const auto& band : bands)
        recurrences.emplace_back (band, 2);

    for (int b = 0; b < recurrenceBlocks; ++b)
    {
        juce::AudioBuffer<float> block (2, recurrenceBlockLength);

        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < recurrenceBlockLength; ++k)
                block.setSample (c, k, signal.value (c, b * recurrenceBlockLength + k));

        // The recurrences read the same buffer afterwards, so the comparison counts on the bank
        // leaving the samples unchanged. A failed ASSERT leaves this function, not the test that
        // called it.
        ASSERT_TRUE (bank.analyzeBlock (block));

        for (size_t band = 0; band < bands.size(); ++band)
        {
            // In the logarithm of frequency: a band that merely touches the displayed range counts
            // as shown. The others are expected to read exactly zero, the value of the two-element
            // vector below.
            const bool shown = bands[band].lnUpperEdge >= geometry.lnMinFrequency &&
                               bands[band].lnLowerEdge <= geometry.lnMaxFrequency;
            ASSERT_TRUE (recurrences[band].hasFilter());

            // A band's filter runs only while the band is shown.
            const auto peaks =
                shown ? recurrences[band].analyse (block, rmsCoefficient) : std::vector<float> (2);

            for (int c = 0; c < 2; ++c)
            {
                const auto where = testing::Message() << signal.name << ", block " << b << ", band " << band
                                                      << ", channel " << c;
                // Peaks must match to the last bit, so reordering the arithmetic on either side
                // can fail this.
                EXPECT_EQ (bank.getMagnitudes().getSample (c, (int) band), peaks[(size_t) c]) << where;

                if (shown)
                {
                    const float want = recurrences[band].meanSquares[(size_t) c];
                    // The tolerance is relative. Where the expected value is zero, as for silence,
                    // it shrinks to zero and the match must be exact.
                    EXPECT_NEAR (bank.getMeanSquares().getSample (c, (int) band), want, 1.0e-5f * want)
                        << where;
                }
            }
        }
    }
}
} // namespace

TEST (SpectrumAnalyzerAnalogRecurrence, bandLevelsEqualThePlainRecurrenceOfEachBand)
{
    const auto noiseLeft = tovi::test::makeNoise (1, recurrenceBlocks * recurrenceBlockLength, 11);
    const auto noiseRight = tovi::test::makeNoise (1, recurrenceBlocks * recurrenceBlockLength, 12, 0.25f);
    const double centre = 13.75 * std::pow (2.0, 17.0 / 3.0); // band 17, about 697 Hz

    const auto sine = [centre] (int, int k)
    { return 0.5f * (float) std::sin (tovi::test::twoPi * centre * k / recurrenceRate); };

    // The sample index runs on across blocks, so the impulses fall once, at sample 3 on the left
    // (1.0) and sample 103 on the right (0.5), and later blocks hold their ringing. The value
    // 1.0e-39 is below the smallest normal float, about 1.18e-38, yet normal as a double, so the
    // result depends on the flush mode.
    const RecurrenceSignal signals[] = {
        // Different channels, so that a swap of channels or bands would show.
        {"sine at a band centre, noise",
         [&] (int c, int k) { return c == 0 ? sine (c, k) : noiseRight.getSample (0, k); }, true},
        {"noise", [&] (int c, int k) { return (c == 0 ? noiseLeft : noiseRight).getSample (0, k); }, true},
        {"silence", [] (int, int) { return 0.0f; }, true},
        {"impulses", [] (int c, int k) { return k == 100 * c + 3 ? 1.0f - 0.5f * (float) c : 0.0f; }, true},
        {"denormal range, flush to zero", [] (int c, int k) { return (k % 3 == c ? 1 : -1) * 1.0e-39f; },
         true},
        {"denormal range", [] (int c, int k) { return (k % 3 == c ? 1 : -1) * 1.0e-39f; }, false},
        {"denormal range after noise",
         [&] (int c, int k)
         { return k < recurrenceBlockLength ? noiseLeft.getSample (0, k) : (float) (c + 1) * 3.0e-39f; },
         false},
    };

    const VantLib::DisplayTransformer fullRange{1000, 250, std::log (20.0f), std::log (22050.0f)};
    const VantLib::DisplayTransformer narrow{500, 100, std::log (200.0f), std::log (2000.0f)};

    // With and without the four-lane registers of AVX.
    for (bool wide : {true, false})
    {
        // A static setting shared by all cascades, made before the bank is built so that
        // construction and filtering both happen under it.
        Dsp::Cascade::setWideRegistersAllowed (wide);

        for (const auto& signal : signals)
        {
            SCOPED_TRACE (wide ? "wide registers" : "narrow registers");
            compareWithRecurrence (signal, fullRange);
            compareWithRecurrence (signal, narrow);
        }
    }

    // The loop ends with wide registers off; later tests in this process would inherit that.
    Dsp::Cascade::setWideRegistersAllowed (true);
}

TEST (SpectrumAnalyzerAnalogRecurrence, aClearedBlockReadsAsSilence)
{
    const auto configuration = tovi::test::makeConfiguration ({{"AnalzerMode", 2}, {"ReleaseSpeed", 0}});
    SpectrumAnalyzerAnalog bank (*configuration, {1000, 250, std::log (20.0f), std::log (22050.0f)},
                                 recurrenceRate);
    const juce::ScopedLock sl (bank.getLock());

    auto noise = tovi::test::makeNoise (2, recurrenceBlockLength, 5);
    ASSERT_TRUE (bank.analyzeBlock (noise));

    // Still ringing after the noise: the cleared block is filtered as zeros, not skipped.
    std::vector<RecurrenceBand> recurrences;

    for (const auto& band : bank.getBands())
        recurrences.emplace_back (band, 2);

    // Brings the delays to where the bank's stand after the noise; the returned peaks are not
    // needed. Bands 0 and 1 are left out because they end at about 15.4 and 19.4 Hz, below the 20
    // Hz start of the display, and so are not filtered.
    for (size_t band = 2; band < recurrences.size(); ++band)
        recurrences[band].analyse (noise, 1.0f);

    juce::AudioBuffer<float> cleared (2, recurrenceBlockLength);
    // A non-zero sample first, so that clear has something to wipe.
    cleared.setSample (0, 7, 0.5f);
    cleared.clear();
    ASSERT_TRUE (bank.analyzeBlock (cleared));

    juce::AudioBuffer<float> zeros (2, recurrenceBlockLength);
    zeros.clear();

    for (size_t band = 2; band < recurrences.size(); ++band)
    {
        const auto peaks = recurrences[band].analyse (zeros, 1.0f);

        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (bank.getMagnitudes().getSample (c, (int) band), peaks[(size_t) c])
                << band << ", " << c;
            // Guards the comparison above: were the expected peaks zero, a bank that skipped the
            // block would pass too.
            EXPECT_GT (peaks[(size_t) c], 0.0f) << band;
        }
    }
}
