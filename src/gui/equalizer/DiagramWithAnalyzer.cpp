/*
 * Shows gain curves and a spectrum in one axes frame and ties the curves' gain range to the level
 * span of the analyser configuration. The constructor hands both views to the frame and keeps raw
 * pointers to them. A configuration change then runs followDisplayRange(), which rescales the
 * curves, and the destructor ends these calls before the frame goes.
 */
#include "gui/equalizer/DiagramWithAnalyzer.h"

#include "analyzer/SpectrumAnalyzerConfiguration.h"
#include "gui/analyzer/SpectrumDisplayComponent.h"
#include "gui/equalizer/Base.h"
#include "gui/equalizer/CurveDisplay.h"

namespace VantLib::Equalizer::GUI
{
namespace
{
constexpr int backgroundImagePaint = SpectrumDisplayComponent::backgroundImagePaint;
}

DiagramWithAnalyzer::DiagramWithAnalyzer (Base& baseToUse,
                                          SpectrumAnalyzerConfiguration& configurationToFollow,
                                          SpectrumAnalyzerThread& threadToShow, bool showAnalyzer,
                                          int diagramInset)
    : base (baseToUse)
    , configuration (configurationToFollow)
    , analyzerThread (threadToShow)
{
    auto spectrum =
        std::make_unique<SpectrumDisplayComponent> (analyzerThread, true, diagramInset, backgroundImagePaint);
    spectrum->setFrequencyRange (CurveDisplay::minFrequency, CurveDisplay::maxFrequency);
    // Taken before std::move empties the unique_ptr further down.
    spectrumDisplay = spectrum.get();
    base.spectrumDisplay = spectrumDisplay;

    auto curves = std::make_unique<CurveDisplay> (base.getCore(), base);
    curves->inset = diagramInset;
    curveDisplay = curves.get();

    axesFrame =
        std::make_unique<DiagramWithAxes> (std::move (curves), std::move (spectrum), base.axesBandWidth,
                                           base.axesBandHeight, false, true, true, true);
    addAndMakeVisible (*axesFrame);

    if (showAnalyzer)
    {
        // JUCE skips painting what lies behind an opaque component, which would hide the spectrum.
        curveDisplay->setOpaque (false);
    }
    else
    {
        spectrumDisplay->setVisible (false);
        curveDisplay->setOpaque (true);
    }

    // Registered last, as followDisplayRange() dereferences curveDisplay.
    listeners.addAndInvoke (configuration, [this] { followDisplayRange(); });
}

DiagramWithAnalyzer::~DiagramWithAnalyzer()
{
    listeners.removeAllBroadcasters();

    // The base may point to another display by now, which must stay.
    if (base.spectrumDisplay == spectrumDisplay)
        base.spectrumDisplay = nullptr;

    axesFrame.reset();
}

void DiagramWithAnalyzer::resized()
{
    axesFrame->setBounds (getLocalBounds());
}

void DiagramWithAnalyzer::followDisplayRange()
{
    double span = 0.0;

    {
        // One lock spans both reads so that the two limits belong together.
        const juce::ScopedLock configurationLock (configuration.getLock());
        span = (double) configuration.getDisplayMaxDb() - (double) configuration.getDisplayMinDb();
    }

    // A span of 0 or less keeps the smallest range rather than dividing by zero.
    const auto range = juce::jmax (CurveDisplay::minGainRange, span * 0.5);

    // Limits of -80 and 10 dB give a span of 90 and a range of 45, unless minGainRange is larger.
    // An unchanged range needs no new curves.
    if (range == curveDisplay->getGainRange())
        return;

    curveDisplay->setGainRange (range);
    const auto [levelColour, frequencyColour] = curveDisplay->getCoordinateColours();
    const auto edge = (double) (float) range;
    curveDisplay->setCoordinateSystem (levelColour, frequencyColour, CurveDisplay::minFrequency,
                                       CurveDisplay::maxFrequency, -edge, edge);
    curveDisplay->updateCurves();
    curveDisplay->repaint();
}

} // namespace VantLib::Equalizer::GUI
