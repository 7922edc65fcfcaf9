/*
 * Checks how a smoothed filter design moves from one parameter set to the next while audio runs.
 * The first setParams takes effect at once; a later one starts a glide, and process then moves the
 * current values one step per sample until they stand on the target. Because the first set does
 * not glide, a test has to make a starting set before the one it wants to watch. Results are
 * compared with glide values worked out by hand or with the output of a plain FilterDesign given
 * the same parameters.
 */
#include "FilterTestSupport.h"

#include "dsp_filters/SmoothedDesignInstances.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Dsp;
using dsp_test::pi;

namespace
{
// Opens the glide state to the tests.
template <class Design, int Channels = 8>
struct SmoothedDesignProbe : SmoothedFilterDesign<Design, Channels>
{
    using SmoothedFilterDesign<Design, Channels>::SmoothedFilterDesign;
    using SmoothedFilterDesign<Design, Channels>::currentParams;
    using SmoothedFilterDesign<Design, Channels>::glidingDesign;
    using SmoothedFilterDesign<Design, Channels>::remainingSamples;
};

using SmoothedLowPass = Butterworth::Design::LowPass<50>;
using PeakVant = RBJ::Design::PeakVant;

// The signal comes in by value, so filtering it in place leaves the caller's input as it was and
// the same input can go through a second filter. Just one channel pointer is handed over, so
// numChannels must not exceed 1.
std::vector<double> run (Filter& filter, std::vector<double> signal, int numChannels = 1)
{
    double* channel = signal.data();
    filter.process (static_cast<int> (signal.size()), numChannels, &channel);
    return signal;
}

/** Runs the samples one call at a time, noting the parameter at a position after each. */
template <class Instance>
std::vector<double> valuesAfterEachSample (Instance& instance, int position, int numSamples)
{
    std::vector<double> values;
    // process overwrites the sample, so each call filters the output of the call before. The audio
    // does not matter here, only the parameter does.
    double sample = 0.0;
    double* channel = &sample;

    for (int i = 0; i < numSamples; ++i)
    {
        instance.process (1, 1, &channel);
        // Read after the call, so the first entry is the value one step into the glide, not the
        // value it started from.
        values.push_back (instance.currentParams[position]);
    }

    return values;
}

// The size check has to come first, as it keeps the loop inside expected. Being an ASSERT in a
// helper, it ends only the helper, and the calling test runs on.
void expectValues (const std::vector<double>& actual, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << "sample " << i + 1;
}
} // namespace

// With no earlier set there is nothing to glide from, so no samples may remain and the output must
// equal that of the plain design without any tolerance.
TEST (SmoothedFilterDesign, firstParameterSetTakesEffectAtOnce)
{
    SmoothedDesignProbe<SmoothedLowPass> smoothed (100);
    FilterDesign<SmoothedLowPass, 1> plain;

    const auto params = dsp_test::paramsFor (smoothed, {{idFrequency, 700}, {idOrder, 5}});
    smoothed.setParams (params);
    plain.setParams (params);

    EXPECT_EQ (smoothed.remainingSamples, 0);

    // Compares the slots past the design's own parameters too, so the whole set must have been
    // taken over, not only the part in use.
    for (int i = 0; i < Params::maxParams; ++i)
        EXPECT_EQ (smoothed.currentParams[i], params[i]);

    const auto input = dsp_test::noise (512);
    EXPECT_EQ (run (smoothed, input), run (plain, input));
}

// A geometric glide multiplies by the same factor on each sample. From 1000 to 2000 in 4 samples
// that is 2^(1/4) = 1.189207, which gives 1189.207, 1414.214, 1681.793 and 2000.
TEST (SmoothedFilterDesign, frequencyGlidesGeometricallyAndEndsExactlyOnTheTarget)
{
    SmoothedDesignProbe<SmoothedLowPass> smoothed (4);
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 1000}}));
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 2000}}));

    const auto values = valuesAfterEachSample (smoothed, 2, 4);
    // The last value is left out here and compared exactly below: rounding may show on the way,
    // but the end of a glide must be the target itself.
    expectValues ({values.begin(), values.end() - 1}, {1189.207, 1414.214, 1681.793}, 5e-4);
    EXPECT_EQ (values.back(), 2000.0);
    EXPECT_EQ (smoothed.remainingSamples, 0);
}

// Gain and bandwidth move by equal differences. From -6 to 6 in 4 samples the gain rises by 12 / 4
// = 3 per sample.
TEST (SmoothedFilterDesign, otherValuesGlideLinearly)
{
    SmoothedDesignProbe<Butterworth::Design::LowShelf_new<50>> shelf (4);
    shelf.setParams (dsp_test::paramsFor (shelf, {{idGain, -6}}));
    shelf.setParams (dsp_test::paramsFor (shelf, {{idGain, 6}}));
    expectValues (valuesAfterEachSample (shelf, 3, 4), {-3, 0, 3, 6}, 1e-12);

    // One glide can follow both laws. The frequency grows by (1600 / 100)^(1/4) = 2 per sample
    // while the bandwidth gains (2 - 1) / 4 = 0.25. The loop stops after 3 of the 4 samples, with
    // both still under way.
    SmoothedDesignProbe<RBJ::Design::BandPass1> band (4);
    band.setParams (dsp_test::paramsFor (band, {{idFrequency, 100}, {idBandwidth, 1}}));
    band.setParams (dsp_test::paramsFor (band, {{idFrequency, 1600}, {idBandwidth, 2}}));

    double sample = 0.0;
    double* channel = &sample;
    std::vector<double> frequencies, widths;

    for (int i = 0; i < 3; ++i)
    {
        band.process (1, 1, &channel);
        frequencies.push_back (band.currentParams[1]);
        widths.push_back (band.currentParams[2]);
    }

    expectValues (frequencies, {200, 400, 800}, 1e-9);
    expectValues (widths, {1.25, 1.5, 1.75}, 1e-12);
}

TEST (SmoothedFilterDesign, eachGlidedSampleRunsThroughTheDesignOfThatMoment)
{
    // The reference re-designs a plain section before every sample at the analytic glide values;
    // a plain design keeps its states across designs, as the glide does.
    const int length = 16;
    SmoothedDesignProbe<PeakVant, 1> smoothed (length);
    FilterDesign<PeakVant, 1> reference;

    const auto from = dsp_test::paramsFor (smoothed, {{idFrequency, 500}, {idGain, -9}, {idQ, 0.5}});
    const auto to = dsp_test::paramsFor (smoothed, {{idFrequency, 4000}, {idGain, 12}, {idQ, 3}});
    smoothed.setParams (from);
    reference.setParams (from);
    smoothed.setParams (to);

    // 40 samples outlast the glide of 16, so the last 24 also check the change to the settled
    // design, with the filter states carried over.
    const auto input = dsp_test::noise (40);
    const auto output = run (smoothed, input);

    for (size_t i = 0; i < input.size(); ++i)
    {
        // The share of the glide that is done, counted from 1 because the values move before the
        // sample is filtered, and held at 1 after the end. At i = 7 it is 8 / 16 = 0.5, which
        // gives a frequency of 500 * 8^0.5 = 1414.2, a gain of 1.5 and a Q of 1.75.
        const double j = std::min<double> (static_cast<double> (i) + 1.0, length) / length;
        auto p = from;
        p[1] = 500.0 * std::pow (8.0, j);
        p[2] = -9.0 + 21.0 * j;
        p[3] = 0.5 + 2.5 * j;
        reference.setParams (p);

        auto x = input[i];
        double* channel = &x;
        reference.process (1, 1, &channel);
        EXPECT_NEAR (output[i], x, 1e-12) << i;
    }
}

// A set that arrives during a glide starts from the value reached, not from the old start or
// target. From 1414.214 to 500 in 4 samples the factor is (500 / 1414.214)^(1/4) = 0.7711, so the
// next value is 1090.508.
TEST (SmoothedFilterDesign, aNewSetHalfWayGoesOnFromWhereTheGlideStands)
{
    SmoothedDesignProbe<SmoothedLowPass> smoothed (4);
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 1000}, {idOrder, 2}}));
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 2000}, {idOrder, 2}}));
    expectValues (valuesAfterEachSample (smoothed, 2, 2), {1189.207, 1414.214}, 5e-4);

    // The order of the new set is in force at once, the frequency glides on over a full length.
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 500}, {idOrder, 6}}));
    EXPECT_EQ (smoothed.currentParams[1], 6.0);
    EXPECT_EQ (smoothed.remainingSamples, 4);
    // Order 6 takes three second-order stages. The main design has them before any further sample
    // runs; the gliding design is checked below, after it has processed some.
    EXPECT_EQ (smoothed.getDesign().getCascade().getNumStages(), 3);

    const auto values = valuesAfterEachSample (smoothed, 2, 4);
    EXPECT_EQ (smoothed.glidingDesign.getCascade().getNumStages(), 3);
    expectValues ({values.begin(), values.end() - 1}, {1090.508, 840.896, 648.420}, 5e-4);
    EXPECT_EQ (values.back(), 500.0);
}

// The glide of 10 samples ends inside the single block of 12, but exactly at the end of the fourth
// piece (3 + 3 + 3 + 1). Both ways must give the same output within rounding.
TEST (SmoothedFilterDesign, blockBoundariesDoNotChangeTheCourseOfAGlide)
{
    const auto input = dsp_test::noise (12);

    // Builds a new filter on each call, so both courses start from the same states and sets. The
    // block lengths may add up to 12 at most, the length of the input that start moves through.
    auto glideOver = [&input] (std::initializer_list<int> blocks)
    {
        SmoothedFilterDesign<PeakVant, 1> smoothed (10);
        smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 300}, {idGain, 12}}));
        smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 5000}, {idGain, -12}}));

        auto output = input;
        int start = 0;

        for (int block : blocks)
        {
            double* channel = output.data() + start;
            smoothed.process (block, 1, &channel);
            start += block;
        }

        return output;
    };

    const auto whole = glideOver ({12});
    const auto pieces = glideOver ({3, 3, 3, 1, 2});

    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_NEAR (pieces[i], whole[i], 1e-12) << i;
}

// In the shortest glide the first of the 64 samples already steps onto the target, and the other
// 63 follow in the same block.
TEST (SmoothedFilterDesign, transitionLengthOfOneGlidesOneSample)
{
    SmoothedDesignProbe<SmoothedLowPass> smoothed (1);
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 1000}}));
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 3000}}));

    std::vector<double> block (64, 0.1);
    double* channel = block.data();
    smoothed.process (64, 1, &channel);

    EXPECT_EQ (smoothed.remainingSamples, 0);
    EXPECT_EQ (smoothed.currentParams[2], 3000.0);
    // The gliding design was last designed for that one sample, at the target, so its response has
    // to match the main design's. It is compared at a single frequency.
    EXPECT_NEAR (smoothed.glidingDesign.getCascade().response (0.01).real(),
                 smoothed.getDesign().getCascade().response (0.01).real(), 1e-12);
}

// The first set is taken at once, so it is the third call that starts a glide, of 100 samples over
// no distance. The 300 input samples cross from the gliding to the main design after 100, and
// exact equality needs the states to go over unchanged.
TEST (SmoothedFilterDesign, inSteadyStateTheOutputIsBitIdenticalToThePlainDesign)
{
    const auto input = dsp_test::noise (300);
    const auto target = [] (Filter& f) {
        return dsp_test::paramsFor (f, {{idFrequency, 1500}, {idOrder, 7}});
    };

    // A glide whose current set already stands on the target designs the gliding cascade from
    // exactly the target, and the rest of the block runs the main design.
    SmoothedDesignProbe<SmoothedLowPass, 1> smoothed (100);
    FilterDesign<SmoothedLowPass, 1> plain;
    smoothed.setParams (target (smoothed));
    smoothed.setCurrentParams (target (smoothed));
    smoothed.setParams (target (smoothed));
    plain.setParams (target (plain));

    EXPECT_EQ (run (smoothed, input), run (plain, input));
    EXPECT_EQ (smoothed.remainingSamples, 0);
}

// After 100 of 1000 samples, 900 remain. reset drops them and puts the current values on the
// target. It must clear the filter states as well, or the second run could not equal that of a
// plain filter that has processed nothing yet.
TEST (SmoothedFilterDesign, resetDuringAGlideEndsItOnTheTarget)
{
    SmoothedDesignProbe<PeakVant, 1> smoothed (1000);
    FilterDesign<PeakVant, 1> plain;
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 500}}));
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 5000}, {idGain, 9}}));
    plain.setParams (dsp_test::paramsFor (plain, {{idFrequency, 5000}, {idGain, 9}}));

    const auto input = dsp_test::noise (100);
    run (smoothed, input);
    EXPECT_EQ (smoothed.remainingSamples, 900);

    smoothed.reset();
    EXPECT_EQ (smoothed.remainingSamples, 0);
    EXPECT_EQ (smoothed.currentParams[1], 5000.0);
    EXPECT_EQ (run (smoothed, input), run (plain, input));
}

// setCurrentParams writes only the values a later glide starts from. The twin gets no such call,
// so equal outputs show that the filter in use stays as it was designed.
TEST (SmoothedFilterDesign, currentParamsChangeNothingUntilTheNextSet)
{
    SmoothedDesignProbe<PeakVant, 1> smoothed (4), twin (4);

    for (auto* s : {&smoothed, &twin})
        s->setParams (dsp_test::paramsFor (*s, {{idFrequency, 1000}}));

    smoothed.setCurrentParams (dsp_test::paramsFor (smoothed, {{idFrequency, 250}}));

    const auto input = dsp_test::noise (64);
    EXPECT_EQ (run (smoothed, input), run (twin, input));

    // The next glide starts from the values given.
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 4000}}));
    // From 250 to 4000 in 4 samples the factor is 16^(1/4) = 2, giving 500 and 1000. A glide from
    // the 1000 of the first set would give 1414.2 first.
    expectValues (valuesAfterEachSample (smoothed, 1, 2), {250.0 * 2.0, 250.0 * 4.0}, 1e-9);
}

// isTransitionActive turns true with the first set, even though no samples are left to glide then,
// so it does not tell whether a glide is running. The distances are measured from the current set,
// and -1 means there is no answer.
TEST (SmoothedFilterDesign, glideStateAndDistancesAnswerFromTheCurrentSet)
{
    SmoothedDesignProbe<SmoothedLowPass> lowPass (10);
    EXPECT_FALSE (lowPass.isTransitionActive());
    EXPECT_EQ (lowPass.getFrequencyDistance (lowPass.getDefaultParams()), -1.0);

    lowPass.setParams (dsp_test::paramsFor (lowPass, {{idFrequency, 1000}}));
    EXPECT_TRUE (lowPass.isTransitionActive());
    // Frequency distances are in octaves: log2 (1000 / 250) = 2.
    EXPECT_DOUBLE_EQ (lowPass.getFrequencyDistance (dsp_test::paramsFor (lowPass, {{idFrequency, 250}})),
                      2.0);
    // This design has no bandwidth to measure from, hence -1. The band shelf below has one, and
    // its distance is the plain difference: 1.5 against 1.0 gives 0.5.
    EXPECT_EQ (lowPass.getBandwidthDistance (1.0), -1.0);

    SmoothedDesignProbe<RBJ::Design::BandShelf> octaves (10);
    octaves.setParams (dsp_test::paramsFor (octaves, {{idFrequency, 1000}, {idBandwidth, 1.0}}));
    EXPECT_DOUBLE_EQ (octaves.getBandwidthDistance (1.5), 0.5);
    EXPECT_DOUBLE_EQ (octaves.getFrequencyDistance (dsp_test::paramsFor (octaves, {{idFrequency, 500}})),
                      1.0);

    SmoothedDesignProbe<PeakVant> peak (10);
    peak.setParams (dsp_test::paramsFor (peak, {{idFrequency, 1000}}));
    EXPECT_EQ (peak.getBandwidthDistance (1.5), -1.0);

    // Plain designs never glide.
    FilterDesign<SmoothedLowPass, 1> plain;
    plain.setParams (dsp_test::paramsFor (plain, {{idFrequency, 1000}}));
    EXPECT_FALSE (plain.isTransitionActive());
    EXPECT_EQ (plain.getFrequencyDistance (plain.params), -1.0);
}

// The probe filters 8 channels, so of the 20 given, indices 8 to 19 must come back as they were.
// Without any channel the glide still counts down, here from 10 to 6.
TEST (SmoothedFilterDesign, extraChannelsAreUntouchedAndNoChannelsStillMoveTheGlide)
{
    SmoothedDesignProbe<SmoothedLowPass> smoothed (10);
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 1000}}));
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 2000}}));

    const auto input = dsp_test::noise (16);
    std::vector<std::vector<float>> buffers (20, std::vector<float> (input.begin(), input.end()));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back (b.data());

    smoothed.process (4, 0, pointers.data());
    EXPECT_EQ (smoothed.remainingSamples, 6);
    EXPECT_EQ (buffers[0], std::vector<float> (input.begin(), input.end()));

    smoothed.process (16, 20, pointers.data());
    EXPECT_EQ (smoothed.remainingSamples, 0);

    // One comparison covers both halves: a buffer must equal the input exactly when its index is 8
    // or more.
    for (size_t c = 0; c < buffers.size(); ++c)
        EXPECT_EQ (buffers[c] == std::vector<float> (input.begin(), input.end()), c >= 8) << c;

    // Sample counts of 0 and below only have to return; nothing is compared after them.
    smoothed.process (0, 8, pointers.data());
    smoothed.process (-3, 8, pointers.data());
}

// A count of -1 marks a filter that has had no set, as distinct from 0 for one with nothing left
// to glide. reset keeps the mark, so audio still passes unchanged afterwards.
TEST (SmoothedFilterDesign, beforeTheFirstSetAudioPassesUnchanged)
{
    SmoothedDesignProbe<SmoothedLowPass> smoothed (10);
    const auto input = dsp_test::noise (32);

    EXPECT_EQ (run (smoothed, input), input);
    smoothed.reset();
    EXPECT_EQ (smoothed.remainingSamples, -1);
    EXPECT_FALSE (smoothed.isTransitionActive());
    EXPECT_EQ (run (smoothed, input), input);

    // The first set after that still takes effect at once.
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 800}}));
    EXPECT_EQ (smoothed.remainingSamples, 0);
}

// The length changes between the two sets, so the second would glide over 10 samples if it did not
// follow the new length. With 0 or -5 the target must hold before any audio runs.
TEST (SmoothedFilterDesign, aTransitionLengthBelowOneTakesTheSetAtOnce)
{
    for (int length : {0, -5})
    {
        SmoothedDesignProbe<SmoothedLowPass> smoothed (10);
        smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 800}}));
        smoothed.setTransitionLength (length);
        smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 3000}}));

        EXPECT_EQ (smoothed.remainingSamples, 0);
        EXPECT_EQ (smoothed.currentParams[2], 3000.0);
        run (smoothed, dsp_test::noise (8));
    }
}

// A geometric glide needs the ratio of two positive frequencies: 2000 / 0 is infinite, and 2000 /
// -300 has no real 20th root. The values must still stay finite on the way, as a single non-finite
// sample would live on in the recursive filter's states.
TEST (SmoothedFilterDesign, frequenciesThatAreNotPositiveNeverReachTheStatesAsNonFiniteValues)
{
    struct Case
    {
        const char* what;
        double currentFrequency, targetFrequency;
    };

    const Case cases[] = {
        {"current frequency 0", 0.0, 2000.0},
        {"current frequency negative", -300.0, 2000.0},
        {"target frequency 0", 1000.0, 0.0},
        {"target frequency negative", 1000.0, -10.0},
    };

    for (const auto& c : cases)
    {
        SmoothedDesignProbe<SmoothedLowPass> smoothed (20);
        smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, 1000}}));
        // Puts the start of the glide in place directly, so a zero or negative start can be tried
        // without making it a target first.
        smoothed.setCurrentParams (dsp_test::paramsFor (smoothed, {{idFrequency, c.currentFrequency}}));
        smoothed.setParams (dsp_test::paramsFor (smoothed, {{idFrequency, c.targetFrequency}}));

        double sample = 0.5;
        double* channel = &sample;

        // 30 samples run 10 past the end of the glide of 20, so the design at the target is
        // checked as well.
        for (int i = 0; i < 30; ++i)
        {
            sample = 0.5;
            smoothed.process (1, 1, &channel);
            ASSERT_TRUE (std::isfinite (sample)) << c.what << " sample " << i;
            ASSERT_TRUE (std::isfinite (smoothed.currentParams[2])) << c.what << " sample " << i;
        }

        EXPECT_EQ (smoothed.currentParams[2], c.targetFrequency) << c.what;
        // With the target at 2000 the distance to 100 is log2 (20) = 4.32. A current frequency
        // that is not positive has no distance in octaves and gives -1.
        EXPECT_NEAR (smoothed.getFrequencyDistance (dsp_test::paramsFor (smoothed, {{idFrequency, 100}})),
                     c.targetFrequency > 0 ? std::log2 (c.targetFrequency / 100.0) : -1.0, 1e-12);
    }
}
