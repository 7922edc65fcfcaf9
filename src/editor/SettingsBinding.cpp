#include "editor/SettingsBinding.h"

#include "core/SettingsPropertyWithDefault.h"

#include <cmath>

namespace
{
/** The stored property as a slider within its range shows it. */
class SettingsBindingSliderSource : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    SettingsBindingSliderSource (const juce::Value& storedValue, juce::Slider& sliderToShowIn,
                                 double fallbackValue)
        : stored (storedValue)
        , slider (&sliderToShowIn)
        , fallback (fallbackValue)
    {
        stored.addListener (this);
    }

    ~SettingsBindingSliderSource() override { stored.removeListener (this); }

    juce::var getValue() const override
    {
        const auto range = slider != nullptr ? slider->getRange() : juce::Range<double> (fallback, fallback);
        const auto value = stored.getValue();
        const auto isNumber = value.isDouble() || value.isInt() || value.isInt64();

        if (! isNumber || ! std::isfinite ((double) value))
            return range.clipValue (fallback);

        return range.clipValue ((double) value);
    }

    void setValue (const juce::var& newValue) override
    {
        // The slider writes back what it shows, snapped to its interval: no value of the user's.
        if (slider != nullptr && (double) newValue == shownBySlider ((double) getValue()))
            return;

        stored = newValue;
    }

private:
    /** The value as the slider snaps it to its interval. */
    double shownBySlider (double value) const
    {
        const juce::NormalisableRange<double> range (slider->getMinimum(), slider->getMaximum(),
                                                     slider->getInterval());
        return range.snapToLegalValue (value);
    }

    void valueChanged (juce::Value&) override { sendChangeMessage (false); }

    juce::Value stored;
    juce::Component::SafePointer<juce::Slider> slider;
    const double fallback;
};

juce::Value boundSettingsProperty (VantLib::Settings& settings, const juce::Identifier& key,
                                   const juce::var& defaultValue)
{
    return VantLib::makePropertyValueWithDefault (settings, key, defaultValue);
}
} // namespace

namespace SettingsBinding
{
void bind (VantLib::Settings& settings, const juce::Identifier& key, const juce::var& defaultValue,
           juce::Value& target)
{
    target.referTo (boundSettingsProperty (settings, key, defaultValue));
}

void bindSlider (VantLib::Settings& settings, const juce::Identifier& key, double defaultValue,
                 juce::Slider& slider)
{
    auto* source = new SettingsBindingSliderSource (boundSettingsProperty (settings, key, defaultValue),
                                                    slider, defaultValue);
    slider.getValueObject().referTo (juce::Value (source));
}
} // namespace SettingsBinding
