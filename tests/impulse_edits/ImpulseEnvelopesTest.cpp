/*
 * Checks how an envelope is walked along an impulse and what each envelope operation does to the
 * samples. `walk` goes through the frames, works out the envelope's value at each and hands it,
 * with one pointer per channel, to an operation for volume, filtering, stereo width or pan. The
 * first test records the bare values with an operation of its own; the later ones use the real
 * operations and compare with formulas or a reference filter. Odd envelopes, non-finite numbers
 * and cancellation are covered as well.
 */
#include "impulse_edits/ImpulseEnvelopes.h"

#include "impulse_edits/ImpulseTestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tovi::test::makeBuffer;
using VantLib::BuildCancellation;
using VantLib::Envelope;
using VantLib::ImpulseEnvelopes;

namespace
{
// x is the position as a fraction of the impulse length and y the height. Neither is limited here,
// since some cases need points outside 0 to 1, out of order or NaN.
struct Point
{
    double x, y;
};

/** An envelope read from a tree, so that its points stay as given (order and range). */
Envelope makeEnvelope (const std::vector<Point>& points)
{
    juce::ValueTree pointTrees ("EnvelopePoints");
    int id = 0;

    for (const auto& p : points)
    {
        juce::ValueTree point ("EnvelopePoint");
        point.setProperty ("X", p.x, nullptr);
        point.setProperty ("Y", p.y, nullptr);
        // IDs count up from 1, so each point has its own, and `IdCount` below ends up as the last
        // one given out.
        point.setProperty ("ID", ++id, nullptr);
        pointTrees.appendChild (point, nullptr);
    }

    juce::ValueTree tree ("Envelope");
    tree.setProperty ("IdCount", id, nullptr);
    tree.appendChild (pointTrees, nullptr);
    return Envelope (tree);
}

float testSignal (int c, int i)
{
    // Phase and level both depend on the channel, so swapped or mixed channels can't pass
    // unnoticed. With the five channels used at most, the level stays below 1.
    return std::sin (0.37f * (float) i + 1.3f * (float) c) * (0.5f + 0.1f * (float) c);
}

/** The value the walk gave each frame; NaN where the walk did not reach. */
std::vector<float> recordValues (const Envelope& envelope, int numSamples)
{
    // The buffer starts as NaN, which no expected envelope value is, so a frame the walk skipped
    // can be told from one that was given 0.
    auto buffer =
        makeBuffer (1, numSamples, [] (int, int) { return std::numeric_limits<float>::quiet_NaN(); });
    // The operation gets an array of channel pointers that already point at the current frame,
    // hence the plain write through `samples[0]`.
    ImpulseEnvelopes::walk (envelope, buffer, [] (float** samples, int, float value) { *samples[0] = value; },
                            {});
    return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples);
}

void expectValues (const std::vector<float>& actual, const std::vector<float>& expected, const char* name)
{
    // An assertion in a helper leaves only the helper. That is enough to keep the loop from
    // indexing past the shorter vector.
    ASSERT_EQ (actual.size(), expected.size()) << name;

    for (size_t i = 0; i < actual.size(); ++i)
    {
        // NaN compares unequal to everything, itself included, so unreached frames need a test of
        // their own.
        if (std::isnan (expected[i]))
            EXPECT_TRUE (std::isnan (actual[i])) << name << ", frame " << i << ": " << actual[i];
        else
            EXPECT_NEAR (actual[i], expected[i], 1.0e-6) << name << ", frame " << i;
    }
}

/** Direct-form biquad with the bilinear second-order Butterworth low-pass or high-pass. */
std::vector<double> butterworth (const std::vector<double>& x, double rate, double cutoff, bool highPass)
{
    // The tangent warps the cutoff so that the digital filter has it at exactly the wanted
    // frequency in spite of the bilinear transform.
    const double k = std::tan (M_PI * cutoff / rate);
    const double norm = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
    const double b0 = (highPass ? 1.0 : k * k) * norm;
    // The outer two feed-forward coefficients are equal and the middle one is twice their size.
    // Its sign puts the double zero at 0 Hz for the high-pass and at half the sample rate for the
    // low-pass.
    const double b1 = (highPass ? -2.0 : 2.0) * b0;
    const double a1 = 2.0 * (k * k - 1.0) * norm;
    const double a2 = (1.0 - std::sqrt (2.0) * k + k * k) * norm;

    std::vector<double> y (x.size());
    // Zero history means the signal is taken to follow silence, so the comparison includes the
    // filter's start-up and not just its steady state.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        y[i] = b0 * x[i] + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
        // The older value has to move first. In the other order both history slots would hold the
        // newest sample.
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = y[i];
    }

    return y;
}

constexpr float notReached = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST (ImpulseEnvelopes, WalkGivesEachFrameItsValue)
{
    struct Case
    {
        const char* name;
        std::vector<Point> points;
        // One value per frame. The end at x = 1 lies one frame past the last, so a line from 0 to
        // 1 stops at 0.9. Where two points share x = 0.5, frame 5 already takes the second point's
        // height.
        std::vector<float> expected;
    };

    // Ten frames: frame i lies at x = i / 10.
    const std::vector<Case> cases{
        {"no point changes nothing", {}, std::vector<float> (10, notReached)},
        {"one point sets every frame", {{0.3, 0.25}}, std::vector<float> (10, 0.25f)},
        {"a line from the first frame to the end",
         {{0.0, 0.0}, {1.0, 1.0}},
         {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}},
        {"before the first and after the last point the end values hold",
         {{0.2, 0.5}, {0.6, 0.9}},
         {0.5f, 0.5f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.9f, 0.9f, 0.9f}},
        {"two points at the same x cover no frame",
         {{0.0, 0.2}, {0.5, 0.2}, {0.5, 0.8}, {1.0, 0.8}},
         {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f}},
        {"a point beyond the end ends the walk",
         {{0.0, 0.1}, {0.3, 0.1}, {1.5, 0.9}},
         {0.1f, 0.1f, 0.1f, notReached, notReached, notReached, notReached, notReached, notReached,
          notReached}},
        {"a point before the frame reached ends the walk",
         {{0.0, 0.4}, {0.6, 0.4}, {0.2, 0.0}, {1.0, 0.0}},
         {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, notReached, notReached, notReached, notReached}},
        {"a first point beyond the end changes nothing",
         {{2.0, 0.1}, {3.0, 0.1}},
         std::vector<float> (10, notReached)},
        {"values outside the square act as its edges",
         {{0.0, -1.0}, {0.5, -1.0}, {0.5, 3.0}, {1.0, 3.0}},
         {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {"a value that is not a number acts as 0", {{0.5, std::nan ("")}}, std::vector<float> (10, 0.0f)},
    };

    for (const auto& c : cases)
        expectValues (recordValues (makeEnvelope (c.points), 10), c.expected, c.name);
}

TEST (ImpulseEnvelopes, VolumeFallsToMinusOneHundredDecibelsAtHalfHeight)
{
    constexpr int n = 1000;
    auto buffer = makeBuffer (2, n, testSignal);
    // The envelope falls from 1 to 0.5 over the whole length, so frame i has the height 1 - 0.5 *
    // i / 1000.
    ImpulseEnvelopes::walk (makeEnvelope ({{0.0, 1.0}, {1.0, 0.5}}), buffer, ImpulseEnvelopes::makeVolume(),
                            {});

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < n; ++i)
        {
            const double v = 1.0 - 0.5 * i / n;
            // The gain is linear in decibels, 200 dB for each unit of height: 0.75 gives 10^-2.5
            // or -50 dB, and 0.5 gives 10^-5 or -100 dB.
            const double expected = (double) testSignal (c, i) * std::pow (10.0, -10.0 * (1.0 - v));
            // The allowed error follows the size of the sample, as the gain shrinks by five powers
            // of ten. The small constant covers samples close to zero.
            ASSERT_NEAR (buffer.getSample (c, i), expected, 1.0e-5 * std::abs (expected) + 1.0e-12) << i;
        }
    }

    // Full height must be a gain of exactly 1, hence no tolerance.
    EXPECT_EQ (buffer.getSample (0, 0), testSignal (0, 0));
    // The last frame is at height 0.5005, not 0.5, so its gain is about 1.012e-5. The 2 %
    // tolerance leaves room for that.
    EXPECT_NEAR (buffer.getSample (1, n - 1) / testSignal (1, n - 1), 1.0e-5, 0.02e-5);
}

TEST (ImpulseEnvelopes, StereoWidthMixesEachPair)
{
    struct Case
    {
        const char* name;
        double y;
        // Takes the left and right input samples and returns the pair expected after the
        // operation. In terms of mid (l + r) / 2 and side (l - r) / 2, the side is scaled by 2y up
        // to the middle, and above it the mid is scaled by 2(1 - y).
        std::function<std::pair<double, double> (double, double)> expected;
    };

    const std::vector<Case> cases{
        {"y 0 makes each pair mono", 0.0,
         [] (double l, double r) { return std::make_pair ((l + r) / 2, (l + r) / 2); }},
        {"y 1 leaves the side signal", 1.0,
         [] (double l, double r) { return std::make_pair ((l - r) / 2, (r - l) / 2); }},
        {"y 0.5 leaves the pair alone", 0.5, [] (double l, double r) { return std::make_pair (l, r); }},
        {"y 0.25 keeps half the side", 0.25,
         [] (double l, double r)
         { return std::make_pair ((l + r) / 2 + (l - r) / 4, (l + r) / 2 - (l - r) / 4); }},
        {"y 0.75 keeps half the mid", 0.75,
         [] (double l, double r)
         { return std::make_pair ((l - r) / 2 + (l + r) / 4, (l + r) / 4 - (l - r) / 2); }},
    };

    for (const auto& c : cases)
    {
        // Five channels make two full pairs and one left over, which has no partner and must come
        // through unchanged.
        auto buffer = makeBuffer (5, 200, testSignal);
        // Two points at the same height make a flat envelope, so every frame is processed with the
        // same y.
        ImpulseEnvelopes::walk (makeEnvelope ({{0.0, c.y}, {1.0, c.y}}), buffer,
                                ImpulseEnvelopes::makeStereoWidth(), {});

        for (int i = 0; i < 200; ++i)
        {
            for (int pair = 0; pair < 2; ++pair)
            {
                const auto [l, r] = c.expected (testSignal (2 * pair, i), testSignal (2 * pair + 1, i));
                ASSERT_NEAR (buffer.getSample (2 * pair, i), l, 1.0e-6) << c.name << " " << i;
                ASSERT_NEAR (buffer.getSample (2 * pair + 1, i), r, 1.0e-6) << c.name << " " << i;
            }

            ASSERT_EQ (buffer.getSample (4, i), testSignal (4, i)) << c.name << ": the odd channel stays";
        }
    }
}

TEST (ImpulseEnvelopes, PanKeepsPowerAndUnityInTheCentre)
{
    struct Case
    {
        // The gains follow sqrt(2) * cos(y * pi / 2) and sqrt(2) * sin(y * pi / 2). Their squares
        // add up to 2 at every y, and both gains are 1 in the centre.
        double y, left, right;
    };

    for (const auto c :
         {Case{0.0, std::sqrt (2.0), 0.0}, Case{1.0, 0.0, std::sqrt (2.0)}, Case{0.5, 1.0, 1.0},
          Case{0.25, std::sqrt (2.0) * std::cos (M_PI / 8), std::sqrt (2.0) * std::sin (M_PI / 8)}})
    {
        // With four channels the second pair is checked too: even channels take the left gain and
        // odd ones the right.
        auto buffer = makeBuffer (4, 100, testSignal);
        ImpulseEnvelopes::walk (makeEnvelope ({{0.0, c.y}, {1.0, c.y}}), buffer, ImpulseEnvelopes::makePan(),
                                {});

        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < 100; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i),
                             (double) testSignal (ch, i) * (ch % 2 == 0 ? c.left : c.right), 1.0e-6)
                    << c.y << ", channel " << ch << ", sample " << i;
    }
}

TEST (ImpulseEnvelopes, WidthAndPanLeaveASingleChannelAlone)
{
    for (const auto& operation : {ImpulseEnvelopes::makeStereoWidth(), ImpulseEnvelopes::makePan()})
    {
        auto buffer = makeBuffer (1, 50, testSignal);
        // Height 0 is the extreme of both operations. A pan wrongly applied to the lone channel
        // would raise it by sqrt(2).
        ImpulseEnvelopes::walk (makeEnvelope ({{0.0, 0.0}, {1.0, 0.0}}), buffer, operation, {});

        for (int i = 0; i < 50; ++i)
            ASSERT_EQ (buffer.getSample (0, i), testSignal (0, i));
    }
}

TEST (ImpulseEnvelopes, FiltersAtTheTopStopJustUnderHalfTheSampleRate)
{
    // At 44100 Hz the low-pass caps 30 kHz at 21950 Hz, the high-pass at 22045.59 Hz. The
    // tolerance allows for float coefficients; a cut-off 50 Hz off differs ten times as much.
    constexpr double rate = 44100.0;
    EXPECT_NEAR (ImpulseEnvelopes::getCutoffFrequency (0.0), 20.0, 1.0e-9);
    EXPECT_NEAR (ImpulseEnvelopes::getCutoffFrequency (1.0), 30000.0, 1.0e-7);
    // The heights map to frequency exponentially, so the middle is the geometric mean of 20 Hz and
    // 30 kHz, about 775 Hz, and not the arithmetic one near 15 kHz.
    EXPECT_NEAR (ImpulseEnvelopes::getCutoffFrequency (0.5), std::sqrt (20.0 * 30000.0), 1.0e-9);

    struct Case
    {
        const char* name;
        ImpulseEnvelopes::Operation operation;
        // `cutoff` is the frequency the filter should really use for height `y`, after the limit
        // below half the sample rate.
        double y, cutoff;
        bool highPass;
    };

    const std::vector<Case> cases{
        {"low-pass at y 1", ImpulseEnvelopes::makeLowPass (rate, 2), 1.0, 21950.0, false},
        {"low-pass at y 0.5", ImpulseEnvelopes::makeLowPass (rate, 2), 0.5, std::sqrt (20.0 * 30000.0),
         false},
        {"high-pass at y 1", ImpulseEnvelopes::makeHighPass (rate, 2), 1.0, rate * 0.4999, true},
        {"high-pass at y 0", ImpulseEnvelopes::makeHighPass (rate, 2), 0.0, 20.0, true},
    };

    for (const auto& c : cases)
    {
        auto buffer = makeBuffer (2, 400, testSignal);
        ImpulseEnvelopes::walk (makeEnvelope ({{0.0, c.y}, {1.0, c.y}}), buffer, c.operation, {});

        for (int ch = 0; ch < 2; ++ch)
        {
            // The reference runs in double precision on the same samples, so the remaining
            // difference comes from the float filter under test.
            std::vector<double> x (400);

            for (int i = 0; i < 400; ++i)
                x[(size_t) i] = testSignal (ch, i);

            const auto expected = butterworth (x, rate, c.cutoff, c.highPass);

            for (int i = 0; i < 400; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), expected[(size_t) i], 1.0e-4)
                    << c.name << ", sample " << i;
        }
    }
}

TEST (ImpulseEnvelopes, FilterCutOffFollowsTheEnvelopeFrameByFrame)
{
    // A 1 kHz sine through a low-pass that is open for the first half and at 20 Hz for the second.
    constexpr double rate = 48000.0;
    constexpr int n = 48000;
    auto buffer =
        makeBuffer (1, n, [] (int, int i) { return (float) std::sin (2.0 * M_PI * 1000.0 * i / rate); });
    // The two points at x = 0.5 make a sudden switch from fully open to 20 Hz at frame 24000.
    ImpulseEnvelopes::walk (makeEnvelope ({{0.0, 1.0}, {0.5, 1.0}, {0.5, 0.0}, {1.0, 0.0}}), buffer,
                            ImpulseEnvelopes::makeLowPass (rate, 1), {});

    // Only the second quarter is measured, well clear of the filter's start and of the switch in
    // the middle. The last quarter is used below for the same reason.
    EXPECT_NEAR (buffer.getMagnitude (0, n / 4, n / 4), 1.0f, 0.01f);

    // 20 Hz takes 1 kHz down by (20 / 1000)^2, once the switch has died away.
    EXPECT_LT (buffer.getMagnitude (0, 3 * n / 4, n / 4), 1.0e-3f);
}

TEST (ImpulseEnvelopes, NothingBecomesNaNOrInfinite)
{
    struct Case
    {
        const char* name;
        ImpulseEnvelopes::Operation operation;
    };

    const std::vector<Case> cases{
        {"volume", ImpulseEnvelopes::makeVolume()},
        {"low-pass", ImpulseEnvelopes::makeLowPass (48000.0, 2)},
        {"high-pass", ImpulseEnvelopes::makeHighPass (48000.0, 2)},
        {"width", ImpulseEnvelopes::makeStereoWidth()},
        {"pan", ImpulseEnvelopes::makePan()},
    };

    // The sets cover heights far outside 0 to 1, points before the start and past the end, and NaN
    // as a height and as a position.
    const std::vector<std::vector<Point>> envelopes{
        {{0.0, 50.0}, {1.0, 50.0}},
        {{0.0, -50.0}, {0.5, 7.0}, {1.0, -3.0}},
        {{-1.0, 0.2}, {0.0, 0.3}, {2.0, 1.0}},
        {{0.0, std::nan ("")}, {std::nan (""), 0.4}, {1.0, 0.3}},
    };

    for (const auto& c : cases)
    {
        for (size_t e = 0; e < envelopes.size(); ++e)
        {
            // Silence is run as well as a signal, since a division by the signal level would turn
            // up there as 0 / 0.
            for (const bool silent : {false, true})
            {
                auto buffer = makeBuffer (
                    2, 300, [silent] (int ch, int i) { return silent ? 0.0f : testSignal (ch, i); });
                ImpulseEnvelopes::walk (makeEnvelope (envelopes[e]), buffer, c.operation, {});

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 300; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)))
                            << c.name << ", envelope " << e << ", sample " << i;
            }
        }
    }
}

TEST (ImpulseEnvelopes, StopsWhenCancelled)
{
    int checks = 0;
    // The first check lets the walk go on and the second stops it, so the walk has to ask again
    // along the way to pass.
    const BuildCancellation cancelled ([&checks] { return ++checks > 1; });
    int frames = 0;

    auto buffer = makeBuffer (1, 100000, testSignal);
    EXPECT_FALSE (ImpulseEnvelopes::walk (
        makeEnvelope ({{0.0, 1.0}, {1.0, 0.0}}), buffer, [&frames] (float**, int, float) { ++frames; },
        cancelled));
    // Some frames must have been handled before the stop, but not all 100000. The exact number
    // isn't fixed, so the spacing of the checks may change.
    EXPECT_GT (frames, 0);
    EXPECT_LT (frames, 100000);
}
