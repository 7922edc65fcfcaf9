/*
 * Shows a row of level meters with a dB scale, channel names and optional maximum readouts, fed
 * from a level analyser. setLevels is the regular path: it fits the number of bars to the
 * channels, hands each bar its peak, hold and RMS, and refreshes the readouts. Settings changes
 * arrive through changeListenerCallback and may rebuild the bars; resized places the bars and then
 * rebuilds the scale from their positions. The bars show as child components or, in OpenGL mode,
 * are hidden and drawn by renderMeters. The render lock guards bars and layout between these
 * paths.
 */
#include "gui/analyzer/VuMeterArrayComponent.h"

#include "analyzer/SoftShadowFrame.h"
#include "gui/analyzer/VuMeterSettings.h"
#include "shared/MessageThread.h"

#include <cmath>

namespace VantLib
{
namespace
{
juce::Colour contrastingTextOn (juce::Colour surface)
{
    return surface.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;
}

juce::String maximumText (double decibels, float lowerBound)
{
    // Minus infinity, from the logarithm of a zero level, also ends up as "-oo", as does a value
    // exactly on the bound.
    return decibels > (double) lowerBound ? juce::String (decibels, 2) : juce::String ("-oo");
}
} // namespace

VuMeterArrayComponent::VuMeterArrayComponent (bool showNames, int top, int bottom,
                                              juce::Colour fallbackColour, bool flat, bool withScale,
                                              ChannelNamesCallback* names, bool outputNames,
                                              bool clipIndicator)
    : showChannelNames (showNames)
    , topMargin (top)
    , bottomMargin (bottom)
    , labelColour (std::make_unique<SkinColourReference> ("VuMeterArrayComponentLabelColour", fallbackColour))
    , scaleColour (std::make_unique<SkinColourReference> ("VuMeterArrayComponentScaleColour", fallbackColour))
    , flatDesign (flat)
    , showScale (withScale)
    , channelNames (names)
    , useOutputNames (outputNames)
    , clipIndicatorEnabled (clipIndicator)
{
    skinStore->addChangeListener (this);

    const juce::ScopedLock sl (renderLock);
    openGLActive = false;
    openGLContext = nullptr;
    openGLActiveChanged();
}

VuMeterArrayComponent::~VuMeterArrayComponent()
{
    skinStore->removeChangeListener (this);

    if (settings != nullptr)
        settings->removeChangeListener (this);

    // Waits for a renderMeters call in progress, which draws the bars under the same lock, before
    // they are destroyed.
    const juce::ScopedLock sl (renderLock);
    bars.clear();
}

VuMeterComponent* VuMeterArrayComponent::getBar (int index) const
{
    return juce::isPositiveAndBelow (index, (int) bars.size()) ? bars[(size_t) index].get() : nullptr;
}

void VuMeterArrayComponent::setNumVuVisible (int count)
{
    if (! mayTouchComponents())
    {
        // The bars are child components, so a call from a thread that may not touch them is
        // repeated later on the message thread. Until then the old bars stay, and the safe pointer
        // turns the call into nothing if the array has been deleted meanwhile.
        juce::MessageManager::callAsync (
            [array = juce::Component::SafePointer<VuMeterArrayComponent> (this), count]
            {
                if (array != nullptr)
                    array->setNumVuVisible (count);
            });
        return;
    }

    // A count of 0 or less keeps the present bars instead of clearing them.
    if (count <= 0)
        return;

    const juce::ScopedLock sl (renderLock);
    const int wanted = juce::jmin (count, maxBars);

    if (wanted != numVisible)
        showBars (wanted);
}

void VuMeterArrayComponent::showBars (int count)
{
    // A bar gets its range, design and direction here, at creation; that is why setDbRange
    // rebuilds the bars and setHangsFromZero expects that none exist yet.
    VuMeterComponent::Options options;
    options.dbFrom = dbFrom;
    options.dbTo = dbTo;
    options.flatDesign = flatDesign;
    options.clipIndicatorEnabled = clipIndicatorEnabled;
    options.hangsFromZero = hangsFromZero;
    options.openGLActive = openGLActive;

    // Bars are added but not removed when the count falls: going from 8 to 2 hides six, and going
    // back to 8 shows them again without creating any. Names count from 1.
    while ((int) bars.size() < count)
    {
        auto bar = std::make_unique<VuMeterComponent> (juce::String ((int) bars.size() + 1), options);
        bar->setSineReferenced (sineReferenced);
        addChildComponent (*bar);
        bars.push_back (std::move (bar));
    }

    numVisible = count;

    for (size_t i = 0; i < bars.size(); ++i)
        bars[i]->setVisible ((int) i < count && ! openGLActive);

    repaint();
    resized();
}

void VuMeterArrayComponent::rebuildBars()
{
    const int previous = numVisible;

    if (previous <= 0)
        return;

    bars.clear();
    bars.shrink_to_fit();
    // With the count at 0, setNumVuVisible sees a difference and creates the bars again; left at
    // its old value, the call would change nothing.
    numVisible = 0;
    setNumVuVisible (previous);
}

void VuMeterArrayComponent::setLevels (const AudioLevelAnalyzer& analyzer, int channelCount)
{
    const juce::ScopedLock sl (renderLock);
    const int measured = analyzer.getNumChannelsInLastBlock();
    // When the analyser's last block had no channels, the caller's count decides how many bars
    // appear.
    setNumVuVisible (measured != 0 ? measured : channelCount);

    if (maximaResetPending)
    {
        // A click in the label area only sets the flag; the request is passed on here, where the
        // analyser is at hand.
        analyzer.requestMaximaReset();
        maximaResetPending = false;
    }

    // A full-scale sine has a mean square of 0.5, or -3.01 dB; the 3 dB offset makes it read about
    // 0 dB, the same as its peak.
    const float rmsOffset = sineReferenced ? 3.0f : 0.0f;

    // There can be fewer bars than channels, because the count is capped at maxBars and creating
    // bars may have been put off to the message thread.
    for (int i = 0; i < juce::jmin (measured, (int) bars.size()); ++i)
    {
        auto& bar = *bars[(size_t) i];
        bar.setLevel (false, analyzer.getPeak (i), analyzer.getHold (i));
        bar.setRmsDb (10.0f * std::log10 (analyzer.getMeanSquare (i)) + rmsOffset);
    }

    if (showLabels)
        updateLabels (analyzer);
}

void VuMeterArrayComponent::setBarLevel (int index, bool inDecibels, float level, float rmsDb, float hold)
{
    const juce::ScopedLock sl (renderLock);

    if (auto* bar = getBar (index))
    {
        bar->setLevel (inDecibels, level, hold);
        bar->setRmsDb (rmsDb);
    }
}

void VuMeterArrayComponent::setDbRange (float newDbFrom, float newDbTo)
{
    // An empty or reversed range would divide by zero or turn the bars upside down.
    if (! (newDbFrom < newDbTo) || ! std::isfinite (newDbFrom) || ! std::isfinite (newDbTo))
        return;

    const juce::ScopedLock sl (renderLock);

    // Without this check, each settings message would throw away and recreate the bars even when
    // only the weighting changed.
    if (newDbFrom == dbFrom && newDbTo == dbTo)
        return;

    dbFrom = newDbFrom;
    dbTo = newDbTo;
    rebuildBars();
    updateScalePath();
    repaint();
}

void VuMeterArrayComponent::setMeterColours (const SkinColourReference& namesColour,
                                             const SkinColourReference& newScaleColour)
{
    const juce::ScopedLock sl (renderLock);
    labelColour = std::make_unique<SkinColourReference> (namesColour);
    scaleColour = std::make_unique<SkinColourReference> (newScaleColour);
    repaint();
}

void VuMeterArrayComponent::setHangsFromZero (bool shouldHang)
{
    const juce::ScopedLock sl (renderLock);
    jassert (bars.empty());
    hangsFromZero = shouldHang;
}

void VuMeterArrayComponent::setSettings (VuMeterSettings* newSettings)
{
    if (settings != nullptr)
        settings->removeChangeListener (this);

    settings = newSettings;

    if (settings != nullptr)
    {
        settings->addChangeListener (this);
        applySettings();
    }
}

void VuMeterArrayComponent::applySettings()
{
    // May recreate the bars with the old weighting, so the weighting is set on all of them
    // afterwards.
    setDbRange (settings->getDbFrom(), settings->getDbTo());

    const juce::ScopedLock sl (renderLock);
    sineReferenced = settings->isSineWeighted();

    for (auto& bar : bars)
        bar->setSineReferenced (sineReferenced);

    repaint();
}

void VuMeterArrayComponent::setShowLabels (bool shouldShow)
{
    const juce::ScopedLock sl (renderLock);
    showLabels = shouldShow;

    const auto makeLabel = [this] (const juce::String& text, juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label> (juce::String(), text);
        label->setJustificationType (justification);
        // Lets clicks and hovering through to the array, whose own mouse handlers deal with the
        // reset.
        label->setInterceptsMouseClicks (false, false);
        label->setColour (juce::Label::textColourId, labelColour->getColour());
        addAndMakeVisible (*label);
        return label;
    };

    // The five labels are made together on the first showing and then only shown or hidden, so
    // peakTitle stands for all of them.
    if (shouldShow && peakTitle == nullptr)
    {
        peakTitle = makeLabel ("Max.\nPeak", juce::Justification::centredTop);
        rmsTitle = makeLabel ("Max.\nRMS", juce::Justification::centredTop);
        peakValue = makeLabel ("-00.00", juce::Justification::centredBottom);
        rmsValue = makeLabel ("-00.00", juce::Justification::centredBottom);
        resetLabel = makeLabel ("Click to\nReset", juce::Justification::centred);
        resetLabel->setColour (juce::Label::textColourId, contrastingTextOn (labelColour->getColour()));
        resetLabel->setColour (juce::Label::backgroundColourId,
                               labelColour->getColour().withAlpha ((juce::uint8) 0x80));
        resetLabel->setVisible (false);
    }

    for (auto* label : {peakTitle.get(), rmsTitle.get(), peakValue.get(), rmsValue.get()})
        if (label != nullptr)
            label->setVisible (shouldShow);

    if (! shouldShow && resetLabel != nullptr)
        resetLabel->setVisible (false);

    // The bars start lower while the labels are shown, so they have to be laid out again.
    resized();
    repaint();
}

void VuMeterArrayComponent::updateLabels (const AudioLevelAnalyzer& analyzer)
{
    // Starting at 0, silence on all channels gives minus infinity and reads "-oo"; a highest peak
    // of 0.5 reads -6.02. The labels exist here because setLevels calls this only with showLabels
    // set.
    float highestPeak = 0.0f, highestMeanSquare = 0.0f;

    for (int i = 0; i < analyzer.getNumChannelsInLastBlock(); ++i)
    {
        highestPeak = juce::jmax (highestPeak, analyzer.getMaxPeak (i));
        highestMeanSquare = juce::jmax (highestMeanSquare, analyzer.getMaxMeanSquare (i));
    }

    const double rmsOffset = sineReferenced ? 3.0 : 0.0;
    peakValue->setText (maximumText (20.0 * std::log10 ((double) highestPeak), dbFrom),
                        juce::dontSendNotification);
    rmsValue->setText (maximumText (10.0 * std::log10 ((double) highestMeanSquare) + rmsOffset, dbFrom),
                       juce::dontSendNotification);
}

juce::StringArray VuMeterArrayComponent::getLabelTexts() const
{
    // Empty until the labels have been shown once; after that the last texts stay readable even
    // while hidden.
    if (peakValue == nullptr)
        return {};

    return {peakValue->getText(), rmsValue->getText()};
}

juce::Rectangle<int> VuMeterArrayComponent::getLabelArea() const
{
    return showLabels ? juce::Rectangle<int> (0, topMargin, getWidth(), labelAreaHeight)
                      : juce::Rectangle<int>();
}

int VuMeterArrayComponent::barsTop() const noexcept
{
    return topMargin + (showLabels ? labelAreaHeight : 0);
}

void VuMeterArrayComponent::resized()
{
    const juce::ScopedLock sl (renderLock);
    const int w = getWidth(), h = getHeight(), n = numVisible;
    // Copies for renderMeters, which needs the size that belongs to the bars' present positions.
    layoutWidth = w;
    layoutHeight = h;

    if (showLabels && peakTitle != nullptr)
    {
        auto area = getLabelArea();
        auto peakArea = area.removeFromLeft (area.getWidth() / 2);
        peakTitle->setBounds (peakArea.withHeight (labelAreaHeight / 2));
        peakValue->setBounds (peakArea.withTrimmedTop (labelAreaHeight / 2));
        rmsTitle->setBounds (area.withHeight (labelAreaHeight / 2));
        rmsValue->setBounds (area.withTrimmedTop (labelAreaHeight / 2));
        resetLabel->setBounds (getLabelArea());
    }

    if (n > 0)
    {
        const int maxBarWidth = h > w ? 200 : 50;
        // Two bars keep the scale in the gap between them; any other number needs a strip on the
        // left for it.
        const int leftMargin = showScale && n != 2 ? 16 : 0;
        const int available = w - leftMargin;
        const int rawWidth = (int) (0.8 * ((double) available / (double) n));
        const int barWidth = juce::jmin (maxBarWidth, rawWidth);
        const int barHeight = h - barsTop() - bottomMargin;
        const int slack = available - barWidth;

        for (int i = 0; i < n && i < (int) bars.size(); ++i)
        {
            int x = leftMargin;

            // Narrow bars are spread so that the last one ends at the right edge; bars at the
            // width limit are set at fixed steps from the left. For 4 bars in a component 116 wide
            // with the scale, available is 100, a bar 20 and slack 80, which puts them at 16, 42,
            // 69 and 96. With i above 0, n is at least 2, so the division is defined.
            if (i > 0)
                x += rawWidth < maxBarWidth ? juce::jmin (slack, (i * slack) / (n - 1))
                                            : i * (maxBarWidth + 16);

            juce::Rectangle<int> bounds (x, barsTop(), barWidth, barHeight);

            // Leaves a margin for the frame that paint draws around the bar, and turns sizes that
            // would become zero or negative into 0.
            if (! flatDesign)
                bounds = {x + 2, barsTop() + 1, barWidth < 5 ? 0 : barWidth - 4,
                          barHeight < 3 ? 0 : barHeight - 2};

            bars[(size_t) i]->setBounds (bounds);
        }

        // Comes last, as the scale is measured from the bounds just set.
        updateScalePath();
    }
}

void VuMeterArrayComponent::updateScalePath()
{
    const juce::ScopedLock sl (renderLock);
    scalePath.clear();
    scaleNumbers.clear();

    const int n = juce::jmin (numVisible, (int) bars.size());

    if (n == 0)
        return;

    struct Section
    {
        juce::Rectangle<int> area;
        bool numbers, leftTicks, rightTicks, ticksAcross;
    };

    std::vector<Section> sections;
    const auto first = bars[0]->getBounds();

    if (n == 2)
    {
        const auto second = bars[1]->getBounds();
        sections.push_back (
            {{first.getRight(), first.getY(), second.getX() - first.getRight(), first.getHeight()},
             true,
             true,
             true,
             false});
    }
    else
    {
        sections.push_back ({{0, first.getY(), first.getX(), first.getHeight()}, true, false, true, false});

        for (int i = 1; i < n; ++i)
        {
            const int edge = bars[(size_t) i - 1]->getRight();
            sections.push_back ({{edge, first.getY(), bars[(size_t) i]->getX() - edge, first.getHeight()},
                                 false,
                                 false,
                                 false,
                                 true});
        }
    }

    // The number of intervals follows the first section: halved while the numbers would crowd.
    const float r = dbTo - dbFrom;
    const int divisor = r >= 18.0f ? 3 : 1;
    const int m = (int) r / divisor;
    // With a range of -60 to 0, m is 20. A strip 16 wide and 200 high gives a font height of 8, so
    // a number needs 20 pixels: 200 / 20 = 10 is too little, o is halved to 10, and 200 / 10 = 20
    // fits. That leaves 11 positions, 6 dB apart. Staying at 1 or more keeps the later divisions
    // by count - 1 defined.
    int o = juce::jmax (m, 1);
    const float fontHeight = 0.5f * (float) sections.front().area.getWidth();
    const int firstHeight = sections.front().area.getHeight();

    while (fontHeight * 2.5f > (float) (firstHeight / o) && m >= 2 && o > 1)
        o = juce::jmax (1, o / 2);

    const int count = o + 1;
    const juce::Font font (juce::jlimit (0.1f, 10000.0f, fontHeight));

    for (const auto& section : sections)
    {
        const auto& area = section.area;
        const int width = area.getWidth(), height = area.getHeight();

        if (width <= 0 || height <= 0)
            continue;

        // Built along the section (x up from its bottom, y across from its left edge), then turned.
        juce::Path shapes;

        for (int i = 0; i < count; ++i)
        {
            const float value = dbFrom + (float) i * r / (float) (count - 1);

            // Marks at 0 dB and above are left out.
            if (! (value < 0.0f))
                continue;

            // The distance from the section's bottom in pixels, at most its top row. With a height
            // of 200 and 10 intervals, i = 0 gives 0, i = 1 gives 19 and i = 10 gives 199.
            int t = juce::jmin ((i * height) / (count - 1), height - 1);

            if (i != 0 && i != count - 1)
                --t;

            const float ft = (float) t, fw = (float) width;

            if (section.leftTicks)
                shapes.addRectangle (ft, 0.0f, 1.0f, fw / 4.0f);

            if (section.rightTicks)
                shapes.addRectangle (ft, 3.0f * fw / 4.0f, 1.0f, fw / 4.0f);

            if (section.ticksAcross)
                shapes.addRectangle (ft, 0.0f, 1.0f, fw);

            if (section.numbers)
            {
                char text[32];
                std::snprintf (text, sizeof (text), "%g", (double) value);
                juce::GlyphArrangement glyphs;
                glyphs.addFittedText (font, text, ft - 20.0f, 0.0f, 40.0f, fw, juce::Justification::centred,
                                      1, 0.5f);
                glyphs.createPath (shapes);

                if (&section == &sections.front())
                    scaleNumbers.push_back ({value, area.getBottom() - t - 1});
            }
        }

        // Maps (x, y) to (left + y, bottom - x), so the numbers read upwards. A mark at t = 19
        // covers the pixel row at bottom - 20, the same value scaleNumbers stores.
        scalePath.addPath (shapes, juce::AffineTransform (0.0f, 1.0f, (float) area.getX(), -1.0f, 0.0f,
                                                          (float) area.getBottom()));
    }
}

juce::String VuMeterArrayComponent::channelNameOf (int index) const
{
    if (channelNames == nullptr)
        return bars[(size_t) index]->getBarName();

    return useOutputNames ? channelNames->getOutputChannelDisplayName (index, true)
                          : channelNames->getInputChannelDisplayName (index, true);
}

void VuMeterArrayComponent::paint (juce::Graphics& g)
{
    const juce::ScopedLock sl (renderLock);

    if (! openGLActive)
        g.fillAll (background.getColour());

    if (showLabels)
    {
        g.setColour (contrastingTextOn (labelColour->getColour()).withAlpha ((juce::uint8) 0x4c));
        g.fillRect (getLabelArea());
    }

    const int n = juce::jmin (numVisible, (int) bars.size());
    g.setFont (juce::Font (juce::jlimit (1.0f, 12.0f, (float) bottomMargin)));

    for (int i = 0; i < n; ++i)
    {
        const auto b = bars[(size_t) i]->getBounds();

        if (! flatDesign)
            drawSoftShadowFrame (g, b.getX() - 2, b.getY() - 2, b.getWidth() + 4, b.getHeight() + 4, 2,
                                 juce::Colours::black.withAlpha ((juce::uint8) 0x66),
                                 juce::Colours::white.withAlpha ((juce::uint8) 0x66), true);

        if (showChannelNames)
        {
            g.setColour (labelColour->getColour());
            g.drawText (channelNameOf (i), b.getX(), getHeight() - bottomMargin, b.getWidth(), bottomMargin,
                        juce::Justification::centred, true);
        }
    }

    if (showScale && n > 0)
    {
        g.setColour (scaleColour->getColour());
        g.fillPath (scalePath);
    }
}

void VuMeterArrayComponent::mouseDown (const juce::MouseEvent& e)
{
    // The menu needs settings; without them, a popup click in the label area counts as a reset
    // click.
    if (settings != nullptr && e.mods.isPopupMenu())
    {
        auto menu = hangsFromZero ? settings->createGainReductionMenuSymmetrical (*this)
                                  : settings->createIOMeterSettingsMenu (*this, true);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
    }
    else if (showLabels && getLabelArea().contains (e.getPosition()))
    {
        const juce::ScopedLock sl (renderLock);
        maximaResetPending = true;
    }

    sendChangeMessage();
}

void VuMeterArrayComponent::mouseMove (const juce::MouseEvent& e)
{
    if (showLabels && resetLabel != nullptr)
        resetLabel->setVisible (getLabelArea().contains (e.getPosition()));
}

void VuMeterArrayComponent::mouseExit (const juce::MouseEvent&)
{
    if (resetLabel != nullptr)
        resetLabel->setVisible (false);
}

bool VuMeterArrayComponent::hitTest (int, int)
{
    // The whole area takes the mouse, gaps between the bars included.
    return true;
}

void VuMeterArrayComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The other source registered here is the skin store; paint reads the colour references anew
    // each time, so that case only asks for a repaint.
    if (settings != nullptr && source == settings)
        applySettings();
    else
        repaint();
}

void VuMeterArrayComponent::renderMeters (const MeterShaderProgram& shader)
{
    // Under the render lock: the bars stay alive while they are drawn.
    const juce::ScopedLock sl (renderLock);
    const int n = juce::jmin (numVisible, (int) bars.size());

    for (int i = 0; i < n; ++i)
    {
        auto& bar = *bars[(size_t) i];
        // The bar's position is the offset and the whole array the viewport, so all bars share one
        // coordinate system.
        bar.renderOpenGL (bar.getX(), bar.getY(), layoutWidth, layoutHeight, shader);
    }
}

void VuMeterArrayComponent::openGLActiveChanged()
{
    const juce::ScopedLock sl (renderLock);
    setOpaque (openGLActive);

    for (size_t i = 0; i < bars.size(); ++i)
    {
        // Switches the existing bars; later ones get the mode from showBars. Hiding the components
        // keeps JUCE from painting them in addition to renderMeters.
        bars[i]->setOpenGLActive (openGLActive);
        bars[i]->setVisible ((int) i < numVisible && ! openGLActive);
    }
}

} // namespace VantLib
