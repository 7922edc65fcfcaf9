/*
 * Draws the spectrum from results that the analyser queues. fetchNewestOutput takes the latest
 * result, keeps it as currentOutput and derives the header copy, the sorted peak list and the
 * statistics text from it; paintSpectrum then draws that state as often as asked, until the next
 * fetch or releaseOutput hands the result back to the analyser thread. drawingLock guards the
 * result and what is drawn from it, while headerLock guards the small values that other callers
 * read: header, background colours and frequency range. Where both are held, drawingLock is taken
 * first. Paint times go into drawTimes, whose sum steers the repaint rate.
 */
#include "gui/analyzer/SpectrumPainter.h"

#include "analyzer/SaturatingCast.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace VantLib
{
namespace
{
const juce::Identifier mixColoursKey{"MixColours"};

/** The statistics font's and the load warning's height. */
constexpr float statisticsTextHeight = 12.0f;
constexpr float labelTextHeight = 10.0f;
constexpr float peakFocusTextHeight = 14.0f;

/** Label points need this much room above a peak, or the label moves to the top. */
constexpr int labelRoomAbove = 28;

/** Shadow strips: black at these alphas, the strip nearest the spectrum darkest. */
constexpr juce::uint8 shadowAlphas[] = {15, 31, 46};

/** Smallest first, in order of arrival among equals; by insertion, as it must not allocate. */
void sortByLevel (juce::Array<SpectrumPainter::Peak>& peaks)
{
    for (int i = 1; i < peaks.size(); ++i)
    {
        const auto peak = peaks.getUnchecked (i);
        int j = i;

        // For levels -30, -10, -20 the last pass moves -10 up one place and puts -20 before it.
        // The strict comparison leaves equal levels in their order.
        for (; j > 0 && peaks.getUnchecked (j - 1).level > peak.level; --j)
            peaks.setUnchecked (j, peaks.getUnchecked (j - 1));

        peaks.setUnchecked (j, peak);
    }
}

// Copies plain values, so that readers of the header need not touch an output that may be recycled
// meanwhile. The order must match the fields of Header.
SpectrumPainter::Header headerOf (const SpectrumPainter::Output& output)
{
    return {output.width,           output.height,     output.channelCount,
            output.peaksPerChannel, output.maxLevelDb, output.inputPeakDb,
            output.rangeMinDb,      output.rangeMaxDb, output.warmingUp};
}
} // namespace

// displayId comes from drawTimes, so drawTimes has to be initialised before it.
SpectrumPainter::SpectrumPainter (SpectrumAnalyzerThread& analyzerThread, SpectrumReciever& resultSource,
                                  MillisecondClock millisecondClock)
    : thread (analyzerThread)
    , source (resultSource)
    , clock (std::move (millisecondClock))
    , displayId (drawTimes->join())
{
}

SpectrumPainter::~SpectrumPainter()
{
    // The analyser is held by reference and still gets the last output back here, so it must
    // outlive the painter.
    drawTimes->leave (displayId);
    thread.recycleOutput (currentOutput);
}

//==============================================================================
bool SpectrumPainter::fetchNewestOutput (const char* extraText)
{
    const juce::ScopedLock sl (drawingLock);

    // On both false returns the previous output stays current, and paintSpectrum can go on drawing
    // it.
    if (! thread.isThreadRunning())
        return false;

    Output* newest = nullptr;

    if (! source.outputQueue.pop (newest))
        return false;

    Output* next = nullptr;

    // Skips to the latest result: with A, B and C queued, A and B are recycled and C is kept. The
    // limit ends the loop even if the analyser refills the queue as fast as it is emptied.
    for (int i = 0; i < 1000 && source.outputQueue.pop (next); ++i)
    {
        thread.recycleOutput (newest);
        newest = next;
    }

    // The old output goes back once its successor is in hand. drawingLock keeps a paint from
    // reading it at that moment.
    thread.recycleOutput (currentOutput);
    currentOutput = newest;

    {
        const juce::ScopedLock hl (headerLock);
        header = headerOf (*currentOutput);
    }

    if (thread.getConfiguration().getShowStatisticalData())
        buildStatisticsText (extraText);

    analysisLoadCopy = thread.getAnalysisLoad();
    mergePeaks();
    return true;
}

// Runs within fetchNewestOutput, which holds drawingLock. extraText is printed as a C string, so
// it must be terminated and not null.
void SpectrumPainter::buildStatisticsText (const char* extraText)
{
    bool noOverlap = false;

    {
        // Block size and analyser are read under the analyser's own lock, so that they belong
        // together. The text says "no overlap" when one analysis covers fewer bins than the
        // current block size.
        const juce::ScopedLock tl (thread.getThreadLock());
        const auto* analyzer = thread.getAnalyzer();
        noOverlap = thread.hasTimeBlock() && analyzer != nullptr &&
                    analyzer->getBinCountForOneAnalysis() < thread.getCurrentBlockSize();
    }

    const auto target = thread.getTargetBlockSize();
    // A current block of 512 against a target of 2048 gives 0.25, printed as 25.0%. A target of 0
    // gives 0 instead of a division by zero.
    const float timeSlice =
        target > 0 ? (float) juce::jmax (thread.getCurrentBlockSize(), 1) / (float) target : 0.0f;
    // Share of the frame interval spent drawing: 4 ms of painting every 20 ms gives 0.2. The lower
    // bound avoids dividing by zero.
    const float ownDraw = drawTimes->get (displayId) / juce::jmax (paintIntervalMs, 0.00001f);
    const float allDraw = drawTimes->sum() / juce::jmax (paintIntervalMs, 0.00001f);

    // snprintf cuts the text to the fixed buffer and terminates it. The arguments must keep the
    // order and types of the format.
    std::snprintf (statisticsText.data(), statisticsText.size(),
                   "%.2ffps lost Buffer: %d Time Slice %.1f%% CPU %.1f%%%s R:%.2f S:%.2f RR:%.2f %.1fdB %s",
                   1000.0 / juce::jmax (paintIntervalMs, 1.0f), thread.getLostBlockCount(),
                   timeSlice * 100.0f, thread.getAnalysisLoad() * 100.0f, noOverlap ? " no overlap" : "",
                   ownDraw, allDraw, repaintRate, getHeader().inputPeakDb, extraText);
}

// The list gets channelCount * peaksPerChannel entries, with default peaks in the gaps: two
// channels of three peaks, one of which found a single peak, give six entries, two of them
// defaults. clearQuick keeps the storage for the next frame.
void SpectrumPainter::mergePeaks()
{
    const auto& output = *currentOutput;
    peakList.clearQuick();

    for (int c = 0; c < output.channelCount; ++c)
    {
        const auto* found = c < output.peaks.size() ? &output.peaks.getReference (c) : nullptr;

        for (int i = 0; i < output.peaksPerChannel; ++i)
            peakList.add (found != nullptr && i < found->size() ? found->getReference (i) : Peak());
    }

    // Painting in this order puts the loudest label on top, and hitTestPeakLabel walks the list
    // backwards to match.
    sortByLevel (peakList);
}

void SpectrumPainter::releaseOutput()
{
    {
        const juce::ScopedLock sl (drawingLock);
        thread.recycleOutput (currentOutput);
        // The pointer must be cleared together with the recycling, or the next paint would draw an
        // output that the analyser owns again.
        currentOutput = nullptr;
    }

    const juce::ScopedLock hl (headerLock);
    header = {};
}

//==============================================================================
SpectrumPainter::Header SpectrumPainter::getHeader() const
{
    const juce::ScopedLock hl (headerLock);
    return header;
}

void SpectrumPainter::setBackgroundColours (juce::Colour top, juce::Colour bottom)
{
    const juce::ScopedLock hl (headerLock);
    topColour = top;
    bottomColour = bottom;
}

juce::Colour SpectrumPainter::getMiddleColour() const
{
    const juce::ScopedLock hl (headerLock);
    return topColour.interpolatedWith (bottomColour, 0.5f);
}

bool SpectrumPainter::setFrequencyRange (double newMinHz, double newMaxHz)
{
    const juce::ScopedLock hl (headerLock);

    // Reports whether anything changed, by exact comparison. The limits are stored as given,
    // without checking their order.
    if (newMinHz == minHz && newMaxHz == maxHz)
        return false;

    minHz = newMinHz;
    maxHz = newMaxHz;
    return true;
}

juce::Range<double> SpectrumPainter::getFrequencyRange() const
{
    // Both limits are read under one lock, so a caller does not get one old and one new value.
    const juce::ScopedLock hl (headerLock);
    return {minHz, maxHz};
}

void SpectrumPainter::setImageScale (float scale)
{
    // The lock keeps the scale from changing halfway through a paint.
    const juce::ScopedLock sl (drawingLock);

    if (imageScale != scale)
        imageScale = scale;
}

float SpectrumPainter::getImageScale() const
{
    const juce::ScopedLock sl (drawingLock);
    return imageScale;
}

float SpectrumPainter::adaptRepaintRate()
{
    const juce::ScopedLock sl (drawingLock);
    // Drawing 12 ms in an interval of 16 ms is a load of 0.75, so the rate drops by 0.001. At 0.6
    // or less it climbs again. From 1.0 down to the floor of 0.1 takes about 900 calls, which
    // makes the change gradual.
    const float load = drawTimes->sum() / juce::jmax (paintIntervalMs, 0.0001f);
    repaintRate =
        load > 0.6f ? juce::jmax (repaintRate - 0.001f, 0.1f) : juce::jmin (repaintRate + 0.001f, 1.0f);
    return repaintRate;
}

float SpectrumPainter::getRepaintRate() const
{
    const juce::ScopedLock sl (drawingLock);
    return repaintRate;
}

juce::String SpectrumPainter::getStatisticsText() const
{
    const juce::ScopedLock sl (drawingLock);
    // Copied under the lock, since the next fetch rewrites the buffer.
    return juce::String::fromUTF8 (statisticsText.data());
}

//==============================================================================
juce::Rectangle<int> SpectrumPainter::peakLabelBounds (int width, int height, const Peak& peak,
                                                       const DisplayTransformer& geometry, float rangeMinDb,
                                                       float rangeMaxDb)
{
    const double span = (double) geometry.lnMaxFrequency - (double) geometry.lnMinFrequency;
    // Positions are ln Hz. With 20 to 20000 Hz over a width of 1000, a peak at 200 Hz lies a third
    // of the way along, at pixel 333. An empty frequency range puts it at 0.
    const int px =
        span > 0.0
            ? truncateToInt (geometry.width * ((double) peak.position - geometry.lnMinFrequency) / span)
            : 0;

    const double dbSpan = (double) rangeMaxDb - (double) rangeMinDb;
    const double levelShare = dbSpan != 0.0 ? ((double) peak.level - rangeMinDb) / dbSpan : 0.0;
    // With a range of -80 to 0 dB and a height of 400, a level of -20 dB has a share of 0.75 and
    // lies at y = 100. The 64-bit difference leaves room for levels far outside the range.
    const juce::int64 yPeak = (juce::int64) height - truncateToInt (height * levelShare);

    // The label's centre is kept within the display, so at the edges up to half of the label hangs
    // outside.
    const int x = juce::jmin (juce::jmax (px, 0), width) - labelWidth / 2;
    // The box ends at the peak, so its tip points there. A peak less than 28 pixels from the top
    // has its label at y = 0 instead.
    const int y = yPeak >= labelRoomAbove
                      ? (int) juce::jmin (yPeak - labelHeight, (juce::int64) std::numeric_limits<int>::max())
                      : 0;
    return {x, y, labelWidth, labelHeight};
}

juce::Rectangle<int> SpectrumPainter::getPeakLabelBounds (int width, int height, const Peak& peak,
                                                          const DisplayTransformer& geometry) const
{
    const auto range = getHeader();
    const juce::ScopedLock sl (drawingLock);
    return peakLabelBounds (width, height, peak, geometry, range.rangeMinDb, range.rangeMaxDb);
}

bool SpectrumPainter::hitTestPeakLabel (int width, int height, juce::Point<int> point, float& position,
                                        float& level) const
{
    const juce::ScopedLock sl (drawingLock);
    const auto geometry = thread.getDisplayTransformer();
    const auto range = getHeader();

    // Starts with the loudest peak, whose label is painted last and so covers the others. Peaks
    // with a negative position or a level not above the range minimum are passed over. Without a
    // hit, position and level stay untouched.
    for (int i = peakList.size(); --i >= 0;)
    {
        const auto& peak = peakList.getReference (i);

        if (peak.position >= 0.0f && peak.level > range.rangeMinDb &&
            peakLabelBounds (width, height, peak, geometry, range.rangeMinDb, range.rangeMaxDb)
                .contains (point))
        {
            position = peak.position;
            level = peak.level;
            return true;
        }
    }

    return false;
}

float SpectrumPainter::findNearestPeakPosition (float logFrequency) const
{
    const juce::ScopedLock sl (drawingLock);
    float nearest = -1.0f;
    float nearestDistance = std::numeric_limits<float>::max();

    for (const auto& peak : peakList)
    {
        // Distance in ln Hz compares ratios, not differences: seen from 1000 Hz, a peak at 1800 Hz
        // (0.588) is nearer than one at 500 Hz (0.693). Without a usable peak the result is -1.
        const auto distance = std::abs (peak.position - logFrequency);

        if (peak.position >= 0.0f && distance < nearestDistance)
        {
            nearest = peak.position;
            nearestDistance = distance;
        }
    }

    return nearest;
}

//==============================================================================
void SpectrumPainter::fillVerticalGradient (juce::Graphics& g, int width, int height, juce::Colour top,
                                            juce::Colour bottom)
{
    if (top == bottom)
    {
        // fillAll covers the whole clip region, whereas the other two branches fill width by
        // height.
        g.setColour (top);
        g.fillAll();
    }
    else if (height < 2)
    {
        g.setColour (bottom);
        g.fillRect (0, 0, width, height);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient::vertical (top, 0.0f, bottom, (float) height));
        g.fillRect (0, 0, width, height);
    }
}

void SpectrumPainter::paintSpectrum (juce::Graphics& g, int width, int height)
{
    // Header and colours are copied before drawingLock is taken. Taking drawingLock inside
    // headerLock would reverse the order used by fetchNewestOutput and could deadlock.
    const auto range = getHeader();
    juce::Colour top, bottom;

    {
        const juce::ScopedLock hl (headerLock);
        top = topColour;
        bottom = bottomColour;
    }

    const juce::ScopedLock sl (drawingLock);
    const juce::Graphics::ScopedSaveState saved (g);

    // Width and height are unscaled: at a scale of 2, a width of 400 covers 800 image pixels. The
    // saved state undoes the transform on return.
    if (imageScale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (imageScale));

    const double startMs = clock();
    // Smoothed frame interval that takes in a tenth of each new value: 16 ms followed by a 26 ms
    // frame gives 17. A long pause counts as 1000 ms at most, so it lifts an average of 16 to
    // 114.4 and no further.
    paintIntervalMs += 0.1f * ((float) juce::jmin (startMs - lastPaintMs, 1000.0) - paintIntervalMs);
    lastPaintMs = startMs;

    const auto middle = top.interpolatedWith (bottom, 0.5f);
    fillVerticalGradient (g, width, height, top, bottom);
    paintPeakFocus (g, width, height, middle);

    // Without a running analyser that has seen input, the picture ends with the background and the
    // peak focus.
    if (! (thread.isThreadRunning() && thread.isInputSeen()))
        return;

    const auto geometry = thread.getDisplayTransformer();

    // Both ranges are divisors when peaks are placed. The negated comparison also rejects NaN
    // limits.
    if (range.rangeMaxDb == range.rangeMinDb || ! (geometry.lnMaxFrequency > geometry.lnMinFrequency))
        return;

    if (currentOutput != nullptr)
    {
        paintOutput (g, width, height, middle, bottom);
        paintPeakLabels (g, width, height, geometry, range.rangeMinDb, range.rangeMaxDb);
    }

    if (thread.getConfiguration().getShowStatisticalData())
    {
        g.setColour (juce::Colours::black);
        glyphs.drawText (g, statisticsTextHeight, statisticsText.data(),
                         {0.0f, (float) height - 30.0f, (float) width, 20.0f});
    }

    paintLoadWarning (g, width);
    // lastPaintMs holds this paint's start, so the difference is its duration. It enters the load
    // in adaptRepaintRate.
    drawTimes->update (displayId, (float) (clock() - lastPaintMs));
}

void SpectrumPainter::paintPeakFocus (juce::Graphics& g, int width, int height, juce::Colour middle)
{
    const float from = thread.getSelectionFrom(), to = thread.getSelectionTo();

    // A start of -1 or less means no selection, and the negated comparison drops NaN as well.
    if (! (from > -1.0f) || width <= 0)
        return;

    // The selection is stored as fractions of the width: 0.25 to 0.5 of 800 pixels gives a band at
    // x = 200, 200 wide.
    const juce::Rectangle<int> band (truncateToInt (from * width), 0, truncateToInt ((to - from) * width),
                                     height);
    g.setColour (middle.interpolatedWith (SpectrumColourTable::contrastColour (middle), 0.22f));
    g.fillRect (band);
    g.setColour (middle);
    glyphs.drawText (g, peakFocusTextHeight, " Peak Focus ", band.withHeight (20).toFloat());
}

void SpectrumPainter::paintOutput (juce::Graphics& g, int width, int height, juce::Colour middle,
                                   juce::Colour bottom)
{
    const auto& configuration = thread.getConfiguration();
    // Has to run before the segments, curves and peak labels are painted, as they take their
    // colours from this table.
    colours.update (configuration, currentOutput->channelCount, middle, settingsChanged);
    paintSegments (g);

    // The lowest bit of the effect id turns on a shade over the lower half, from transparent to an
    // alpha of 76 out of 255. It is laid over the segments but under the curves, which keep their
    // full colour.
    if ((configuration.getThreeDEffectId() & 1) != 0)
    {
        const int half = height / 2;
        g.setGradientFill (
            juce::ColourGradient::vertical (middle.withAlpha ((juce::uint8) 0), (float) (height - half),
                                            bottom.withAlpha ((juce::uint8) 76), (float) height));
        g.fillRect (0, height - half, width, half);
    }

    paintCurves (g);
}

void SpectrumPainter::paintSegments (juce::Graphics& g)
{
    const auto& output = *currentOutput;

    if (output.channelCount <= 0)
        return;

    const bool mixColours = thread.getConfiguration().readBool (mixColoursKey, true);
    const auto& segments = output.segments;
    // Shadows share the index of their segment, so they are drawn when all three layers have as
    // many entries as there are segments.
    const bool withShadows = output.shadowLayers[0].size() == segments.size() &&
                             output.shadowLayers[1].size() == segments.size() &&
                             output.shadowLayers[2].size() == segments.size();

    for (int k = 0; k < segments.size(); ++k)
    {
        if (segments.getReference (k).isEmpty())
            continue;

        if (withShadows)
        {
            // Shadows go first, so that the segment's own fill covers them where they overlap.
            // shadowAlphas needs an entry for each layer.
            for (size_t layer = 0; layer < output.shadowLayers.size(); ++layer)
            {
                g.setColour (juce::Colours::black.withAlpha (shadowAlphas[layer]));
                g.fillRectList (output.shadowLayers[layer].getReference (k));
            }
        }

        g.setColour (colours.segmentColour (k, mixColours));
        g.fillRectList (segments.getReference (k));
    }
}

void SpectrumPainter::paintCurves (juce::Graphics& g)
{
    const auto& output = *currentOutput;

    for (int c = 0; c < output.contours.size(); ++c)
    {
        // A contour without a colour of its own is drawn in black, while the RMS loop below stops
        // at the last colour. The hold curve comes last and lies on top.
        g.setColour (c < colours.size() ? colours[c].configured : juce::Colours::black);
        g.strokePath (output.contours.getReference (c), juce::PathStrokeType (1.0f));
    }

    for (int c = 0; c < output.rmsCurves.size() && c < colours.size(); ++c)
    {
        g.setColour (colours[c].line);
        g.strokePath (output.rmsCurves.getReference (c), juce::PathStrokeType (2.0f));
    }

    g.setColour (colours.getHoldColour());
    g.strokePath (output.holdCurve, juce::PathStrokeType (1.0f));
}

void SpectrumPainter::paintPeakLabels (juce::Graphics& g, int width, int height,
                                       const DisplayTransformer& geometry, float rangeMinDb, float rangeMaxDb)
{
    // paintLabel indexes the colour table by channel, so peaks of channels beyond the table or the
    // output are left out.
    const int channelCount = juce::jmin (currentOutput->channelCount, colours.size());

    for (const auto& peak : peakList)
        if (peak.position >= 0.0f && peak.level > rangeMinDb && peak.channel >= 0 &&
            peak.channel < channelCount)
            paintLabel (g, peakLabelBounds (width, height, peak, geometry, rangeMinDb, rangeMaxDb), peak);
}

void SpectrumPainter::paintLabel (juce::Graphics& g, juce::Rectangle<int> box, const Peak& peak)
{
    // The label stays at 0.9 until half of the hold is left and then fades: 0.25 remaining gives
    // 0.45, and 0 makes it invisible.
    const float alpha = juce::jmax (0.0f, 0.9f * juce::jmin (1.0f, 2.0f * peak.remainingHold));
    const auto x = (float) box.getX(), y = (float) box.getY();
    const auto w = (float) box.getWidth(), h = (float) box.getHeight();
    // The upper two thirds are a box for two lines of text, the rest is a pointer. A 60 x 30 label
    // at the origin has its box end at y = 20 and its tip at (30, 30), between shoulders at x = 15
    // and 45.
    const auto pointTop = y + (float) (box.getHeight() * 2 / 3);

    labelOutline.clear();
    labelOutline.startNewSubPath (x, y);
    labelOutline.lineTo (x + w, y);
    labelOutline.lineTo (x + w, pointTop);
    labelOutline.lineTo (x + 3.0f * w / 4.0f, pointTop);
    labelOutline.lineTo (x + w / 2.0f, y + h);
    labelOutline.lineTo (x + w / 4.0f, pointTop);
    labelOutline.lineTo (x, pointTop);
    labelOutline.closeSubPath();

    g.setColour (juce::Colours::white.withAlpha (alpha));
    // Stroked before the fill, which then covers the inner half of the white line.
    g.strokePath (labelOutline,
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto& channel = colours[peak.channel];
    g.setColour (channel.fill.withAlpha (alpha));
    g.fillPath (labelOutline);

    // Prepares the frequency and the note text that are drawn below.
    labelText.set (peak.position);
    const int third = box.getHeight() / 3;
    // Three pixels of margin on each side, with the size held at 0 or more for very small boxes.
    // The note's line is the same rectangle moved down by a third.
    const juce::Rectangle<float> line ((float) (box.getX() + 3), (float) (box.getY() + 3),
                                       (float) juce::jmax (box.getWidth() - 6, 0),
                                       (float) juce::jmax (third - 6, 0));

    g.setColour (channel.labelText.withAlpha (alpha));
    glyphs.drawText (g, labelTextHeight, labelText.frequency.data(), line);
    glyphs.drawText (g, labelTextHeight, labelText.note.data(), line.translated (0.0f, (float) third));
}

void SpectrumPainter::paintLoadWarning (juce::Graphics& g, int width)
{
    // Uses the load copied at the last fetch. The badge appears above 97% and, at a width of 400,
    // spans x = 340 to 370.
    if (! (analysisLoadCopy > 0.97f))
        return;

    const juce::Rectangle<float> badge ((float) width - 60.0f, 10.0f, 30.0f, 15.0f);
    g.setColour (juce::Colours::red);
    g.fillRect (badge);
    g.setColour (juce::Colours::white);
    glyphs.drawText (g, statisticsTextHeight, ">CPU", badge);
}

} // namespace VantLib
