#pragma once

// What the spectrum display's tests share: a clock the test steps, an analyser thread that runs
// without input, results made by hand, and the colour rules of the drawing written out again as
// the reference the pictures are checked against.

#include "analyzer/AnalyzerTestSupport.h"
#include "analyzer/SpectrumAnalyzerThread.h"
#include "gui/analyzer/SpectrumPainter.h"
#include "gui/looks/ColourHelpers.h"

#include "support/ComponentSnapshot.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace tovi::test::spectrum
{

using Output = VantLib::SpectrumAnalyzerAbstract::Output;
using Peak = Output::Peak;

inline constexpr double sampleRate = 48000.0;

/** Milliseconds that pass only when the test says so: by advance, or by stepPerRead after every
    reading. */
class SteppedClock
{
public:
    explicit SteppedClock (double startMs = 1000.0)
        : now (startMs)
    {
    }

    VantLib::MillisecondClock source()
    {
        return [this]
        {
            const double read = now.load();
            now = read + stepPerRead.load();
            return read;
        };
    }

    void advance (double milliseconds) { now = now.load() + milliseconds; }

    std::atomic<double> now;
    std::atomic<double> stepPerRead{0.0};
};

/** A receiver the analyser thread does not know: the test fills its queue. */
class FilledReceiver : public VantLib::SpectrumReciever
{
public:
    void spectrumReady() override {}
};

/** An analyser thread that runs without input and, on a clock of its own that the test leaves
    alone, never notices that input stays away. */
struct IdleAnalyzer
{
    explicit IdleAnalyzer (const std::vector<Setting>& settings = {})
        : configuration (makeConfiguration (settings))
        , thread (*configuration, 4, 131072)
    {
        thread.inputClock = inputClock.source();
        thread.setAnalysisSampleRate (sampleRate);
        thread.updateAnalyzer();
        EXPECT_TRUE (thread.isThreadRunning());
    }

    ~IdleAnalyzer() { thread.stopAnalysis(); }

    /** The geometry the display of the given size and range hands the thread. */
    void setGeometry (int width, int height, double minHz = 20.0, double maxHz = 22050.0)
    {
        thread.setDisplayTransformer ({width, height, (float) std::log (minHz), (float) std::log (maxHz)});
    }

    SteppedClock inputClock;
    std::unique_ptr<VantLib::SpectrumAnalyzerConfiguration> configuration;
    VantLib::SpectrumAnalyzerThread thread;
};

/** A result of the given size and dB range with channelCount channels and nothing drawn yet. */
inline std::unique_ptr<Output> makeResult (int width, int height, int channelCount, float minDb = -72.0f,
                                           float maxDb = -12.0f)
{
    auto result = std::make_unique<Output>();
    result->width = width;
    result->height = height;
    result->channelCount = channelCount;
    result->rangeMinDb = minDb;
    result->rangeMaxDb = maxDb;
    result->maxLevelDb = maxDb - 10.0f;
    result->inputPeakDb = -6.0f;
    result->warmingUp = false;
    result->segments.resize (1 << channelCount);
    result->peaks.resize (channelCount);
    return result;
}

/** A bar of channel set channelSet (bit i = channel i). */
inline void addSegment (Output& result, int channelSet, juce::Rectangle<float> bar)
{
    result.segments.getReference (channelSet).add (bar);
}

/** A peak of channel at hz; every channel's peak list grows to the same length. */
inline void addPeak (Output& result, int channel, double hz, float levelDb, float remainingHold = 1.0f)
{
    Peak peak;
    peak.level = levelDb;
    peak.position = (float) std::log (hz);
    peak.remainingHold = remainingHold;
    peak.channel = channel;
    result.peaks.getReference (channel).add (peak);
    result.peaksPerChannel = juce::jmax (result.peaksPerChannel, result.peaks.getReference (channel).size());
}

/** Hands a result to a receiver's queue as the analyser thread would. */
inline void deliver (VantLib::SpectrumReciever& receiver, std::unique_ptr<Output> result)
{
    ASSERT_TRUE (receiver.outputQueue.push (result.get()));
    result.release();
}

/** A painter over an idle analyser, fed by hand, on a stepped clock. */
struct PainterHarness
{
    explicit PainterHarness (const std::vector<Setting>& settings = {})
        : analyzer (settings)
    {
        painter.setBackgroundColours (top, bottom);
    }

    /** Makes result the painter's newest. */
    void show (std::unique_ptr<Output> result)
    {
        deliver (source, std::move (result));
        ASSERT_TRUE (painter.fetchNewestOutput (""));
    }

    juce::Image paint (int width, int height)
    {
        return render (width, height,
                       [this, width, height] (juce::Graphics& g)
                       { painter.paintSpectrum (g, width, height); });
    }

    static juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    juce::Colour top{0xff1e2a3a}, bottom{0xff506478};
    IdleAnalyzer analyzer;
    FilledReceiver source;
    SteppedClock clock;
    VantLib::SpectrumPainter painter{analyzer.thread, source, clock.source()};
};

//==============================================================================
// The drawing's colour rules, written out as the reference.

/** a + (b - a) x t per channel, rounded. */
inline juce::Colour lerp (juce::Colour a, juce::Colour b, double t)
{
    const auto mix = [t] (int x, int y) { return (juce::uint8) std::lround (x + (y - x) * t); };
    return juce::Colour (mix (a.getRed(), b.getRed()), mix (a.getGreen(), b.getGreen()),
                         mix (a.getBlue(), b.getBlue()), mix (a.getAlpha(), b.getAlpha()));
}

/** The vertical background gradient at the centre of pixel row y. */
inline juce::Colour backgroundAt (juce::Colour top, juce::Colour bottom, int y, int height)
{
    return lerp (top, bottom, (y + 0.5) / height);
}

inline double brightnessOf (juce::Colour c)
{
    const double r = c.getRed() / 255.0, g = c.getGreen() / 255.0, b = c.getBlue() / 255.0;
    return std::sqrt (0.241 * r * r + 0.691 * g * g + 0.068 * b * b);
}

/** A colour brighter than middle lightened in steps of 1/1.05 of its distance to white until it
    is threshold brighter than middle (at most 100 steps). */
inline juce::Colour raised (juce::Colour c, juce::Colour middle, double threshold)
{
    if (brightnessOf (c) <= brightnessOf (middle))
        return c;

    for (int i = 0; i < 100 && brightnessOf (c) - brightnessOf (middle) < threshold; ++i)
    {
        const auto step = [] (int x) { return (juce::uint8) (255.0 - (255 - x) / 1.05); };
        c = juce::Colour (step (c.getRed()), step (c.getGreen()), step (c.getBlue()), c.getAlpha());
    }

    return c;
}

/** The fill colour of a channel colour over a background whose middle colour is middle. */
inline juce::Colour fillColour (juce::Colour channel, juce::Colour middle, double brightness)
{
    double proportion = 1.0 - brightness / 3.0;
    const double largest = juce::jmax (middle.getRed(), middle.getGreen(), middle.getBlue()) / 255.0;
    proportion =
        largest < 0.5 ? juce::jmax (proportion - (0.5 - largest), 0.0) : juce::jmin (proportion, 0.8);
    return lerp (raised (channel, middle, 0.2), middle, proportion);
}

/** Where two channels lie on top together: their average, at a lightness halfway between the
    lighter one's and their mean. */
inline juce::Colour sharedColour (juce::Colour first, juce::Colour second)
{
    const auto average = lerp (first, second, 0.5);
    const auto l1 = VantLib::colourToLabColour (first).lightness,
               l2 = VantLib::colourToLabColour (second).lightness;
    auto lab = VantLib::colourToLabColour (average);
    lab.lightness = juce::jmin ((juce::jmax (l1, l2) + (l1 + l2) / 2.0f) / 2.0f, 100.0f);
    return VantLib::labColourToColour (lab, 0.0f);
}

/** Keeps a PNG of a drawn image in the snapshots folder, as takeSnapshot does for components. */
inline void keepPicture (const juce::Image& image, const juce::String& name)
{
    juce::ImageComponent picture;
    picture.setImage (image, juce::RectanglePlacement::stretchToFit);
    picture.setBounds (image.getBounds());
    takeSnapshot (picture, name);
}

/** The pixels of image (in area) whose colour differs from expected by more than tolerance in
    some channel. */
inline int countOtherPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour expected,
                             int tolerance = 3)
{
    const auto matches = isColour (expected, tolerance);
    return countPixels (image, area, [&] (juce::Colour c) { return ! matches (c); });
}

} // namespace tovi::test::spectrum
