#pragma once

#include "gui/diagrams/DiagramWithAxes.h"
#include "shared/ScopedChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VantLib
{
class SpectrumAnalyzerConfiguration;
class SpectrumAnalyzerThread;
class SpectrumDisplayComponent;
} // namespace VantLib

namespace VantLib::Equalizer::GUI
{

class Base;
class CurveDisplay;

/** The equaliser's visible diagram: the curve display laid transparently over the analyser's
    spectrum display inside an axes frame, its gain range kept at half the analyser's shown level
    span. The base must outlive it. Message thread only.
*/
class DiagramWithAnalyzer : public juce::Component
{
public:
    DiagramWithAnalyzer (Base& base, SpectrumAnalyzerConfiguration& configuration,
                         SpectrumAnalyzerThread& analyzerThread, bool showAnalyzer, int diagramInset);
    ~DiagramWithAnalyzer() override;

    CurveDisplay& getCurveDisplay() const noexcept { return *curveDisplay; }
    SpectrumDisplayComponent& getSpectrumDisplay() const noexcept { return *spectrumDisplay; }
    DiagramWithAxes& getAxesFrame() const noexcept { return *axesFrame; }

    void resized() override;

private:
    void followDisplayRange();

    ScopedChangeListener listeners{"DiagramWithAnalyzer"};
    Base& base;
    SpectrumAnalyzerConfiguration& configuration;
    SpectrumAnalyzerThread& analyzerThread;
    std::unique_ptr<DiagramWithAxes> axesFrame;
    CurveDisplay* curveDisplay = nullptr;
    SpectrumDisplayComponent* spectrumDisplay = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DiagramWithAnalyzer)
};

} // namespace VantLib::Equalizer::GUI
