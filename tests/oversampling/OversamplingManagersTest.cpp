/*
 * Sends known signals up to a raised rate and back through the oversampling managers, and compares
 * what returns with theory, with a second manager or with JUCE's own class. PreparedManager
 * creates a manager from a configuration, copies the current settings into it and prepares it;
 * roundTrip then feeds it call by call, processUp before processDown, because processDown works on
 * the raised signal left by the call before it. The latency that prepare returns is the yardstick
 * for the sine fits and impulse peaks. Tests that change a setting edit configuration.current and
 * prepare again, since a manager sees new values through that copy.
 */
#include "convolution/Convolution.h"
#include "oversampling/OverSamplingConfiguration.h"
#include "oversampling/OversamplingManagerGen1.h"
#include "oversampling/OversamplingManagerGen2FIR.h"
#include "oversampling/OversamplingManagerJuce.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using VantLib::OverSamplingConfiguration;
using VantLib::OversamplingManager;

namespace
{
constexpr double managersPi = 3.141592653589793238;
// Serves both as the rate the managers are prepared with and as the rate of the test signals. The
// two must agree, or the fitted delays and filter frequencies would be off.
constexpr double hostRate = 48000.0;

constexpr int gen1 = OverSamplingConfiguration::GenerationV1;
constexpr int juceStages = OverSamplingConfiguration::Juce;
constexpr int gen2 = OverSamplingConfiguration::GenerationV2FIR;

/** What the processor base would copy into a manager, plus the configuration's fixed switches. */
struct Settings
{
    int algorithm = gen2;
    int factor = 2;
    bool filterUp = true;
    bool filterDown = true;
    bool partitioned = false;
    // Generation 1 multiplies this by the factor to get its kernel length: 64 at factor 4 makes
    // 256 taps at the raised rate.
    int filterSize = 64;
    // A fraction of the host's Nyquist frequency: 0.93 at 48 kHz puts the cut-off at 0.93 x 24000
    // = 22320 Hz.
    double cutOff = 0.93;
    bool minimumPhase = false;
    int order = 4;
};

/** A configuration and its manager, prepared as the processor base prepares it. */
template <typename T>
struct PreparedManager
{
    PreparedManager (const Settings& s, int numChannels, int maxBlockSize)
        : configuration (s.algorithm, s.filterUp, s.filterDown, s.partitioned, s.factor, s.cutOff,
                         s.filterSize, s.minimumPhase, s.order, 0)
    {
        // The configuration decides which manager class is created, so it has to be complete
        // before this call; the initialiser list sees to that.
        OversamplingManager<T>::create (manager, configuration);
        prepare (numChannels, maxBlockSize);
    }

    void prepare (int numChannels, int maxBlockSize)
    {
        // Reads the live configuration and not the Settings given to the constructor, so a test
        // can change configuration.current and call prepare again on the same manager.
        const auto& current = configuration.current;
        // The resets come before the copies, so that the fields set below are the ones prepare
        // finds.
        manager->resetSettings();
        manager->reset();
        manager->factor = current.factor;
        manager->bandlimitFilterSize = current.bandlimitFilterSize;
        manager->cutOffNyquist = current.cutOffNyquist;
        manager->useMinimumPhase = current.useMinimumPhase;
        manager->minimumPhaseOrder = current.minimumPhaseOrder;
        manager->numChannels = numChannels;
        manager->sampleRate = hostRate;
        // The fields above must be filled in by now, as prepare designs the filters. Its return
        // value is stored by hand here, and the tests read the latency from that field.
        manager->latency = manager->prepare (numChannels, maxBlockSize, hostRate);
    }

    // Gives access to getters that the base class lacks, such as those for the filter stages.
    // Manager must be the class that belongs to the configured algorithm.
    template <typename Manager>
    Manager& as()
    {
        auto* typed = dynamic_cast<Manager*> (manager.get());
        EXPECT_NE (typed, nullptr);
        return *typed;
    }

    // Declared before the manager, so it is constructed first and destroyed last.
    OverSamplingConfiguration configuration;
    std::unique_ptr<OversamplingManager<T>> manager;
};

using Signal = std::vector<std::vector<double>>;

/** Sends each channel up and back down in calls of callLength samples; atRaisedRate may look at
    or change each raised block. */
template <typename T>
Signal roundTrip (OversamplingManager<T>& manager, const Signal& input, int callLength,
                  const std::function<void (juce::dsp::AudioBlock<T>&)>& atRaisedRate = {})
{
    const int numChannels = (int) input.size();
    const int length = (int) input[0].size();
    // Holds one call's samples. It is reused for each call, so the manager's filter history is all
    // that links one call to the next.
    juce::AudioBuffer<T> buffer (numChannels, callLength);
    Signal output ((size_t) numChannels, std::vector<double> ((size_t) length));

    for (int start = 0; start < length; start += callLength)
    {
        // The last call may be shorter: 6000 samples in calls of 256 make 23 full calls and one of
        // 112. What an earlier call left in the buffer beyond n is neither sent nor read back.
        const int n = std::min (callLength, length - start);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, (T) input[(size_t) ch][(size_t) (start + i)]);

        // The block is a view and not a copy. processDown is not handed the block, so a change
        // made by atRaisedRate reaches it through the memory the view points to.
        auto raised = manager.processUp (buffer, numChannels, n);

        if (atRaisedRate)
            atRaisedRate (raised);

        manager.processDown (buffer, numChannels, n);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                output[(size_t) ch][(size_t) (start + i)] = (double) buffer.getSample (ch, i);
    }

    return output;
}

Signal sines (int length, double frequency)
{
    // Channel 1 runs a quarter period ahead of channel 0, which is why a fit of channel 1 needs a
    // phase of pi / 2. Different content per channel also exposes swapped or mixed channels.
    Signal signal (2, std::vector<double> ((size_t) length));

    for (int n = 0; n < length; ++n)
    {
        const double phase = 2.0 * managersPi * frequency * n / hostRate;
        signal[0][(size_t) n] = 0.5 * std::sin (phase);
        signal[1][(size_t) n] = 0.5 * std::cos (phase);
    }

    return signal;
}

// The channels differ in sign and size, so their ratio of 1.0 / -0.5 = -2 must survive a linear
// round trip at the peak.
Signal impulses (int length, int position)
{
    Signal signal (2, std::vector<double> ((size_t) length));
    signal[0][(size_t) position] = 1.0;
    signal[1][(size_t) position] = -0.5;
    return signal;
}

Signal noise (int numChannels, int length, unsigned seed)
{
    // A fixed seed gives the same samples on each run, so a failure can be repeated. The channels
    // are drawn one after the other from one generator and therefore differ.
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-0.5, 0.5);
    Signal signal ((size_t) numChannels, std::vector<double> ((size_t) length));

    for (auto& channel : signal)
        for (auto& x : channel)
            x = uniform (random);

    return signal;
}

/** How a sine came back: y[n] = gain x 0.5 sin (w (n - delay) + phase) plus a residual. */
struct SineFit
{
    double gain;
    double delay;      ///< in host samples
    double residualDb; ///< the residual's level relative to the fitted sine
};

/** Fits the sine of the given frequency and phase, at the given delay and a quarter period either
    side of it, to output over [first, end) by least squares. */
SineFit fitSine (const std::vector<double>& output, double frequency, double phase, int delay, int first,
                 int end)
{
    // Radians per host sample: 1000 Hz at 48 kHz is 2 pi / 48, about 0.131, so one period spans 48
    // samples.
    const double w = 2.0 * managersPi * frequency / hostRate;
    double ss = 0.0, sc = 0.0, cc = 0.0, ys = 0.0, yc = 0.0;

    for (int n = first; n < end; ++n)
    {
        // The sine at the assumed delay and its quarter-period partner. A sine of this frequency
        // with any gain and shift is a weighted sum of the two, which makes the fit linear in the
        // weights a and b.
        const double s = 0.5 * std::sin (w * (n - delay) + phase);
        const double c = 0.5 * std::cos (w * (n - delay) + phase);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += output[(size_t) n] * s;
        yc += output[(size_t) n] * c;
    }

    // Solves the two normal equations a ss + b sc = ys and a sc + b cc = yc by Cramer's rule. The
    // range must hold enough of a period for s and c to be independent, or the determinant
    // approaches zero.
    const double determinant = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / determinant;
    const double b = (yc * ss - ys * sc) / determinant;
    double signal = 0.0, residual = 0.0;

    for (int n = first; n < end; ++n)
    {
        // A second pass is needed because the weights are known only now. Whatever the fitted sine
        // does not explain, be it noise, images or distortion, goes into the residual.
        const double fitted =
            a * 0.5 * std::sin (w * (n - delay) + phase) + b * 0.5 * std::cos (w * (n - delay) + phase);
        signal += fitted * fitted;
        residual += (output[(size_t) n] - fitted) * (output[(size_t) n] - fitted);
    }

    // a sin x + b cos x equals hypot (a, b) sin (x + atan2 (b, a)), and a phase lead of p means p
    // / w samples less delay, hence the minus sign. The angle covers half a period either way, so
    // at 1000 Hz the delay is resolved within 24 samples of the assumed one; an error of a whole
    // period would not show. The residual is a ratio of powers, so it takes 10 log10: -90 dB is a
    // power ratio of 1e-9.
    return {std::hypot (a, b), delay + std::atan2 (-b, a) / w, 10.0 * std::log10 (residual / signal)};
}

int peakPosition (const std::vector<double>& x)
{
    // Compares magnitudes, so the negative impulse of channel 1 is found as well. On a tie the
    // earliest position wins, and x must not be empty if the result is to be used as an index.
    int peak = 0;

    for (int n = 1; n < (int) x.size(); ++n)
        if (std::abs (x[(size_t) n]) > std::abs (x[(size_t) peak]))
            peak = n;

    return peak;
}
} // namespace

//==============================================================================
// Every manager, through up and down.

namespace
{
struct RoundTripCase
{
    // Becomes part of the test's name through caseName. GoogleTest accepts letters, digits and
    // underscores there and needs each name in a suite to be unique.
    const char* name;
    Settings settings;
};

std::string caseName (const ::testing::TestParamInfo<RoundTripCase>& info)
{
    return info.param.name;
}

Settings linear (int algorithm, int factor, bool partitioned = false)
{
    // Whatever is not passed in keeps its default: both filters on, filterSize 64, cut-off 0.93,
    // linear phase. Tests for other modes start from this and change single fields.
    Settings s;
    s.algorithm = algorithm;
    s.factor = factor;
    s.partitioned = partitioned;
    return s;
}

// The partitioned case uses factor 4 because 4 x 64 = 256 taps is where generation 1 starts to use
// partitioned convolution; at factor 2 the switch would change nothing.
const auto linearPhaseManagers = ::testing::Values (
    RoundTripCase{"gen1Factor2", linear (gen1, 2)}, RoundTripCase{"gen1Factor4", linear (gen1, 4)},
    RoundTripCase{"gen1PartitionedFactor4", linear (gen1, 4, true)},
    RoundTripCase{"gen2Factor2", linear (gen2, 2)}, RoundTripCase{"gen2Factor4", linear (gen2, 4)},
    RoundTripCase{"juceFactor2", linear (juceStages, 2)},
    RoundTripCase{"juceFactor4", linear (juceStages, 4)});

class LinearPhaseRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

template <typename T>
void expectCleanSine (const Settings& settings)
{
    PreparedManager<T> prepared (settings, 2, 256);
    const int latency = prepared.manager->latency;
    // Linear-phase filters cannot work without delay, so zero here means that no filter was
    // designed. Stopping avoids fitting against a meaningless delay.
    ASSERT_GT (latency, 0);

    const int length = 6000;
    const auto output = roundTrip (*prepared.manager, sines (length, 1000.0), 256);

    for (int ch = 0; ch < 2; ++ch)
    {
        // The fit starts at sample 2000, long after the filters have filled, so the switch-on
        // transient does not count as residual. The remaining 4000 samples cover about 83 periods.
        const auto fit = fitSine (output[(size_t) ch], 1000.0, ch * managersPi / 2.0, latency, 2000, length);

        EXPECT_LE (fit.residualDb, -90.0) << "channel " << ch;
        EXPECT_NEAR (fit.delay, latency, 0.01) << "channel " << ch;
        // 0.01 dB is a gain error of about 0.12 percent, so a missing or doubled factor in the
        // zero-stuffing gain would show at once.
        EXPECT_NEAR (20.0 * std::log10 (fit.gain), 0.0, 0.01) << "channel " << ch;
    }
}
} // namespace

TEST_P (LinearPhaseRoundTrip, sineComesBackCleanAfterTheReportedLatency)
{
    expectCleanSine<float> (GetParam().settings);
    expectCleanSine<double> (GetParam().settings);
}

TEST_P (LinearPhaseRoundTrip, impulsePeaksExactlyTheReportedLatencyLater)
{
    auto settings = GetParam().settings;

    // Moving the cut-off changes the kernel of the two generations but must not shift its centre,
    // so the peak has to stay put for both values.
    for (double cutOff : {1.0, 0.93})
    {
        settings.cutOff = cutOff;
        PreparedManager<float> prepared (settings, 2, 64);
        const int latency = prepared.manager->latency;
        const auto output = roundTrip (*prepared.manager, impulses (600, 100), 64);

        // Complements the sine test, which cannot tell delays a whole period apart. With a latency
        // of 64 the impulse sent at 100 has to peak at sample 164 exactly.
        EXPECT_EQ (peakPosition (output[0]), 100 + latency) << cutOff;
        EXPECT_EQ (peakPosition (output[1]), 100 + latency) << cutOff;
        EXPECT_NEAR (output[0][(size_t) (100 + latency)] / output[1][(size_t) (100 + latency)], -2.0, 1e-4);
    }
}

TEST_P (LinearPhaseRoundTrip, callsOfOneSampleGiveWhatOneLongCallGives)
{
    // Both managers are prepared for 512 samples, so the call length is all that differs. At
    // factor 2 a one-sample call raises just two samples, and a manager that waited for a full
    // block would answer late.
    PreparedManager<float> whole (GetParam().settings, 2, 512);
    PreparedManager<float> bySample (GetParam().settings, 2, 512);
    const auto input = noise (2, 512, 7);

    const auto expected = roundTrip (*whole.manager, input, 512);
    const auto output = roundTrip (*bySample.manager, input, 1);

    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 512; ++n)
            ASSERT_NEAR (output[(size_t) ch][(size_t) n], expected[(size_t) ch][(size_t) n], 1e-6)
                << ch << " " << n;
}

namespace
{
template <typename T>
void expectNoAllocationWithinThePreparedSizes (const Settings& settings)
{
    // The manager and buffer are built before the guard below exists, because preparing and
    // creating may allocate.
    PreparedManager<T> prepared (settings, 2, 256);
    juce::AudioBuffer<T> buffer (2, 256);
    buffer.clear();
    buffer.setSample (0, 0, (T) 1);

    tovi::test::RealtimeGuard guard;

    // Goes from the full size down to one sample and back up, so storage that was shrunk for a
    // short call and had to grow again would be caught.
    for (int n : {256, 100, 1, 256})
    {
        prepared.manager->processUp (buffer, 2, n);
        prepared.manager->processDown (buffer, 2, n);
    }

    // Still under the guard: reset has to do without allocation as well.
    prepared.manager->reset();

    // The assertion itself may allocate, for instance for its message, so checking is paused
    // before it runs.
    const tovi::test::RealtimeGuard::ScopedPause pause;
    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
}
} // namespace

TEST_P (LinearPhaseRoundTrip, processingWithinThePreparedSizesAllocatesNothing)
{
    expectNoAllocationWithinThePreparedSizes<float> (GetParam().settings);
    expectNoAllocationWithinThePreparedSizes<double> (GetParam().settings);
}

TEST (MinimumPhaseManagers, processingWithinThePreparedSizesAllocatesNothing)
{
    // Generation 2 is included although it keeps its linear-phase filters in this mode: asking for
    // minimum phase must not cost it an allocation either.
    for (int algorithm : {gen1, juceStages, gen2})
    {
        for (int factor : {2, 4})
        {
            auto settings = linear (algorithm, factor);
            settings.minimumPhase = true;
            SCOPED_TRACE (testing::Message() << "algorithm " << algorithm << " factor " << factor);

            expectNoAllocationWithinThePreparedSizes<float> (settings);
            expectNoAllocationWithinThePreparedSizes<double> (settings);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Managers, LinearPhaseRoundTrip, linearPhaseManagers, caseName);

//==============================================================================
// Both generations: zero-stuffing, picking and their kernels.

namespace
{
class Generations : public ::testing::TestWithParam<int>
{
};

std::string algorithmName (const ::testing::TestParamInfo<int>& info)
{
    // Relies on the suite being instantiated with gen1 and gen2 alone, as any other value would
    // also be named gen2.
    return info.param == gen1 ? "gen1" : "gen2";
}
} // namespace

TEST_P (Generations, withoutFilterSwitchesStuffZerosAndPickTheFirstSampleOfEachGroup)
{
    Settings settings = linear (GetParam(), 4);
    settings.filterUp = false;
    settings.filterDown = false;
    PreparedManager<float> prepared (settings, 2, 16);
    EXPECT_EQ (prepared.manager->latency, 0);

    juce::AudioBuffer<float> buffer (2, 16);

    // Channel 1 starts at 101 where channel 0 starts at 1, so a value found in the wrong channel
    // is recognised. All 16 samples are filled though 10 are sent, for the check at the end.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 16; ++i)
            buffer.setSample (ch, i, (float) (ch * 100 + i + 1));

    auto raised = prepared.manager->processUp (buffer, 2, 10);
    ASSERT_EQ (raised.getNumChannels(), 2u);
    ASSERT_EQ (raised.getNumSamples(), 40u);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int j = 0; j < 40; ++j)
        {
            // Stuffing three zeros after each sample cuts the level of the wanted band to a
            // quarter, and the factor 4 makes up for it. At channel 1, j = 8 the value is 4 x (100
            // + 2 + 1) = 412.
            const float expected = j % 4 == 0 ? 4.0f * (float) (ch * 100 + j / 4 + 1) : 0.0f;
            ASSERT_EQ (raised.getSample (ch, j), expected) << ch << " " << j;
            // Gives the four samples of a group different values, so the way down shows which one
            // it picks: output 3 of channel 0 must be 12, not 13 to 15, nor their mean.
            raised.setSample (ch, j, (float) (1000 * ch + j));
        }
    }

    prepared.manager->processDown (buffer, 2, 10);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), (float) (1000 * ch + 4 * i)) << ch << " " << i;

        // Samples 10 to 15 were not part of the call and must keep their input values.
        for (int i = 10; i < 16; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), (float) (ch * 100 + i + 1)) << "beyond numSamples";
    }
}

TEST_P (Generations, latencyIsHalfTheKernelPerFilteredDirection)
{
    struct Case
    {
        int factor;
        bool up, down;
        int filterSize;
        int expected;
        double cutOff = 0.93;
    };

    // Each filtered direction adds half of filterSize, rounded down: 64 gives 32 for one direction
    // and 64 for both, and 31 gives 15 + 15 = 30. The factor drops out because the kernel grows
    // with it. The last two cases make kernels of 0 and 2 taps, which are too short to design and
    // add nothing.
    for (const auto& c :
         {Case{2, true, true, 64, 64, 1.0}, Case{2, true, true, 64, 64}, Case{4, true, true, 64, 64},
          Case{8, true, true, 64, 64}, Case{2, true, false, 64, 32}, Case{2, false, true, 64, 32},
          Case{2, true, true, 31, 30}, Case{4, true, true, 0, 0}, Case{1, true, true, 2, 0}})
    {
        Settings settings = linear (GetParam(), c.factor);
        settings.filterUp = c.up;
        settings.filterDown = c.down;
        settings.filterSize = c.filterSize;
        settings.cutOff = c.cutOff;
        PreparedManager<float> prepared (settings, 2, 64);

        EXPECT_EQ (prepared.manager->latency, c.expected)
            << "factor " << c.factor << " up " << c.up << " down " << c.down << " size " << c.filterSize
            << " cut-off " << c.cutOff;
    }
}

TEST_P (Generations, kernelsOfFewerThanThreeTapsDesignNothingAndPassTheStuffedSignal)
{
    // The taps are factor times filterSize: 0, 2 and 2, all below three.
    for (const auto& [factor, filterSize] : {std::pair{2, 0}, std::pair{2, 1}, std::pair{1, 2}})
    {
        Settings settings = linear (GetParam(), factor);
        settings.filterSize = filterSize;
        PreparedManager<double> prepared (settings, 2, 32);
        EXPECT_EQ (prepared.manager->latency, 0);

        // At factor 1 there are no zeros to stuff, so the latency is all that is checked for that
        // case.
        if (factor < 2)
            continue;

        const auto input = noise (2, 32, 3);
        std::vector<double> raisedFirst;
        // The input fits into one call of 32 samples, so the callback runs once and collects
        // exactly 64 raised samples.
        const auto output = roundTrip<double> (*prepared.manager, input, 32,
                                               [&] (auto& raised)
                                               {
                                                   for (int j = 0; j < 64; ++j)
                                                       raisedFirst.push_back (raised.getSample (0, j));
                                               });

        for (int j = 0; j < 64; ++j)
            ASSERT_EQ (raisedFirst[(size_t) j], j % 2 == 0 ? 2.0 * input[0][(size_t) (j / 2)] : 0.0) << j;

        for (int n = 0; n < 32; ++n)
            ASSERT_EQ (output[1][(size_t) n], 2.0 * input[1][(size_t) n]) << "picked back unfiltered";
    }
}

TEST_P (Generations, channelsTheCallerLeavesOutKeepTheOthersInStep)
{
    PreparedManager<float> prepared (linear (GetParam(), 2), 2, 64);
    PreparedManager<float> reference (linear (GetParam(), 2), 2, 64);
    const auto input = noise (2, 192, 9);

    // The middle call passes only channel 0; channel 0 must come out as with both channels.
    juce::AudioBuffer<float> buffer (2, 64), referenceBuffer (2, 64);

    for (int call = 0; call < 3; ++call)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
            {
                // The reference is copied before either manager runs, as processing overwrites the
                // buffers.
                buffer.setSample (ch, i, (float) input[(size_t) ch][(size_t) (64 * call + i)]);
                referenceBuffer.setSample (ch, i, buffer.getSample (ch, i));
            }

        // Calls 0 and 2 pass both channels and call 1 passes one. If a position shared by the
        // channels advanced per channel, or not at all for a partial call, channel 0 would differ
        // from the reference from here on.
        const int channels = call == 1 ? 1 : 2;
        prepared.manager->processUp (buffer, channels, 64);
        prepared.manager->processDown (buffer, channels, 64);
        reference.manager->processUp (referenceBuffer, 2, 64);
        reference.manager->processDown (referenceBuffer, 2, 64);

        // Channel 1 is not compared, since it missed a block and its history rightly differs from
        // the reference.
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR (buffer.getSample (0, i), referenceBuffer.getSample (0, i), 1e-6f)
                << call << " " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Algorithms, Generations, ::testing::Values (gen1, gen2), algorithmName);

//==============================================================================
// Generation 2.

TEST (OversamplingManagerGen2FIR, buildsFiltersOfTheFactorsBlockSize)
{
    PreparedManager<float> prepared (linear (gen2, 4), 2, 128);
    auto& manager = prepared.as<VantLib::OversamplingManagerGen2FIR<float>>();

    ASSERT_NE (manager.getUpFilter(), nullptr);
    ASSERT_NE (manager.getDownFilter(), nullptr);
    // 256 is 4 x 64, the factor times filterSize. It does not follow the raised host block, which
    // would be 4 x 128 = 512.
    EXPECT_EQ (manager.getUpFilter()->getPartitionBlockSize(), 256);
    EXPECT_EQ (manager.getUpFilter()->getNumPartitions(), 2);
    EXPECT_EQ (manager.getUpFilter()->getNumChannels(), 2);
}

TEST (OversamplingManagerGen2FIR, minimumPhaseRunsTheLinearPhaseFiltersAndReportsTheirLatency)
{
    // Generation 2 takes the minimum-phase switch without failing, so the result must match linear
    // phase: unity gain after 32 + 32 = 64 samples.
    Settings settings = linear (gen2, 2);
    settings.minimumPhase = true;
    PreparedManager<float> prepared (settings, 2, 256);

    EXPECT_EQ (prepared.manager->latency, 64);

    const auto output = roundTrip (*prepared.manager, sines (3000, 1000.0), 256);
    const auto fit = fitSine (output[0], 1000.0, 0.0, 64, 1000, 3000);

    EXPECT_NEAR (fit.gain, 1.0, 0.001) << "never silence";
    EXPECT_NEAR (fit.delay, 64.0, 0.01);
    EXPECT_LE (fit.residualDb, -90.0);
}

//==============================================================================
// Generation 1.

TEST (OversamplingManagerGen1, minimumPhaseIsAButterworthLowPassWithoutLatency)
{
    Settings settings = linear (gen1, 2);
    // With the way down unfiltered, the latency checked below comes from the upward low-pass
    // alone.
    settings.filterDown = false;
    settings.minimumPhase = true;
    PreparedManager<double> prepared (settings, 2, 1024);
    EXPECT_EQ (prepared.manager->latency, 0);

    // An impulse raised by 2: twice the filter's impulse response at 96 kHz.
    std::vector<double> response;
    // The impulse sits at sample 0 and everything runs in one call, so the 1024 host samples yield
    // 2048 samples of response. The stuffing turns the 1.0 into 2.0, which the division by 2 takes
    // out again.
    roundTrip<double> (*prepared.manager, impulses (1024, 0), 1024,
                       [&] (auto& raised)
                       {
                           for (size_t j = 0; j < raised.getNumSamples(); ++j)
                               response.push_back (raised.getSample (0, (int) j) / 2.0);
                       });

    EXPECT_GT (response[0], 0.0) << "the response starts at once";

    auto gainDb = [&] (double frequency)
    {
        // Evaluates the response's Fourier sum at one frequency. The samples are 1 / 96000 s
        // apart, so frequencies above the host's 24 kHz, where the images lie, can be measured up
        // to 48 kHz.
        std::complex<double> sum;

        for (size_t n = 0; n < response.size(); ++n)
            sum +=
                response[n] * std::polar (1.0, -2.0 * managersPi * frequency * (double) n / (2.0 * hostRate));

        return 20.0 * std::log10 (std::abs (sum));
    };

    const double cutOff = 0.93 * hostRate / 2.0;
    // A Butterworth filter of any order is at half power at its cut-off, and 10 log10 (0.5) is
    // -3.0103 dB.
    EXPECT_NEAR (gainDb (cutOff), -3.0103, 0.1);

    // The bilinear-transformed fourth-order Butterworth magnitude, pre-warped at the cut-off.
    for (double frequency : {1000.0, 10000.0, 20000.0, 26000.0, 35000.0})
    {
        // The exponent 8 below is twice the order of 4. At 20000 Hz the ratio of tangents is about
        // 0.857, its eighth power about 0.29, and the expected gain -10 log10 (1.29), about -1.1
        // dB.
        const double ratio = std::tan (managersPi * frequency / (2.0 * hostRate)) /
                             std::tan (managersPi * cutOff / (2.0 * hostRate));
        const double expected = -10.0 * std::log10 (1.0 + std::pow (ratio, 8.0));
        EXPECT_NEAR (gainDb (frequency), expected, 0.05) << frequency;
    }
}

TEST (OversamplingManagerGen1, directionsWithoutADesignPassTheStuffedSignal)
{
    struct Case
    {
        const char* name;
        bool minimumPhase;
        int order;
        int numChannels;
    };

    // Each case has one value for which no filter is built. The third needs the partitioned kind
    // to be chosen, which the partitioned switch and 4 x 64 = 256 taps ensure.
    for (const auto& c : {Case{"order 51", true, 51, 2}, Case{"17 channels for the IIR", true, 4, 17},
                          Case{"65 channels for the partitioned kind", false, 4, 65}})
    {
        Settings settings = linear (gen1, 4, true);
        settings.minimumPhase = c.minimumPhase;
        settings.order = c.order;
        PreparedManager<float> prepared (settings, c.numChannels, 16);
        auto& manager = prepared.as<VantLib::OversamplingManagerGen1<float>>();

        // The getters tell a missing design from one that merely lets the signal through. Both
        // directions and both filter kinds must be empty.
        EXPECT_EQ (prepared.manager->latency, 0) << c.name;
        EXPECT_EQ (manager.getUpIirDesign(), nullptr) << c.name;
        EXPECT_EQ (manager.getDownIirDesign(), nullptr) << c.name;
        EXPECT_EQ (manager.getUpFirStage(), nullptr) << c.name;
        EXPECT_EQ (manager.getDownFirStage(), nullptr) << c.name;

        const auto input = noise (c.numChannels, 16, 11);
        const auto output = roundTrip (*prepared.manager, input, 16);

        // Without filters the way down picks the stuffed samples, so each input returns four times
        // as large rather than silent.
        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int n = 0; n < 16; ++n)
                ASSERT_FLOAT_EQ ((float) output[(size_t) ch][(size_t) n],
                                 4.0f * (float) input[(size_t) ch][(size_t) n])
                    << c.name;
    }
}

TEST (OversamplingManagerGen1, partitionedConvolutionTakesOverFrom256Taps)
{
    using Kind = VantLib::Convolution<float>;

    struct Case
    {
        int factor, filterSize;
        bool partitioned;
        int expectedKind;
    };

    // Brackets the threshold: 3 x 85 = 255 taps stay in the time domain, while 256 taps are
    // partitioned, whether made of 4 x 64 or 2 x 128. The last case has 256 taps too, but the
    // switch is off.
    for (const auto& c :
         {Case{3, 85, true, Kind::timeDomainType}, Case{4, 64, true, Kind::partitionedType},
          Case{2, 128, true, Kind::partitionedType}, Case{4, 64, false, Kind::timeDomainType}})
    {
        Settings settings = linear (gen1, c.factor, c.partitioned);
        settings.filterSize = c.filterSize;
        PreparedManager<float> prepared (settings, 2, 64);
        auto& manager = prepared.as<VantLib::OversamplingManagerGen1<float>>();

        ASSERT_NE (manager.getUpFirStage(), nullptr);
        EXPECT_EQ (manager.getUpFirStage()->convolution->getType(), c.expectedKind)
            << c.factor * c.filterSize << " taps, partitioned " << c.partitioned;
        EXPECT_EQ (manager.getDownFirStage()->convolution->getType(), c.expectedKind);
        EXPECT_EQ (manager.getUpFirStage()->convolution->getImpulse()->getNumSamples(),
                   c.factor * c.filterSize);
    }
}

TEST (OversamplingManagerGen1, aStageOfTheWantedKindIsOnlyPreparedAgain)
{
    PreparedManager<float> prepared (linear (gen1, 4, true), 2, 64);
    auto& manager = prepared.as<VantLib::OversamplingManagerGen1<float>>();
    // Kept to compare identity and not to be followed, as a later prepare may replace the object.
    const auto* convolution = manager.getUpFirStage()->convolution.get();

    // 4 x 128 = 512 taps still call for the partitioned kind, so the same object must take the
    // longer kernel.
    prepared.configuration.current.bandlimitFilterSize = 128;
    prepared.prepare (2, 64);
    EXPECT_EQ (manager.getUpFirStage()->convolution.get(), convolution);
    EXPECT_EQ (manager.getUpFirStage()->convolution->getImpulse()->getNumSamples(), 512);

    // 4 x 32 = 128 taps fall below 256, so the kind changes and the old object can no longer
    // serve. The latency follows the new size: 16 + 16 = 32.
    prepared.configuration.current.bandlimitFilterSize = 32;
    prepared.prepare (2, 64);
    EXPECT_EQ (manager.getUpFirStage()->convolution->getType(), VantLib::Convolution<float>::timeDomainType);
    EXPECT_EQ (prepared.manager->latency, 32);
}

TEST (OversamplingManagerGen1, eachModeKeepsItsFiltersWhileTheOtherIsInUse)
{
    PreparedManager<float> prepared (linear (gen1, 2), 2, 64);
    auto& manager = prepared.as<VantLib::OversamplingManagerGen1<float>>();
    const auto* stage = manager.getUpFirStage();
    ASSERT_NE (stage, nullptr);
    // The minimum-phase filters are designed when that mode is first prepared and not in advance.
    EXPECT_EQ (manager.getUpIirDesign(), nullptr);

    prepared.configuration.current.useMinimumPhase = true;
    prepared.prepare (2, 64);
    EXPECT_EQ (prepared.manager->latency, 0);
    EXPECT_NE (manager.getUpIirDesign(), nullptr);
    // The linear-phase stage stays in place while unused, so switching back below finds the same
    // object and the latency of 64 again.
    EXPECT_EQ (manager.getUpFirStage(), stage);

    prepared.configuration.current.useMinimumPhase = false;
    prepared.prepare (2, 64);
    EXPECT_EQ (prepared.manager->latency, 64);
    EXPECT_EQ (manager.getUpFirStage(), stage);
}

//==============================================================================
// The JUCE stages.

TEST (OversamplingManagerJuce, factorFourRunsTwoEquirippleStagesWithJucesLatency)
{
    for (bool minimumPhase : {false, true})
    {
        Settings settings = linear (juceStages, 4);
        settings.minimumPhase = minimumPhase;
        PreparedManager<float> prepared (settings, 2, 128);
        const auto* oversampler = prepared.as<VantLib::OversamplingManagerJuce<float>>().getOversampler();

        ASSERT_NE (oversampler, nullptr);
        EXPECT_EQ (oversampler->getOversamplingFactor(), 4u);

        using Oversampling = juce::dsp::Oversampling<float>;
        // JUCE takes the number of doubling stages and not the factor, so the second 2 means 2 to
        // the power of 2 = 4. The final two flags ask for maximum quality and a whole-sample
        // latency.
        Oversampling expected (2, 2,
                               minimumPhase ? Oversampling::filterHalfBandPolyphaseIIR
                                            : Oversampling::filterHalfBandFIREquiripple,
                               true, true);
        expected.initProcessing (128);
        EXPECT_EQ (prepared.manager->latency, juce::roundToInt (expected.getLatencyInSamples()))
            << minimumPhase;

        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        // The raised length follows the call and not the prepared size: 100 x 4 = 400, although
        // 128 x 4 = 512 was prepared for.
        EXPECT_EQ (prepared.manager->processUp (buffer, 2, 100).getNumSamples(), 400u);
    }
}

TEST (OversamplingManagerJuce, resetClearsTheHistoryOfJucesStages)
{
    PreparedManager<float> prepared (linear (juceStages, 2), 2, 64);
    const auto loud = noise (2, 64, 13);

    auto tailAfterNoise = [&] (bool resetFirst)
    {
        // Fills the stages with noise, so that the silence sent next returns whatever history is
        // left.
        roundTrip (*prepared.manager, loud, 64);

        if (resetFirst)
            prepared.manager->reset();

        double peak = 0.0;

        for (const auto& channel : roundTrip (*prepared.manager, Signal (2, std::vector<double> (64)), 64))
            for (double x : channel)
                peak = std::max (peak, std::abs (x));

        return peak;
    };

    // Shows first that a tail exists without a reset; otherwise the zero in the next check would
    // prove nothing. That zero is exact, since a cleared linear filter fed with zeros has nothing
    // to add up.
    EXPECT_GT (tailAfterNoise (false), 1e-3);
    EXPECT_EQ (tailAfterNoise (true), 0.0);
}

TEST (OversamplingManagerJuce, callsBeyondThePreparedSizesAreCutToThem)
{
    // Prepared for one channel of 32 samples but called with two of 100, so the raised block is
    // cut to one channel of 32 x 2 = 64 samples. processDown gets the same oversized arguments and
    // must cope with them too.
    PreparedManager<float> prepared (linear (juceStages, 2), 1, 32);
    juce::AudioBuffer<float> buffer (2, 100);
    buffer.clear();

    const auto raised = prepared.manager->processUp (buffer, 2, 100);
    EXPECT_EQ (raised.getNumChannels(), 1u);
    EXPECT_EQ (raised.getNumSamples(), 64u);
    prepared.manager->processDown (buffer, 2, 100);
}

TEST (OversamplingManagerJuce, atFactorOneOrUnpreparedPassesTheBufferThrough)
{
    // Created by hand because PreparedManager would prepare the manager in its constructor.
    OverSamplingConfiguration configuration (juceStages, false, false, false, 1, 0.93, 64, false, 4, 0);
    std::unique_ptr<OversamplingManager<float>> manager;
    OversamplingManager<float>::create (manager, configuration);
    // Asks for real oversampling, so the missing preparation is what makes the signal pass
    // through, and not a factor of 1.
    manager->factor = 2;

    juce::AudioBuffer<float> buffer (1, 8);
    buffer.setSample (0, 3, 0.5f);
    const auto block = manager->processUp (buffer, 1, 8);
    // Equal pointers mean that the block is the caller's own memory, so work done on it would land
    // in the buffer directly.
    EXPECT_EQ (block.getChannelPointer (0), buffer.getReadPointer (0)) << "not prepared yet";
    manager->processDown (buffer, 1, 8);
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
}

//==============================================================================
// The configuration keeps JUCE's factor a power of two.

TEST (OverSamplingConfiguration, juceFactorsBecomeTheLargestPowerOfTwoWithinThem)
{
    struct Case
    {
        int factor, factorOffline, expectedFactor, expectedOffline;
    };

    // Rounds down to a power of two and stops at 16: 3 becomes 2, 12 becomes 8, 5 becomes 4, and
    // 32 and 17 both become 16. 1, 0 and negative values have no larger power of two within them
    // and stay as they are.
    for (const auto& c :
         {Case{3, 0, 2, 0}, Case{12, 5, 8, 4}, Case{32, 17, 16, 16}, Case{16, 1, 16, 1}, Case{0, -3, 0, -3}})
    {
        // Starts as generation 1, so the raw factors can stand until setAlgorithm switches to JUCE
        // and rounds them.
        OverSamplingConfiguration configuration (gen1, false, false, false, 2, 0.93, 64, false, 4, 0);
        configuration.current.factor = c.factor;
        configuration.current.factorOffline = c.factorOffline;
        configuration.setAlgorithm (juceStages);

        EXPECT_EQ (configuration.current.factor, c.expectedFactor) << c.factor;
        EXPECT_EQ (configuration.current.factorOffline, c.expectedOffline) << c.factorOffline;

        // The second way in: a stored state can carry factors that were never rounded, so reading
        // it has to round them as well.
        juce::ValueTree state ("State");
        state.setProperty ("Algorithm", juceStages, nullptr);
        state.setProperty ("OverSamplingFactor", c.factor, nullptr);
        state.setProperty ("OverSamplingFactorOffline", c.factorOffline, nullptr);
        configuration.readFromTree (state);

        EXPECT_EQ (configuration.current.factor, c.expectedFactor) << "read " << c.factor;
        EXPECT_EQ (configuration.current.factorOffline, c.expectedOffline) << "read " << c.factorOffline;
    }

    // The constructor is the third way in. It rounds the current factor from 3 to 2 but leaves the
    // default at the 3 it was given.
    OverSamplingConfiguration constructed (juceStages, false, false, false, 3, 0.93, 64, false, 4, 0);
    EXPECT_EQ (constructed.current.factor, 2);
    EXPECT_EQ (constructed.defaults.factor, 3) << "the defaults stay as given";
}
