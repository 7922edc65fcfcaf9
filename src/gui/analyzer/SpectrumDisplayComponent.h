#pragma once

#include "analyzer/SpectrumAnalyzerThread.h"
#include "gui/analyzer/BackgroundRenderingManager.h"
#include "gui/analyzer/DbRangeAdjuster.h"
#include "gui/analyzer/ExtraScaleFacorReceiver.h"
#include "gui/analyzer/MillisecondClock.h"
#include "gui/analyzer/SpectrumImageTexture.h"
#include "gui/analyzer/SpectrumPainter.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>

namespace VantLib
{

/** The live spectrum behind the equaliser curve.

    It receives analysis results from the analyser thread, turns the newest into pixels with its
    painter and shows them in one of four render modes: painted on the message thread (1),
    painted from images that its own thread "Background Repaint" renders (2), drawn straight into
    an OpenGL context (3), or uploaded from those images as an OpenGL texture (4). It starts the
    analyser while it is showing and stops it while hidden, keeps the direct painting within a
    drawing budget shared by all displays, owns the automatic dB range, and turns mouse gestures
    into a peak-focus range for the analyser and into clicks on peak labels.

    The OpenGL modes draw with a context that its owner hands over with setOpenGLContext and to
    which the owner registers this display as the renderer.
*/
class SpectrumDisplayComponent : public SpectrumReciever,
                                 public juce::Component,
                                 public juce::ChangeListener,
                                 public juce::Timer,
                                 public juce::OpenGLRenderer,
                                 public juce::AsyncUpdater,
                                 public juce::Thread,
                                 public ExtraScaleFacorReceiver
{
public:
    using SpectrumPainter = VantLib::SpectrumPainter;
    using DbRangeAdjuster = VantLib::DbRangeAdjuster;
    using Peak = SpectrumPainter::Peak;

    enum RenderMode
    {
        directPaint = 1,
        backgroundImagePaint = 2,
        directOpenGL = 3,
        backgroundImageOpenGL = 4
    };

    /** Told about clicks on peak labels. */
    class PeakClickListener
    {
    public:
        virtual ~PeakClickListener() = default;
        virtual void peakClicked (SpectrumDisplayComponent& display, float frequencyHz, float levelDb) = 0;
    };

    /** border: a frame of that many pixels that repaints leave out. clock: the frame, paint and
        range-adjuster clock. */
    SpectrumDisplayComponent (SpectrumAnalyzerThread& thread, bool controlsAnalyzer, int border,
                              int renderMode, MillisecondClock clock = systemMillisecondClock());
    ~SpectrumDisplayComponent() override;

    /** The shown frequency range in Hz; the analyser follows it. */
    void setFrequencyRange (double minHz, double maxHz);

    void setExtraScaleFactor (double factor) override { extraScaleFactor = factor; }

    /** The context of the OpenGL modes (or null); its owner makes this display its renderer.
        Mode 4 asks the context for a frame whenever a new image is ready. */
    void setOpenGLContext (juce::OpenGLContext* context) { openGLContext = context; }

    void addPeakClickListener (PeakClickListener* listener)
    {
        peakClickListeners.addIfNotAlreadyThere (listener);
    }
    void removePeakClickListener (PeakClickListener* listener)
    {
        peakClickListeners.removeFirstMatchingValue (listener);
    }

    /** The label box of a peak for a display of the given size and geometry. */
    juce::Rectangle<int> getPeakLabelBounds (int width, int height, const Peak& peak,
                                             const DisplayTransformer& geometry) const;

    /** Whether point lies on a peak label (the loudest first); gives its position (ln Hz) and
        level (dB). */
    bool hitTestPeakLabel (int width, int height, juce::Point<int> point, float& position,
                           float& level) const;

    /** One pass of "Background Repaint" after its wake-up: takes the newest result, renders it into
        an image (with the afterglow of the previous one) and queues the image for the paint;
        notifies the display in any case. */
    void renderPass();

    /** How much of the previous frame a new one keeps at a frame rate for an afterglow falling to
        a tenth in shineThroughSeconds (0 for none). */
    static float afterglowFactor (double framesPerSecond, double shineThroughSeconds);

    int getRenderMode() const noexcept { return renderMode.load(); }
    double getFramesPerSecond() const noexcept { return framesPerSecond; }
    juce::Colour getMiddleColour() const noexcept { return juce::Colour (middleColour.load()); }
    SpectrumPainter& getPainter() noexcept { return painter; }
    DbRangeAdjuster& getRangeAdjuster() noexcept { return *rangeAdjuster; }
    BackgroundRenderingManager& getImageManager() noexcept { return imageManager; }

    // SpectrumReciever, juce::AsyncUpdater, juce::Timer, juce::Thread
    void spectrumReady() override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void run() override;

    // juce::OpenGLRenderer
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    // juce::Component, juce::ChangeListener
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The display's options, set by its owner after construction: the curve view prints the dB
        range and draws the range buttons, which then take presses; dragging selects a peak focus. */
    bool showDbRangeText = true;
    bool showDbRangeButtons = true;
    bool allowPeakFocusSelection = true;

private:
    void setRenderMode (int mode);
    bool rendersImages() const noexcept;
    bool paintsInComponent() const noexcept;
    void repaintInnerArea();
    void pushGeometry();
    void readSkinColours();
    void paintNewestImage (juce::Graphics& g);
    void addAfterglow (juce::Image& image);
    void advanceFrameClock();
    void waitForRoomForImage();
    void notifyPeakClick (float position, float level);
    void renderImageTexture();
    void renderDirectly();

    SpectrumAnalyzerThread& analyzerThread;
    double extraScaleFactor = 1.0;
    BackgroundRenderingManager imageManager;
    SpectrumPainter painter;
    std::unique_ptr<DbRangeAdjuster> rangeAdjuster;
    juce::Array<PeakClickListener*> peakClickListeners;
    const bool controlsAnalyzer;
    float repaintAccumulator = 0.0f;
    const int border;
    SkinColourReference backgroundTop{"Spectrum_Display_Background_Top"};
    SkinColourReference backgroundBottom{"Spectrum_Display_Background_Bottom"};
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;
    std::atomic<int> renderMode{-1};
    std::atomic<juce::uint32> middleColour{0};

    // OpenGL modes
    juce::OpenGLContext* openGLContext = nullptr;
    std::unique_ptr<SpectrumImageTexture> imageTexture;

    // "Background Repaint": its frame clock and the frame the next one glows over
    const MillisecondClock clock;
    double lastFrameMs = -1.0;
    double frameIntervalMs = 1000.0 / 60.0;
    double framesPerSecond = 60.0;
    juce::Image previousImage;

    JUCE_DECLARE_NON_COPYABLE (SpectrumDisplayComponent)
};

} // namespace VantLib
