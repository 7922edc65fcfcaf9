// The spectrum display's drawing: background, bars in the channels' colours from the real
// analyser, peak labels (geometry, order, hit test), the peak focus, the statistics line, the load
// warning, and what bad input leaves out.

#include "gui/SpectrumDisplayTestSupport.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tovi::test;
using namespace tovi::test::spectrum;
using VantLib::SpectrumPainter;

namespace
{
constexpr int painterWidth = 1000;
constexpr int painterHeight = 250;

/** A 440 Hz sine with faint noise on the left, a 3 kHz sine with faint noise on the right, and
    an 8 kHz sine in both, louder on the left. */
juce::AudioBuffer<float> sinesWithNoise (int numSamples, juce::int64 start)
{
    const auto left = makeSine (1, numSamples, 440.0, sampleRate, 0.5f, start);
    const auto right = makeSine (1, numSamples, 3000.0, sampleRate, 0.5f, start);
    const auto shared = makeSine (1, numSamples, 8000.0, sampleRate, 0.3f, start);
    const auto noise = makeNoise (2, numSamples, (int) start + 1, 0.002f);
    juce::AudioBuffer<float> block (2, numSamples);
    block.copyFrom (0, 0, left, 0, 0, numSamples);
    block.copyFrom (1, 0, right, 0, 0, numSamples);
    block.addFrom (0, 0, shared, 0, 0, numSamples);
    block.addFrom (1, 0, shared, 0, 0, numSamples, 0.5f);
    block.addFrom (0, 0, noise, 0, 0, numSamples);
    block.addFrom (1, 0, noise, 1, 0, numSamples);
    return block;
}

/** Whether pixel (x, y) touches a rectangle of the channel sets other than except. */
bool touchesBars (const Output& result, int x, int y, int except = -1)
{
    const juce::Rectangle<float> pixel ((float) x, (float) y, 1.0f, 1.0f);

    for (int channelSet = 0; channelSet < result.segments.size(); ++channelSet)
        if (channelSet != except)
            for (const auto& bar : result.segments.getReference (channelSet))
                if (bar.intersects (pixel))
                    return true;

    return false;
}

/** Whether pixel (x, y) lies wholly inside a rectangle of channelSet and touches no other set's
    (the analyser lets neighbouring bars overlap by a pixel, so that no gap shows between them). */
bool onlyInside (const Output& result, int channelSet, int x, int y)
{
    const juce::Rectangle<float> pixel ((float) x, (float) y, 1.0f, 1.0f);

    for (const auto& bar : result.segments.getReference (channelSet))
        if (bar.contains (pixel))
            return ! touchesBars (result, x, y, channelSet);

    return false;
}

/** The painter and a second receiver that gets a copy of every result, over a real FFT
    analysis of two channels. */
struct AnalysedSines
{
    AnalysedSines()
    {
        auto& thread = harness.analyzer.thread;
        thread.adaptiveBlockSize = false;
        harness.analyzer.setGeometry (painterWidth, painterHeight);

        // Warmed up first, one block and one result at a time; then the painter and the copies
        // take part in the next result together.
        thread.addReceiver (results);

        for (int block = 0; block < 8; ++block)
        {
            write (block);
            EXPECT_TRUE (pumpMessagesUntil ([&] { return results.calls == block + 1; }, 20000));
        }

        thread.addReceiver (harness.source);
        thread.addReceiver (copies);
        write (8);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return results.calls == 9; }, 20000));
        EXPECT_EQ (copies.outputQueue.getNumReady(), 1);

        Output* copy = nullptr;
        EXPECT_TRUE (copies.outputQueue.pop (copy));
        result.reset (copy);
        EXPECT_TRUE (harness.painter.fetchNewestOutput (""));
    }

    ~AnalysedSines()
    {
        harness.analyzer.thread.removeReceiver (copies);
        harness.analyzer.thread.removeReceiver (harness.source);
        harness.analyzer.thread.removeReceiver (results);
    }

    void write (int block)
    {
        const auto samples = sinesWithNoise (blockLength, (juce::int64) block * blockLength);
        harness.analyzer.thread.writeInput (VantLib::AudioSampleFIFO<float>::SourceBlock (samples));
    }

    /** 40 ms at 48 kHz, the analysis block. */
    static constexpr int blockLength = 1920;

    PainterHarness harness{
        {{"NumberOfPeakFrequenciesToDetect", 0}, {"DisplayMinDb", -60.0}, {"DisplayMaxDb", 0.0}}};
    CountingReceiver results;
    FilledReceiver copies;
    std::unique_ptr<Output> result;
};
} // namespace

TEST (SpectrumPainter, theRealAnalysersBarsTakeTheirChannelsColoursOverTheBackground)
{
    struct Case
    {
        const char* what;
        juce::Colour top, bottom, left, right;
        double brightness;
    };

    const Case cases[] = {
        {"light colours over a dark background", juce::Colour (0xff1e2a3a), juce::Colour (0xff506478),
         juce::Colour (0xffe08040), juce::Colour (0xff40c0e0), 1.5},
        {"Brightness 3.0 over a light background: the raised colours themselves", juce::Colour (0xffa0a0a0),
         juce::Colour (0xff808080), juce::Colour (0xffc8a0a0), juce::Colour (0xffa0c8a0), 3.0},
        {"colours darker than the middle are not raised", juce::Colour (0xffa0a0a0),
         juce::Colour (0xff808080), juce::Colour (0xff402010), juce::Colour (0xff102040), 1.5},
    };

    AnalysedSines analysed;
    auto& painter = analysed.harness.painter;
    auto& configuration = *analysed.harness.analyzer.configuration;
    const auto& result = *analysed.result;
    ASSERT_EQ (result.channelCount, 2);
    ASSERT_EQ (result.segments.size(), 4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        configuration.copyFrom ({(int) c.left.getARGB(), (int) c.right.getARGB()});

        configuration.setProperty ("Brightness", c.brightness);

        painter.setBackgroundColours (c.top, c.bottom);
        painter.settingsChanged = true;
        const auto image = analysed.harness.paint (painterWidth, painterHeight);
        keepPicture (image, c.what);
        const auto middle = lerp (c.top, c.bottom, 0.5);
        const auto leftFill = fillColour (c.left, middle, c.brightness);
        const auto rightFill = fillColour (c.right, middle, c.brightness);
        const juce::Colour expected[] = {{}, leftFill, rightFill, sharedColour (leftFill, rightFill)};

        for (int channelSet = 1; channelSet < 4; ++channelSet)
        {
            int inside = 0, wrong = 0;

            for (int y = 0; y < painterHeight; ++y)
            {
                for (int x = 0; x < painterWidth; ++x)
                {
                    if (onlyInside (result, channelSet, x, y))
                    {
                        ++inside;
                        wrong += isColour (expected[channelSet], 3) (image.getPixelAt (x, y)) ? 0 : 1;
                    }
                }
            }

            EXPECT_GT (inside, 100) << "channel set " << channelSet;
            EXPECT_EQ (wrong, 0) << "channel set " << channelSet;
        }

        for (const int y : {0, painterHeight - 1})
        {
            int background = 0, wrong = 0;

            for (int x = 0; x < painterWidth; ++x)
            {
                if (! touchesBars (result, x, y))
                {
                    ++background;
                    wrong += isColour (backgroundAt (c.top, c.bottom, y, painterHeight),
                                       3) (image.getPixelAt (x, y))
                                 ? 0
                                 : 1;
                }
            }

            EXPECT_GT (background, 100) << "row " << y;
            EXPECT_EQ (wrong, 0) << "row " << y;
        }
    }
}

//==============================================================================
TEST (SpectrumPainter, aPeakLabelSitsWithItsPointOnThePeakInsideTheDisplay)
{
    struct Case
    {
        const char* what;
        int width;
        double hz, lnMinHz, lnMaxHz;
        float level;
        juce::Rectangle<int> expected;
    };

    const double ln20 = std::log (20.0), ln22050 = std::log (22050.0);

    // 1000 pixels for ln 20 Hz .. ln 22050 Hz: 440 Hz in column 441, 1 kHz in 558, 22050 Hz in 1000;
    // 250 pixels for -72 .. -12 dB: -42 dB in row 125, -13 dB in row 5, -18.6 dB in row 28,
    // -18.3 dB in row 27.
    const Case cases[] = {
        {"440 Hz in the middle of the range", 1000, 440.0, ln20, ln22050, -42.0f, {422, 98, 39, 27}},
        {"1 kHz", 1000, 1000.0, ln20, ln22050, -42.0f, {539, 98, 39, 27}},
        {"a peak with room for its label above", 1000, 440.0, ln20, ln22050, -18.6f, {422, 1, 39, 27}},
        {"a peak too near the top", 1000, 440.0, ln20, ln22050, -18.3f, {422, 0, 39, 27}},
        {"a peak at the top", 1000, 440.0, ln20, ln22050, -13.0f, {422, 0, 39, 27}},
        {"the highest frequency", 1000, 22050.0, ln20, ln22050, -42.0f, {981, 98, 39, 27}},
        {"above the highest frequency", 1000, 30000.0, ln20, ln22050, -42.0f, {981, 98, 39, 27}},
        {"beyond a narrower display", 800, 30000.0, ln20, ln22050, -42.0f, {781, 98, 39, 27}},
        {"below the lowest frequency", 1000, 10.0, ln20, ln22050, -42.0f, {-19, 98, 39, 27}},
        {"no frequency span", 1000, 440.0, ln20, ln20, -42.0f, {-19, 98, 39, 27}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Peak peak;
        peak.position = (float) std::log (c.hz);
        peak.level = c.level;
        const VantLib::DisplayTransformer geometry (1000, 250, (float) c.lnMinHz, (float) c.lnMaxHz);
        EXPECT_EQ (SpectrumPainter::peakLabelBounds (c.width, 250, peak, geometry, -72.0f, -12.0f),
                   c.expected);
    }
}

TEST (SpectrumPainter, aClickHitsALabelFromItsTopLeftCornerUpToButNotIncludingItsRightAndBottomEdges)
{
    PainterHarness harness;
    harness.analyzer.setGeometry (1000, 250);
    auto result = makeResult (1000, 250, 2);
    addPeak (*result, 0, 440.0, -42.0f);     // label (422, 98, 39, 27)
    addPeak (*result, 1, 1000.0, -42.0f);    // label (539, 98, 39, 27)
    addPeak (*result, 1, 460.0, -40.0f);     // louder: label (428, 90, 39, 27) over the 440 Hz one
    addPeak (*result, 0, 5000.0, -80.0f);    // below the range
    addPeak (*result, 0, 2000.0, -10001.0f); // an empty entry's level
    harness.show (std::move (result));

    struct Case
    {
        juce::Point<int> point;
        bool hit;
        double hz;
        float level;
    };

    const double hz460 = 460.0;
    const Case cases[] = {
        {{422, 98}, true, 440.0, -42.0f},   {{430, 124}, true, 440.0, -42.0f},
        {{421, 110}, false, 0, 0},          {{425, 97}, false, 0, 0},
        {{430, 125}, false, 0, 0},          {{539, 98}, true, 1000.0, -42.0f},
        {{577, 124}, true, 1000.0, -42.0f}, {{578, 110}, false, 0, 0},
        {{445, 96}, true, hz460, -40.0f},   {{445, 105}, true, hz460, -40.0f},
        {{200, 200}, false, 0, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.point.toString());
        float position = 0.0f, level = 0.0f;
        ASSERT_EQ (harness.painter.hitTestPeakLabel (1000, 250, c.point, position, level), c.hit);

        if (c.hit)
        {
            EXPECT_NEAR (std::exp (position), c.hz, 0.01);
            EXPECT_EQ (level, c.level);
        }
    }
}

TEST (SpectrumPainter, louderLabelsAreDrawnOverQuieterOnesAndBadPeaksNotAtAll)
{
    PainterHarness harness;
    harness.analyzer.setGeometry (1000, 250);
    auto& configuration = *harness.analyzer.configuration;
    configuration.copyFrom ({(int) 0xffff0000, (int) 0xff0000ff});

    auto result = makeResult (1000, 250, 2);
    addPeak (*result, 1, 460.0, -40.0f); // louder, arrives first
    addPeak (*result, 0, 440.0, -42.0f);
    addPeak (*result, 0, 2000.0, -80.0f); // below the range
    addPeak (*result, 0, 3000.0, -42.0f); // alone: label (696, 98, 39, 27)
    Peak outside;
    outside.level = -30.0f;
    outside.position = (float) std::log (5000.0);
    outside.channel = 2; // no such channel
    result->peaks.getReference (1).add (outside);
    Peak empty;
    empty.level = -30.0f; // a level, but no position
    result->peaks.getReference (1).add (empty);
    result->peaksPerChannel = 4;
    harness.show (std::move (result));

    const auto image = harness.paint (1000, 250);
    keepPicture (image, "labels");
    const auto background = [&] (int y) { return backgroundAt (harness.top, harness.bottom, y, 250); };

    // Where the 460 Hz label (428, 90) lies over the 440 Hz one (422, 98), the quieter red one
    // shows through at a tenth at most.
    const juce::Rectangle<int> overlap (430, 99, 29, 9);
    const auto reddish = [] (juce::Colour c) { return c.getRed() > c.getBlue() + 40; };
    const auto bluish = [] (juce::Colour c) { return c.getBlue() > c.getRed() + 40; };
    EXPECT_EQ (countPixels (image, overlap, reddish), 0);
    EXPECT_GT (countPixels (image, overlap, bluish), overlap.getWidth() * overlap.getHeight() / 2);

    // A label alone: its point, below the text, in the channel's fill colour at 0.9.
    const auto red = fillColour (juce::Colour (0xffff0000), lerp (harness.top, harness.bottom, 0.5), 1.5);

    for (const int y : {117, 119, 121})
        EXPECT_EQ (countOtherPixels (image, {714, y, 3, 1}, lerp (background (y), red, 0.9), 4), 0) << y;

    // Nothing where the bad peaks' labels would be (the one without a position at the left edge).
    for (const double hz : {2000.0, 5000.0, 20.0})
    {
        const auto column =
            (int) (1000.0 * (std::log (hz) - std::log (20.0)) / (std::log (22050.0) - std::log (20.0)));
        const auto area = juce::Rectangle<int> (column - 25, 0, 50, 250).getIntersection ({0, 0, 1000, 250});

        for (int y = area.getY(); y < area.getBottom(); ++y)
            EXPECT_EQ (countOtherPixels (image, area.withY (y).withHeight (1), background (y), 2), 0)
                << hz << " Hz";
    }
}

//==============================================================================
TEST (SpectrumPainter, withoutInputOrWithoutARangeOnlyTheBackgroundAndThePeakFocusAreDrawn)
{
    struct Case
    {
        const char* what;
        float minDb, maxDb;
        double maxHz;
        bool inputStops;
    };

    const Case cases[] = {
        {"a dB range", -72.0f, -12.0f, 22050.0, false},
        {"no dB range", -40.0f, -40.0f, 22050.0, false},
        {"no frequency range", -72.0f, -12.0f, 20.0, false},
        {"no input for two seconds", -72.0f, -12.0f, 22050.0, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PainterHarness harness{{{"NumberOfPeakFrequenciesToDetect", 0}}};
        harness.analyzer.configuration->copyFrom ({(int) 0xffffff00});
        auto& thread = harness.analyzer.thread;
        harness.analyzer.setGeometry (1000, 250, 20.0, c.maxHz);
        thread.setSelection (0.3f, 0.6f);

        auto result = makeResult (1000, 250, 1, c.minDb, c.maxDb);
        addSegment (*result, 1, {100.0f, 100.0f, 50.0f, 150.0f});
        addSegment (*result, 1, {700.0f, 50.0f, 50.0f, 200.0f});
        harness.show (std::move (result));

        if (c.inputStops)
        {
            // The analyser's clock passes two seconds while it waits.
            ASSERT_TRUE (pumpMessagesUntil (
                [&]
                {
                    harness.analyzer.inputClock.advance (2000.0);
                    return ! thread.isInputSeen();
                },
                10000));
        }

        const auto image = harness.paint (1000, 250);
        keepPicture (image, c.what);

        const int bandLeft = (int) (thread.getSelectionFrom() * 1000.0f);
        const int bandRight =
            bandLeft + (int) ((thread.getSelectionTo() - thread.getSelectionFrom()) * 1000.0f);
        ASSERT_EQ (bandLeft, 300);
        const auto middle = harness.painter.getMiddleColour();
        const auto band = lerp (middle, juce::Colours::white, 0.22);

        // Below the band's text: the band, and the background on either side of it.
        const int outside = countOtherPixels (image, {bandRight, 20, 1000 - bandRight, 1},
                                              backgroundAt (harness.top, harness.bottom, 20, 250));
        EXPECT_EQ (countOtherPixels (image, {bandLeft, 30, bandRight - bandLeft, 220}, band, 3), 0);

        const bool barsExpected = c.minDb != c.maxDb && c.maxHz > 20.0 && ! c.inputStops;
        const auto bars =
            countPixels (image, {700, 60, 50, 180},
                         [&] (juce::Colour p) {
                             return ! isColour (backgroundAt (harness.top, harness.bottom, 100, 250), 60) (p);
                         });
        EXPECT_EQ (outside, 0);
        EXPECT_EQ (bars > 0, barsExpected);

        for (int y = 0; y < 250; y += 10)
        {
            const auto expected = backgroundAt (harness.top, harness.bottom, y, 250);
            EXPECT_EQ (countOtherPixels (image, {0, y, 100, 1}, expected), 0) << y;

            if (! barsExpected)
            {
                EXPECT_EQ (countOtherPixels (image, {700, y, 50, 1}, expected), 0) << y;
            }
        }
    }
}

TEST (SpectrumPainter, theStatisticsLineTellsTheAnalysersAndTheDrawingsFigures)
{
    struct Case
    {
        const char* what;
        int analyzerMode;
        const char* firstLine;
        const char* secondLine;
    };

    // An idle analyser: no block lost, the block at its target length, the starting load of 90 %.
    // The FFT looks at 16384 samples, more than a 40 ms block; the filter bank at one.
    const Case cases[] = {
        {"FFT", 1, "1000.00fps lost Buffer: 0 Time Slice 100.0% CPU 90.0% R:0.00 S:0.00 RR:1.00 -6.0dB  end",
         "10.00fps lost Buffer: 0 Time Slice 100.0% CPU 90.0% R:0.05 S:0.05 RR:1.00 -6.0dB  end"},
        {"filter bank", 2,
         "1000.00fps lost Buffer: 0 Time Slice 100.0% CPU 90.0% no overlap R:0.00 S:0.00 RR:1.00 -6.0dB  end",
         "10.00fps lost Buffer: 0 Time Slice 100.0% CPU 90.0% no overlap R:0.05 S:0.05 RR:1.00 -6.0dB  end"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PainterHarness harness{{{"AnalzerMode", c.analyzerMode}, {"ShowStatisticalData", true}}};
        harness.analyzer.setGeometry (1000, 250);
        harness.clock.now = 5000.0;
        harness.clock.stepPerRead = 50.0;

        deliver (harness.source, makeResult (1000, 250, 1));
        ASSERT_TRUE (harness.painter.fetchNewestOutput (" end"));
        EXPECT_EQ (harness.painter.getStatisticsText(), c.firstLine);

        // One frame, drawn in 50 ms: the paint interval moves a tenth of the way to 1000 ms (the
        // longest counted), the draw time a tenth of the way to 50 ms.
        harness.paint (1000, 250);
        deliver (harness.source, makeResult (1000, 250, 1));
        ASSERT_TRUE (harness.painter.fetchNewestOutput (" end"));
        EXPECT_EQ (harness.painter.getStatisticsText(), c.secondLine);
    }
}

TEST (SpectrumPainter, aBadgeWarnsOfAnAnalysisLoadAbove97Percent)
{
    PainterHarness harness{{{"NumberOfPeakFrequenciesToDetect", 0}}};
    auto& thread = harness.analyzer.thread;
    thread.adaptiveBlockSize = false;
    thread.addReceiver (harness.source);
    const juce::Rectangle<int> badge (940, 10, 30, 15);
    const auto isRed = [] (juce::Colour c)
    { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60; };

    // Idle, the analyser starts at a load of 90 %.
    deliver (harness.source, makeResult (1000, 250, 2));
    ASSERT_TRUE (harness.painter.fetchNewestOutput (""));
    EXPECT_EQ (countPixels (harness.paint (1000, 250), badge, isRed), 0);

    // Given more input than it can take, it never waits and its load rises towards 100 %.
    std::atomic<bool> feeding{true};
    std::thread audio (
        [&]
        {
            const auto block = makeNoise (2, 1920, 3, 0.5f);

            while (feeding)
                thread.writeInput (VantLib::AudioSampleFIFO<float>::SourceBlock (block));
        });

    const bool loaded = pumpMessagesUntil ([&] { return thread.getAnalysisLoad() > 0.97f; }, 60000);
    feeding = false;
    audio.join();
    ASSERT_TRUE (loaded);

    thread.removeReceiver (harness.source);
    ASSERT_TRUE (harness.painter.fetchNewestOutput (""));
    const auto image = harness.paint (1000, 250);
    keepPicture (image, "badge");

    // Red behind the white text, and nothing red outside the badge.
    EXPECT_GT (countPixels (image, badge, isRed), badge.getWidth() * badge.getHeight() / 2);
    EXPECT_EQ (countPixels (image, badge.expanded (1), isRed), countPixels (image, badge, isRed));
    EXPECT_GT (countPixels (image, badge,
                            [] (juce::Colour c)
                            { return c.getBrightness() > 0.9f && c.getSaturation() < 0.2f; }),
               0);
}

TEST (SpectrumPainter, theBackgroundIsAVerticalGradientUnlessItHasOneColourOrNoHeight)
{
    struct Case
    {
        const char* what;
        juce::Colour top, bottom;
        int height;
    };

    const Case cases[] = {
        {"a gradient", juce::Colour (0xff102030), juce::Colour (0xff80a0c0), 100},
        {"one colour", juce::Colour (0xff405060), juce::Colour (0xff405060), 100},
        {"one row", juce::Colour (0xff102030), juce::Colour (0xff80a0c0), 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto image = PainterHarness::render (
            20, 100,
            [&] (juce::Graphics& g)
            { SpectrumPainter::fillVerticalGradient (g, 20, c.height, c.top, c.bottom); });

        for (int y = 0; y < c.height; ++y)
        {
            const auto expected = c.height < 2 ? c.bottom : backgroundAt (c.top, c.bottom, y, c.height);
            EXPECT_EQ (countOtherPixels (image, {0, y, 20, 1}, expected, 2), 0) << y;
        }

        // Beyond the height only a single colour reaches.
        const bool fillsAll = c.top == c.bottom;
        EXPECT_EQ (countPixels (image, {0, c.height, 20, 100 - c.height}, isColour (c.top, 0)),
                   fillsAll ? 20 * (100 - c.height) : 0);
    }
}
