/*
 * Builds five sliders from one table and ties them to the parameter settings, three as decibel
 * gains and two as frequencies held as ln Hz. The table's order is that of SliderIndex, so one
 * index finds the label, key, range and slider alike. bindSettings joins the sliders to their keys
 * and runs again when stateReplacedBroadcaster reports; the on/off button takes part once
 * bindOnOffButton has stored it. resized lays the sliders out and drops the dB suffix on a narrow
 * panel.
 */
#include "editor/DampingPanel.h"

#include "core/FrequencyText.h"
#include "editor/SettingsBinding.h"
#include "editor/TwoLineLayout.h"

#include <cmath>

namespace
{
struct DampingSliderSpec
{
    const char* label;
    const char* key;
    double minimum, maximum, interval, defaultValue;
};

// The separation ranges are in ln Hz: 30 to 800 Hz becomes about 3.40 to 6.68, with the default of
// 200 Hz at 5.30. Their interval of 0 leaves the value unstepped. The lower range ends at 800 Hz
// and the upper one starts at 2000 Hz, so the two sliders cannot cross.
const DampingSliderSpec dampingSliderSpecs[] = {
    {"Low", "DampingLow", -60.0, 60.0, 0.1, 0.0},
    {"Mid", "DampingMid", -60.0, 60.0, 0.1, 0.0},
    {"High", "DampingHigh", -60.0, 60.0, 0.1, 0.0},
    {"<->", "DampingLowMidSeparationFrequenzyLog", std::log (30.0), std::log (800.0), 0.0, std::log (200.0)},
    {"<->", "DampingMidHighSeparationFrequenzyLog", std::log (2000.0), std::log (10000.0), 0.0,
     std::log (4000.0)},
};

constexpr const char* dampingBandSuffix = " dB";
} // namespace

DampingPanel::DampingPanel (VantLib::Settings& parametersToEdit)
    : parameters (parametersToEdit)
{
    for (int i = 0; i < numSliders; ++i)
    {
        const auto& spec = dampingSliderSpecs[i];
        auto* control = sliders.add (new VantLib::ParameterSlider (spec.label, false));
        auto& slider = control->getSlider();
        slider.setRange (spec.minimum, spec.maximum, spec.interval);
        slider.setDoubleClickReturnValue (true, spec.defaultValue);

        if (i >= lowMidSeparation)
        {
            control->valueToText = [] (double value) { return separationToText (value); };
            control->textToValue = [&slider] (const juce::String& text)
            { return separationFromText (text, slider.getValue()); };
        }
        else
        {
            slider.setTextValueSuffix (dampingBandSuffix);
        }

        slider.updateText();
    }

    listener.addAndInvoke (parameters.stateReplacedBroadcaster, [this] { bindSettings(); });

    for (auto* slider : sliders)
        addAndMakeVisible (slider);
}

DampingPanel::~DampingPanel()
{
    // The listener goes first: bindSettings dereferences all five sliders, which the next line
    // deletes.
    listener.removeAllBroadcasters();
    sliders.clear();
}

void DampingPanel::bindSettings()
{
    for (int i = 0; i < numSliders; ++i)
        SettingsBinding::bindSlider (parameters, dampingSliderSpecs[i].key,
                                     dampingSliderSpecs[i].defaultValue, sliders[i]->getSlider());

    if (onOffButton != nullptr)
        SettingsBinding::bind (parameters, "DampingOn", true, onOffButton->getToggleStateValue());
}

void DampingPanel::bindOnOffButton (VantLib::OnOffButton& button)
{
    onOffButton = &button;
    button.setClickingTogglesState (true);
    SettingsBinding::bind (parameters, "DampingOn", true, button.getToggleStateValue());
}

juce::String DampingPanel::separationToText (double lnHz)
{
    return VantLib::frequencyToText (std::exp (lnHz));
}

double DampingPanel::separationFromText (const juce::String& text, double currentValue)
{
    auto hz = text.getDoubleValue();

    // "1.5k" is read as 1.5, becomes 1500 Hz and is returned as about 7.31.
    if (text.containsChar ('k'))
        hz *= 1000.0;

    // ln of 0 or less, or of infinity, is no frequency the kernel build could use.
    if (! (hz > 0.0) || ! std::isfinite (hz))
        return currentValue;

    return std::log (hz);
}

void DampingPanel::resized()
{
    const auto width = getWidth();
    // Stands before the zero-width return, so a panel of width 0 loses the suffix too. A width of
    // 200 still shows it, 199 does not.
    showBandSuffix (width >= suffixMinimumWidth);

    if (width == 0)
        return;

    juce::Array<juce::Component*> components;

    for (auto* slider : sliders)
        components.add (slider);

    layoutInTwoLines (components, {-5, -5, width + 5, getHeight() + 5});
}

void DampingPanel::showBandSuffix (bool shown)
{
    const juce::String suffix (shown ? dampingBandSuffix : "");

    // Only the three bands carry a suffix; the separation sliders take their whole text from
    // valueToText.
    for (int i = lowBand; i <= highBand; ++i)
    {
        auto& slider = sliders[i]->getSlider();

        // resized comes here at each size change, so the text is rebuilt only when the suffix
        // differs.
        if (slider.getTextValueSuffix() != suffix)
        {
            slider.setTextValueSuffix (suffix);
            slider.updateText();
        }
    }
}
