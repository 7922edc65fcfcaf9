#include "editor/SettingsBinding.h"

#include "core/SettingsPropertyWithDefault.h"

#include <cmath>

namespace
{
/** The decimals a slider shows of a value when it has no steps (JUCE's choice). */
constexpr int mostDecimals = 7;

/** The decimals that write x exactly (to a millionth of the last one), at most mostDecimals. */
int decimalsToWrite (double x)
{
    auto scaled = std::abs (x);

    for (int decimals = 0; decimals < mostDecimals; ++decimals, scaled *= 10.0)
        if (std::abs (scaled - std::round (scaled)) < 1.0e-6)
            return decimals;

    return mostDecimals;
}

/** The stored property as a slider within its range shows it. The slider takes the value in
    effect as it is, between two of its steps too, and its text shows it to the last decimal: any
    value the user sets on it then differs from the one it holds and its text, and reaches the
    property. */
class SettingsBindingSliderSource : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SettingsBindingSliderSource>;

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
        // What the slider writes back of the value it is being given is no value of the user's.
        if (updatingSlider)
            return;

        stored = newValue;
        showDecimalsOfValue();
    }

    /** Runs a change of the slider's value or range made to show the stored value. */
    template <typename Update>
    void updateSlider (Update&& update)
    {
        const juce::ScopedValueSetter<bool> updating (updatingSlider, true);
        update();
        showDecimalsOfValue();
    }

    /** The value the slider holds for one set on it: while it is given the value in effect, that
        value as it is (within the range), else the nearest of the slider's steps. */
    double legalValue (const juce::NormalisableRange<double>& steps, double value) const
    {
        return updatingSlider ? steps.getRange().clipValue (value) : steps.snapToLegalValue (value);
    }

private:
    /** The text shows the value in effect with the decimals of the slider's step, or as many more
        as the value needs. */
    void showDecimalsOfValue()
    {
        if (slider == nullptr)
            return;

        const auto step = slider->getInterval();
        const auto stepDecimals = step > 0.0 ? decimalsToWrite (step) : mostDecimals;
        slider->setNumDecimalPlacesToDisplay (
            juce::jmax (stepDecimals, decimalsToWrite ((double) getValue())));
    }

    // Called on the message thread (the stored value tells its listeners asynchronously), so the
    // slider hears of the change at once.
    void valueChanged (juce::Value&) override
    {
        updateSlider ([this] { sendChangeMessage (true); });
    }

    juce::Value stored;
    juce::Component::SafePointer<juce::Slider> slider;
    const double fallback;
    bool updatingSlider = false;
};

/** The slider's range, interval and skew, whose snapping to the interval leaves alone the value
    the binding gives the slider. */
juce::NormalisableRange<double> rangeTakingValueInEffect (const juce::Slider& slider,
                                                          const SettingsBindingSliderSource::Ptr& source)
{
    const juce::NormalisableRange<double> steps (slider.getMinimum(), slider.getMaximum(),
                                                 slider.getInterval(), slider.getSkewFactor(),
                                                 slider.isSymmetricSkew());

    juce::NormalisableRange<double> range (steps.start, steps.end, {}, {},
                                           [steps, source] (double, double, double value)
                                           { return source->legalValue (steps, value); });
    range.interval = steps.interval;
    range.skew = steps.skew;
    range.symmetricSkew = steps.symmetricSkew;
    return range;
}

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
    const SettingsBindingSliderSource::Ptr source (new SettingsBindingSliderSource (
        boundSettingsProperty (settings, key, defaultValue), slider, defaultValue));

    // The value first: a range set while the slider still showed an earlier binding would write
    // into that one.
    source->updateSlider (
        [&]
        {
            slider.getValueObject().referTo (juce::Value (source.get()));
            slider.setNormalisableRange (rangeTakingValueInEffect (slider, source));
        });
}
} // namespace SettingsBinding
