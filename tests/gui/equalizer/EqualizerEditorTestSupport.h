#pragma once

// What the equaliser editor's tests share: a product on the processor base with an equaliser of
// four bands after its own three parameters, the editor's base and diagram over an idle analyser
// shown in a window, and readers of the curves the display built.

#include "equalizer/BandFields.h"
#include "equalizer/EqualizerCore.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "gui/analyzer/SpectrumDisplayComponent.h"
#include "gui/equalizer/Base.h"
#include "gui/equalizer/CurveDisplay.h"
#include "gui/equalizer/DiagramWithAnalyzer.h"
#include "gui/equalizer/FilterCurveDragKnob.h"

#include "gui/SpectrumDisplayTestSupport.h"
#include "gui/WidgetTestSupport.h"
#include "skins/SkinTestSupport.h"

#include "support/CheckedAccess.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace tovi::test::equalizer_editor
{

using VantLib::Equalizer::Core;
using VantLib::Equalizer::GUI::Base;
using VantLib::Equalizer::GUI::CurveDisplay;
using VantLib::Equalizer::GUI::DiagramWithAnalyzer;
using Knob = CurveDisplay::FilterCurveDragKnob;

inline constexpr int numEditorBands = 4;
inline constexpr int diagramWidth = 1000;
inline constexpr int diagramHeight = 300;

// Filter type numbers of the core's table.
inline constexpr int standardLowShelf = 6;
inline constexpr int standardBandPass = 3;
inline constexpr int standardBell = 10;
inline constexpr int butterworthHighCut = 14;

/** How the core meets its processor: as the product's (its parameters in the processor's list),
    without a processor (the core keeps its parameters), or with indices past the processor's list. */
enum class Hosting
{
    processor,
    noProcessor,
    parametersOutsideTheList
};

/** The test product with an equaliser whose parameters follow the product's three. */
class EqualizerEditorProcessor : public TestProcessor
{
public:
    explicit EqualizerEditorProcessor (VantLib::SpectrumAnalyzerConfiguration* configuration,
                                       Hosting hosting = Hosting::processor)
        : owner (*this, hosting != Hosting::noProcessor)
        , core (owner, numEditorBands,
                getParameters().size() + (hosting == Hosting::parametersOutsideTheList ? 100 : 0),
                configuration)
    {
        if (hosting != Hosting::parametersOutsideTheList)
            core.createParameters (true, "");

        core.prepare (512, 2, 48000.0);
    }

    struct Owner : public Core::Owner
    {
        Owner (juce::AudioProcessor& p, bool hands)
            : processor (p)
            , handsParameters (hands)
        {
        }

        const juce::CriticalSection& getCallbackLock() const override { return processor.getCallbackLock(); }
        int getOversamplingFactor() const override { return 1; }
        juce::AudioProcessor* getAudioProcessor() override { return handsParameters ? &processor : nullptr; }

        juce::AudioProcessor& processor;
        const bool handsParameters;
    };

    int parameterIndex (int band, int field) const
    {
        return core.getFirstParameterIndex() + band * VantLib::Equalizer::numBandFields + field;
    }

    juce::AudioProcessorParameter& parameter (int band, int field)
    {
        return tovi::test::objectAt (getParameters(), parameterIndex (band, field));
    }

    Core::Filter& band (int index) { return core.getBand (index); }

    /** A band of the given type, the type last so that it starts at these values. */
    void setBand (int index, int type, double frequency, double gainDb = 0.0, double q = 0.7)
    {
        auto& b = band (index);
        b.setFrequency (frequency);
        b.setGain (gainDb);
        b.setQ (q);
        b.setType (type);
    }

    Owner owner;
    Core core;
};

/** The editor over an idle analyser: base, diagram (no label bands, so the curve display fills
    it), shown in a window. */
struct EqualizerEditor
{
    explicit EqualizerEditor (const std::vector<Setting>& settings = {}, Hosting hosting = Hosting::processor)
        : analyzer (settings)
        , processor (analyzer.configuration.get(), hosting)
        , base (processor.core)
    {
        base.axesBandWidth = 0;
        base.axesBandHeight = 0;
        base.channelActivationItemShown = false;
        base.panelTopOffset = 20;
        base.setDelayedSelection (true);
        diagram =
            std::make_unique<DiagramWithAnalyzer> (base, *analyzer.configuration, analyzer.thread, true, 0);
        diagram->getCurveDisplay().drawLinesAtZeroPixel = false;
        diagram->getCurveDisplay().drawOutline = false;
        diagram->setSize (diagramWidth, diagramHeight);
        host = std::make_unique<widgets::DesktopHost> (*diagram);
    }

    ~EqualizerEditor()
    {
        host.reset();
        diagram.reset();
    }

    CurveDisplay& curves() { return diagram->getCurveDisplay(); }
    Knob* knob (int band) { return curves().getKnob (band); }

    juce::Point<float> knobCentre (int band)
    {
        auto* k = knob (band);
        EXPECT_NE (k, nullptr);
        return k == nullptr ? juce::Point<float>() : k->getBounds().toFloat().getCentre();
    }

    spectrum::IdleAnalyzer analyzer;
    EqualizerEditorProcessor processor;
    Base base;
    std::unique_ptr<DiagramWithAnalyzer> diagram;
    std::unique_ptr<widgets::DesktopHost> host;
};

/** The y of a path at the vertex whose x is x (within half a pixel); nothing when none is. */
inline std::optional<float> pathLevelAt (const juce::Path& path, float x)
{
    juce::Path::Iterator it (path);

    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath ||
            it.elementType == juce::Path::Iterator::lineTo)
            if (std::abs (it.x1 - x) < 0.25f)
                return it.y1;

    return std::nullopt;
}

/** The column of a display of width w whose left edge lies nearest to a frequency. */
inline int columnOf (double hz, int w = diagramWidth)
{
    const double position = (std::log (hz) - std::log (20.0)) / (std::log (22050.0) - std::log (20.0));
    return (int) std::lround (position * w);
}

/** The frequency of a column's left edge, as the display evaluates it. */
inline double frequencyOfColumn (int column, int w = diagramWidth)
{
    return std::exp (std::log (20.0) + (std::log (22050.0) - std::log (20.0)) * column / (double) w);
}

/** dB of a curve's y on a display of height h with gain range r. */
inline double levelToDb (float y, double range = 30.0, int h = diagramHeight)
{
    return ((double) h / 2.0 - (double) y) / ((double) h / 2.0) * range;
}

inline double dbToLevel (double db, double range = 30.0, int h = diagramHeight)
{
    return (double) h / 2.0 - db / range * (double) h / 2.0;
}

/** The normalised "Frequency" control value: logarithmic over 10 ... 48000 Hz. */
inline double frequencyControl (double hz)
{
    return std::log (hz / 10.0) / std::log (4800.0);
}

} // namespace tovi::test::equalizer_editor
