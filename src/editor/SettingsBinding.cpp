#include "editor/SettingsBinding.h"

#include <cmath>

namespace
{
/** The stored property as a slider within its range may show it. */
class SettingsBindingRangedSource : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    SettingsBindingRangedSource (const juce::Value& storedValue, juce::Range<double> rangeToShow,
                                 double fallbackValue)
        : stored (storedValue)
        , range (rangeToShow)
        , fallback (fallbackValue)
    {
        stored.addListener (this);
    }

    ~SettingsBindingRangedSource() override { stored.removeListener (this); }

    juce::var getValue() const override
    {
        const auto value = stored.getValue();
        const auto isNumber = value.isDouble() || value.isInt() || value.isInt64();

        if (! isNumber || ! std::isfinite ((double) value))
            return fallback;

        return range.clipValue ((double) value);
    }

    // The slider never writes back what it was shown, only a value the user set.
    void setValue (const juce::var& newValue) override { stored = newValue; }

private:
    void valueChanged (juce::Value&) override { sendChangeMessage (false); }

    juce::Value stored;
    const juce::Range<double> range;
    const double fallback;
};

juce::Value boundSettingsProperty (VantLib::Settings& settings, const juce::Identifier& key,
                                   const juce::var& defaultValue)
{
    const juce::ScopedLock sl (settings.lock);
    settings.addMissingPropertyUncounted (key, defaultValue);
    return settings.getPropertyAsValue (key);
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
    const juce::Range<double> range (slider.getMinimum(), slider.getMaximum());
    auto* source = new SettingsBindingRangedSource (boundSettingsProperty (settings, key, defaultValue),
                                                    range, range.clipValue (defaultValue));
    slider.getValueObject().referTo (juce::Value (source));
}
} // namespace SettingsBinding
