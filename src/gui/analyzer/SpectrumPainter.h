#pragma once

#include "analyzer/SpectrumAnalyzerThread.h"
#include "gui/analyzer/DrawTimeTable.h"
#include "gui/analyzer/GlyphOutlineCache.h"
#include "gui/analyzer/MillisecondClock.h"
#include "gui/analyzer/PeakLabelText.h"
#include "gui/analyzer/SpectrumColourTable.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

namespace VantLib
{

/** The drawing half of the spectrum display: takes the newest analysis result from the display's
    queue, keeps a copy of its header for other threads, merges the detected peaks and draws one
    frame (background, peak focus, spectrum, curves, peak labels, statistics, load warning) into
    any juce::Graphics. The analyser has computed the geometry; this only colours and strokes it.

    It draws on the message thread, on the display's render thread and on the OpenGL thread. The
    drawing lock makes one drawing, one fetch or one change of the image scale happen at a time;
    the header lock guards the header copy, the colours and the frequency range for short copies
    (inside the drawing lock or alone). Consumed results go back to the analyser thread.

    Known as SpectrumDisplayComponent::SpectrumPainter.
*/
class SpectrumPainter
{
public:
    using Output = SpectrumAnalyzerAbstract::Output;
    using Peak = Output::Peak;

    /** The header fields of the newest result, as other threads read them. */
    struct Header
    {
        int width = 0;
        int height = 0;
        int channelCount = 0;
        int peaksPerChannel = 0;
        float maxLevelDb = -10000.0f;
        float inputPeakDb = -10000.0f;
        float rangeMinDb = -120.0f;
        float rangeMaxDb = 0.0f;
        bool warmingUp = true;
    };

    static constexpr int labelWidth = 39;
    static constexpr int labelHeight = 27;

    /** Joins the process-wide draw-time table and builds the glyph outlines (message thread).
        Results come from source's queue, which the thread fills. */
    SpectrumPainter (SpectrumAnalyzerThread& thread, SpectrumReciever& source, MillisecondClock clock);
    ~SpectrumPainter();

    /** Takes the newest waiting result (handing older ones and the previous one back), copies
        its header, rebuilds the statistics line (ending in extraText) and merges its peaks.
        False when the thread is not running or nothing waits. */
    bool fetchNewestOutput (const char* extraText);

    /** Draws one frame of the given logical size (scaled by the image scale). */
    void paintSpectrum (juce::Graphics& g, int width, int height);

    /** Hands the current result back and resets the header (a hidden display). */
    void releaseOutput();

    Header getHeader() const;

    void setBackgroundColours (juce::Colour top, juce::Colour bottom);

    /** The two background colours halfway between each other. */
    juce::Colour getMiddleColour() const;

    /** False, and nothing changed, when the range is the present one. */
    bool setFrequencyRange (double minHz, double maxHz);
    juce::Range<double> getFrequencyRange() const;

    /** Scale from logical to image pixels. */
    void setImageScale (float scale);
    float getImageScale() const;

    /** One step of the direct painting's repaint rate: down by 0.001 (to 0.1 at least) while all
        displays' drawing takes more than 60 % of this display's paint interval, else up (to 1 at
        most). Returns the new rate. */
    float adaptRepaintRate();
    float getRepaintRate() const;

    /** The statistics line of the last fetch. */
    juce::String getStatisticsText() const;

    /** The label box of a peak (see peakLabelBounds), with the dB range of the newest result. */
    juce::Rectangle<int> getPeakLabelBounds (int width, int height, const Peak& peak,
                                             const DisplayTransformer& geometry) const;

    /** Whether point lies on a label, walking from the loudest peak down; gives that peak's
        position (ln Hz) and level. */
    bool hitTestPeakLabel (int width, int height, juce::Point<int> point, float& position,
                           float& level) const;

    /** The position (ln Hz) of the detected peak nearest to logFrequency (the first of equally
        near ones), or -1 when no peak is detected. */
    float findNearestPeakPosition (float logFrequency) const;

    /** The box of a peak's label: labelWidth x labelHeight, centred on the peak's column (kept
        within 0 .. width) with its point on the peak's level, or at the top when it would not fit
        above it. */
    static juce::Rectangle<int> peakLabelBounds (int width, int height, const Peak& peak,
                                                 const DisplayTransformer& geometry, float rangeMinDb,
                                                 float rangeMaxDb);

    /** Fills width x height with a vertical gradient (also used by the curve view). */
    static void fillVerticalGradient (juce::Graphics& g, int width, int height, juce::Colour top,
                                      juce::Colour bottom);

    juce::CriticalSection& getDrawingLock() const noexcept { return drawingLock; }

    /** Set on configuration and skin changes; the next frame rebuilds its colours. */
    std::atomic<bool> settingsChanged{false};

private:
    void buildStatisticsText (const char* extraText);
    void mergePeaks();
    void paintPeakFocus (juce::Graphics& g, int width, int height, juce::Colour middle);
    void paintOutput (juce::Graphics& g, int width, int height, juce::Colour middle, juce::Colour bottom);
    void paintSegments (juce::Graphics& g);
    void paintCurves (juce::Graphics& g);
    void paintPeakLabels (juce::Graphics& g, int width, int height, const DisplayTransformer& geometry,
                          float rangeMinDb, float rangeMaxDb);
    void paintLabel (juce::Graphics& g, juce::Rectangle<int> box, const Peak& peak);
    void paintLoadWarning (juce::Graphics& g, int width);

    SpectrumAnalyzerThread& thread;
    SpectrumReciever& source;
    const MillisecondClock clock;

    juce::SharedResourcePointer<DrawTimeTable> drawTimes;
    const int displayId;
    float repaintRate = 1.0f;

    Output* currentOutput = nullptr;
    Header header;
    juce::Array<Peak> peakList;
    double lastPaintMs = 0.0;
    float paintIntervalMs = 0.0f;
    double minHz = 10.0, maxHz = 20.0;
    juce::Colour topColour, bottomColour;
    SpectrumColourTable colours;
    std::array<char, 512> statisticsText{};
    float analysisLoadCopy = 0.0f;
    float imageScale = 1.0f;

    GlyphOutlineCache glyphs;
    PeakLabelText labelText;
    juce::Path labelOutline;

    mutable juce::CriticalSection drawingLock;
    mutable juce::CriticalSection headerLock;

    JUCE_DECLARE_NON_COPYABLE (SpectrumPainter)
};

} // namespace VantLib
