/*
 * Shows the analyzer's spectrum by painting in the component, by rendering images on a thread of
 * its own, or by drawing straight into an OpenGL context. New output arrives in spectrumReady,
 * which wakes the render thread or posts an async update; handleAsyncUpdate then asks for the
 * repaint. In the image modes renderPass draws into a spare image and hands it to imageManager,
 * from which paint or the OpenGL callbacks take the newest. The render mode is shared by these
 * threads, so methods load it once and work on that value. A timer ties the analysis to whether
 * the display is showing.
 */
#include "gui/analyzer/SpectrumDisplayComponent.h"

#include "analyzer/SaturatingCast.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace VantLib
{
namespace
{
const juce::Identifier shineThroughKey{"ShineTrough"};

constexpr int analyzerCheckMs = 1000;
constexpr int renderWakeUpMs = 100;
// With a sleep of 1 ms after each failed check, the render thread waits for roughly a tenth of a
// second at most.
constexpr int imageRoomChecks = 101;
// Keeps an image to at most four times as many pixels as the component has units, even on a screen
// with scale 3.
constexpr float maxImageScale = 2.0f;

/** The range buttons' areas: a column at the right edge, near the top and near the bottom. */
constexpr int buttonColumnLeft = 17, buttonColumnRight = 4;
constexpr int upperButtonTop = 5, upperButtonBottom = 17;
// The lower button is measured from the bottom and the column from the right: in a display of 300
// by 200 the column covers x 283 to 295 and the lower button y 183 to 195.
constexpr int lowerButtonTop = 17, lowerButtonBottom = 4;
} // namespace

// Members are initialised in the order of their declaration, so painter has to be declared before
// clock; otherwise it would be given a function already moved from.
SpectrumDisplayComponent::SpectrumDisplayComponent (SpectrumAnalyzerThread& thread, bool controls,
                                                    int borderWidth, int mode,
                                                    MillisecondClock millisecondClock)
    : juce::Thread ("Background Repaint")
    , analyzerThread (thread)
    , painter (thread, *this, millisecondClock)
    , controlsAnalyzer (controls)
    , border (borderWidth)
    , clock (std::move (millisecondClock))
{
    setOpaque (true);
    analyzerThread.addReceiver (*this);
    analyzerThread.getConfiguration().addChangeListener (this);
    readSkinColours();
    skinStore->addChangeListener (this);
    startTimer (analyzerCheckMs);

    // Uses the member clock, since the parameter has been moved from by now.
    rangeAdjuster =
        std::make_unique<DbRangeAdjuster> (analyzerThread.getConfiguration(), analyzerThread, painter, clock);
    rangeAdjuster->startTimer (DbRangeAdjuster::tickMs);

    // Comes after the colours and the adjuster are set up, because it may start the render thread,
    // which begins to use the painter at once.
    setRenderMode (mode);
    visibilityChanged();
}

SpectrumDisplayComponent::~SpectrumDisplayComponent()
{
    stopTimer();

    if (controlsAnalyzer)
        analyzerThread.stopAnalysis();

    skinStore->removeChangeListener (this);
    analyzerThread.removeReceiver (*this);
    analyzerThread.getConfiguration().removeChangeListener (this);

    openGLContext = nullptr;

    // In directPaint no render thread runs. From another mode this call waits for the thread to
    // end before the members it draws with are destroyed.
    if (renderMode.load() != directPaint)
        setRenderMode (directPaint);

    imageTexture.reset();
    // Has to follow the end of the render thread, whose last pass may still have posted an update.
    cancelPendingUpdate();
}

//==============================================================================
void SpectrumDisplayComponent::setRenderMode (int mode)
{
    // A pass under way is waited for, never killed; its waits look at the request.
    stopThread (-1);
    // Written between stopping and starting: no pass sees the mode change under it, and run finds
    // the new mode in its first loop test.
    renderMode = mode;

    if (rendersImages())
        startThread();
}

bool SpectrumDisplayComponent::rendersImages() const noexcept
{
    const int mode = renderMode.load();
    return mode == backgroundImagePaint || mode == backgroundImageOpenGL;
}

bool SpectrumDisplayComponent::paintsInComponent() const noexcept
{
    const int mode = renderMode.load();
    return mode == directPaint || mode == backgroundImagePaint;
}

void SpectrumDisplayComponent::repaintInnerArea()
{
    if (border == 0)
    {
        repaint();
        return;
    }

    const auto inner = getLocalBounds().reduced (border);

    if (! inner.isEmpty())
        repaint (inner);
}

void SpectrumDisplayComponent::setFrequencyRange (double minHz, double maxHz)
{
    if (! painter.setFrequencyRange (minHz, maxHz))
        return;

    pushGeometry();

    if (paintsInComponent())
        repaintInnerArea();
}

void SpectrumDisplayComponent::pushGeometry()
{
    const auto range = painter.getFrequencyRange();
    // The frequency axis is passed as natural logarithms: 20 Hz to 20 kHz becomes about 2.996 to
    // 9.903. Both ends must be above 0 Hz for this to be finite.
    analyzerThread.setDisplayTransformer (
        {getWidth(), getHeight(), (float) std::log (range.getStart()), (float) std::log (range.getEnd())});
}

void SpectrumDisplayComponent::resized()
{
    pushGeometry();
}

void SpectrumDisplayComponent::readSkinColours()
{
    const auto top = backgroundTop.getColour(), bottom = backgroundBottom.getColour();
    painter.setBackgroundColours (top, bottom);
    middleColour = top.interpolatedWith (bottom, 0.5f).getARGB();
}

void SpectrumDisplayComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &analyzerThread.getConfiguration())
    {
        painter.settingsChanged = true;
    }
    else if (source == &skinStore->getChangeBroadcaster())
    {
        // The painter gets the new background before the flag is raised, so a frame that sees the
        // flag also finds the new colours.
        readSkinColours();
        painter.settingsChanged = true;
    }
}

//==============================================================================
void SpectrumDisplayComponent::spectrumReady()
{
    const int mode = renderMode.load();

    // With input, the render thread is woken and posts the async update itself once its pass is
    // done. Without input, the image modes go on to the update below, so that a component that
    // paints itself can show the background.
    if ((mode == backgroundImagePaint || mode == backgroundImageOpenGL) && analyzerThread.isInputSeen())
    {
        notify();
        return;
    }

    if (mode != directOpenGL)
        triggerAsyncUpdate();
}

void SpectrumDisplayComponent::handleAsyncUpdate()
{
    const int mode = renderMode.load();

    if (! analyzerThread.isInputSeen())
    {
        if (paintsInComponent())
            repaintInnerArea();

        return;
    }

    if (mode == backgroundImagePaint)
    {
        repaintInnerArea();
    }
    else if (mode == backgroundImageOpenGL)
    {
        if (openGLContext != nullptr)
            openGLContext->triggerRepaint();
    }
    else if (mode == directPaint && painter.fetchNewestOutput (""))
    {
        // Collects fractions of a repaint. If adaptRepaintRate returned 0.4 each time, the sum
        // would go 0.4, 0.8, 1.2: the third output repaints and 0.2 is carried over.
        repaintAccumulator += painter.adaptRepaintRate();

        if (repaintAccumulator >= 1.0f)
        {
            repaintInnerArea();
            repaintAccumulator -= std::floor (repaintAccumulator);
        }
    }
}

void SpectrumDisplayComponent::timerCallback()
{
    // A display that does not control the analyzer leaves starting and stopping to others.
    if (! controlsAnalyzer)
        return;

    // Hiding a parent or minimising the window does not call visibilityChanged here, so this check
    // also has to run from the timer.
    if (isShowing())
    {
        if (! analyzerThread.isThreadRunning())
            analyzerThread.updateAnalyzer();

        return;
    }

    analyzerThread.stopAnalysis();
    painter.releaseOutput();
}

void SpectrumDisplayComponent::visibilityChanged()
{
    timerCallback();
}

//==============================================================================
void SpectrumDisplayComponent::paint (juce::Graphics& g)
{
    switch (renderMode.load())
    {
        case directPaint:
            painter.setImageScale (1.0f);
            painter.paintSpectrum (g, getWidth(), getHeight());
            break;

        case backgroundImagePaint:
            paintNewestImage (g);
            break;

        case backgroundImageOpenGL:
            // Draws nothing, as the picture comes from renderOpenGL. The call only records the
            // screen's scale, from which renderPass sizes its next image.
            painter.setImageScale (
                juce::jmin (g.getInternalContext().getPhysicalPixelScaleFactor(), maxImageScale));
            break;

        default:
            break;
    }
}

void SpectrumDisplayComponent::paintNewestImage (juce::Graphics& g)
{
    painter.setImageScale (juce::jmin (g.getInternalContext().getPhysicalPixelScaleFactor(), maxImageScale));

    if (analyzerThread.isInputSeen())
    {
        // A repaint can come without a newer image, so the drawing below uses getCurrentImage and
        // not the result of this call.
        imageManager.takeNewestImage();

        if (const auto* image = imageManager.getCurrentImage())
        {
            // The image may stem from another component size or scale and is stretched to fit:
            // 1600 pixels across a width of 800 are drawn at 0.5. renderPass makes images at least
            // 1 pixel wide and high, so the divisions hold.
            if (g.clipRegionIntersects (getLocalBounds()))
                g.drawImageTransformed (
                    *image, juce::AffineTransform::scale ((float) getWidth() / (float) image->getWidth(),
                                                          (float) getHeight() / (float) image->getHeight()));
            return;
        }
    }

    // No input for a while, or no image yet: the background, drawn here.
    painter.setImageScale (1.0f);
    painter.paintSpectrum (g, getWidth(), getHeight());
}

//==============================================================================
void SpectrumDisplayComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    const int width = getWidth(), height = getHeight();

    // The buttons are tested first and win over a peak label beneath them. The step set here lasts
    // until mouseUp puts it back to 0.
    if (showDbRangeButtons && point.x >= width - buttonColumnLeft && point.x < width - buttonColumnRight)
    {
        if (point.y >= upperButtonTop && point.y <= upperButtonBottom)
        {
            rangeAdjuster->manualStep = 1;
            return;
        }

        if (point.y >= height - lowerButtonTop && point.y < height - lowerButtonBottom)
        {
            rangeAdjuster->manualStep = -1;
            return;
        }
    }

    float position = 0.0f, level = 0.0f;

    // A click on a label goes to the listeners and leaves the selection alone. A click elsewhere
    // sets it to -1, outside the 0 to 1 that a drag within the display sends.
    if (hitTestPeakLabel (width, height, point, position, level))
        notifyPeakClick (position, level);
    else
        analyzerThread.setSelection (-1.0f, -1.0f);
}

void SpectrumDisplayComponent::notifyPeakClick (float position, float level)
{
    // A listener may delete this component. The pointer then turns null and the loop returns
    // before it touches a member again.
    const juce::Component::SafePointer<SpectrumDisplayComponent> self (this);
    // The position is the logarithm of the frequency: 6.0868 gives about 440 Hz.
    const auto frequencyHz = (float) std::exp ((double) position);

    for (int i = peakClickListeners.size(); --i >= 0;)
    {
        // A listener may remove others: go on from the list's new end.
        i = juce::jmin (i, peakClickListeners.size() - 1);

        if (i < 0)
            break;

        peakClickListeners.getUnchecked (i)->peakClicked (*this, frequencyHz, level);

        if (self == nullptr)
            return;
    }
}

void SpectrumDisplayComponent::mouseUp (const juce::MouseEvent&)
{
    rangeAdjuster->manualStep = 0;
}

void SpectrumDisplayComponent::mouseDrag (const juce::MouseEvent& event)
{
    const int width = getWidth();

    if (width <= 0 || ! allowPeakFocusSelection)
        return;

    // Both ends are fractions of the width: a drag from x 200 to 300 in a display 800 wide gives
    // 0.25 and 0.375. The width test above prevents a division by zero.
    analyzerThread.setSelection ((float) juce::roundToInt (event.mouseDownPosition.x) / (float) width,
                                 event.position.x / (float) width);

    if (paintsInComponent())
        repaintInnerArea();
}

juce::Rectangle<int> SpectrumDisplayComponent::getPeakLabelBounds (int width, int height, const Peak& peak,
                                                                   const DisplayTransformer& geometry) const
{
    return painter.getPeakLabelBounds (width, height, peak, geometry);
}

bool SpectrumDisplayComponent::hitTestPeakLabel (int width, int height, juce::Point<int> point,
                                                 float& position, float& level) const
{
    return painter.hitTestPeakLabel (width, height, point, position, level);
}

//==============================================================================
void SpectrumDisplayComponent::run()
{
    while (! threadShouldExit() && rendersImages())
    {
        // Returns on notify or after 100 ms. A notify that comes during a pass stays signalled, so
        // the next wait returns at once and the new output is not missed.
        wait (renderWakeUpMs);

        if (! threadShouldExit())
            renderPass();
    }

    // Drops the last frame, so that a thread started later does not blend an old picture into its
    // first image.
    previousImage = {};
}

void SpectrumDisplayComponent::renderPass()
{
    std::array<char, 96> counters{};
    std::snprintf (counters.data(), counters.size(), " ImgR: %d %d %d %d P%.2f",
                   imageManager.imagesCreated.load(), imageManager.imagesDropped.load(),
                   imageManager.imagesResized.load(), imageManager.imagesSkipped.load(),
                   (double) painter.getImageScale());

    // Without new output the pass ends here, and neither an image nor an async update follows.
    if (! painter.fetchNewestOutput (counters.data()))
        return;

    // The size comes from the output's header and not from the component, which the message thread
    // may be resizing meanwhile.
    const auto newest = painter.getHeader();

    if (newest.width > 0 && newest.height > 0)
    {
        // Read once, so both sides use the same scale even if paint changes it: 800 by 300 at 1.5
        // gives an image of 1200 by 450.
        const float scale = painter.getImageScale();
        auto image = imageManager.takeSpareImage (juce::jmax (1, truncateToInt (newest.width * scale)),
                                                  juce::jmax (1, truncateToInt (newest.height * scale)));
        {
            // The inner block ends this Graphics before addAfterglow opens another on the same
            // image.
            juce::Graphics g (*image);
            painter.paintSpectrum (g, newest.width, newest.height);
        }

        // Runs before addAfterglow, which needs the updated frame rate.
        advanceFrameClock();
        addAfterglow (*image);
        waitForRoomForImage();
        imageManager.offerReadyImage (std::move (image));
    }

    triggerAsyncUpdate();
}

void SpectrumDisplayComponent::advanceFrameClock()
{
    const double now = clock();

    // The first frame only stores its time. Later ones move the interval 1 percent of the way:
    // from 40 ms, a frame of 60 ms gives 40.2. The lower bound keeps the division below finite.
    if (lastFrameMs > 0.0)
    {
        frameIntervalMs = juce::jmax (frameIntervalMs + 0.01 * (now - lastFrameMs - frameIntervalMs), 0.0001);
        framesPerSecond = 1000.0 / frameIntervalMs;
    }

    lastFrameMs = now;
}

float SpectrumDisplayComponent::afterglowFactor (double fps, double shineThroughSeconds)
{
    // Written as a negated comparison so that a NaN setting also turns the effect off.
    if (! (shineThroughSeconds > 0.0001))
        return 0.0f;

    // The factor is chosen so that light falls to a tenth after the given time: at 50 frames per
    // second and 0.5 s that is 25 frames, and 0.1 to the power 1/25 is about 0.912.
    return (float) juce::jlimit (0.0, 1.0,
                                 std::pow (0.1, 1.0 / (juce::jmax (fps, 1.0) * shineThroughSeconds)));
}

void SpectrumDisplayComponent::addAfterglow (juce::Image& image)
{
    const auto& configuration = analyzerThread.getConfiguration();
    const auto factor = afterglowFactor (framesPerSecond, configuration.readDouble (shineThroughKey, 0.0));

    if (factor <= 0.000001f)
        return;

    if (previousImage.isValid())
    {
        juce::Graphics g (image);
        // The previous frame goes over the new one: where both are opaque, a factor of 0.9 leaves
        // nine tenths old and one tenth new. As that frame already holds older ones, their share
        // shrinks by the factor each time.
        g.setOpacity (factor);
        g.drawImageTransformed (
            previousImage,
            juce::AffineTransform::scale ((float) image.getWidth() / (float) previousImage.getWidth(),
                                          (float) image.getHeight() / (float) previousImage.getHeight()));
    }

    // Shares the pixels of the image that travels on; they are never drawn into again while this
    // frame is the previous one.
    previousImage = image;
}

void SpectrumDisplayComponent::waitForRoomForImage()
{
    // The exit test lets setRenderMode stop the thread without sitting out the wait. When time
    // runs out, the caller offers the image regardless.
    for (int i = 0; i < imageRoomChecks && ! imageManager.hasRoomForReadyImage() && ! threadShouldExit(); ++i)
        juce::Thread::sleep (1);
}

//==============================================================================
void SpectrumDisplayComponent::newOpenGLContextCreated()
{
    // The mode has to be set before the context is created, or renderImageTexture finds no texture
    // and draws nothing.
    if (renderMode.load() == backgroundImageOpenGL && openGLContext != nullptr)
        imageTexture = std::make_unique<SpectrumImageTexture> (*openGLContext);
}

void SpectrumDisplayComponent::renderOpenGL()
{
    const int mode = renderMode.load();

    if (mode == directOpenGL)
        renderDirectly();
    else if (mode == backgroundImageOpenGL)
        renderImageTexture();
}

void SpectrumDisplayComponent::openGLContextClosing()
{
    // OpenGL objects have to be released while their context is still active, as it is in this
    // callback.
    imageTexture.reset();
}

void SpectrumDisplayComponent::renderImageTexture()
{
    if (imageTexture == nullptr || ! imageTexture->hasShader())
        return;

    // Uploads only when there is a newer image; otherwise the texture from an earlier frame is
    // drawn again.
    if (analyzerThread.isInputSeen())
        if (const auto* image = imageManager.takeNewestImage())
            imageTexture->upload (*image);

    if (! imageTexture->hasImage())
    {
        SpectrumImageTexture::clear (getMiddleColour());
        return;
    }

    imageTexture->draw();
}

void SpectrumDisplayComponent::renderDirectly()
{
    // Copied once, so the null test and the uses below work on the same pointer.
    auto* context = openGLContext;
    auto* target = context != nullptr ? context->getTargetComponent() : nullptr;

    if (target == nullptr)
        return;

    // The result is not tested, because the OpenGL frame has to be drawn even when no newer output
    // has come.
    painter.fetchNewestOutput ("");
    const double scale = context->getRenderingScale() * extraScaleFactor;
    const auto area = target->getLocalArea (this, getLocalBounds());

    if (area.isEmpty())
        return;

    // The context reaches from the target's left edge to this display's right edge and from the
    // target's bottom edge up to this display's top edge.
    const auto graphicsContext =
        juce::createOpenGLGraphicsContext (*context, juce::roundToInt (area.getRight() * scale),
                                           juce::roundToInt ((target->getHeight() - area.getY()) * scale));
    juce::Graphics g (*graphicsContext);
    // Moves the origin to the display's left edge: x 50 at scale 2 is 100 pixels. No vertical
    // shift is needed, since the context's top edge is already the display's.
    g.addTransform (
        juce::AffineTransform::translation ((float) juce::roundToInt (area.getX() * scale), 0.0f));
    // Not limited to maxImageScale, as no image is allocated here. The painter gets the unscaled
    // size and the scale separately.
    painter.setImageScale ((float) scale);
    painter.paintSpectrum (g, area.getWidth(), area.getHeight());
}

} // namespace VantLib
