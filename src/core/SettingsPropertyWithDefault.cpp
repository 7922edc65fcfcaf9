/*
 * Puts a second value source in front of a stored settings property, so that readers see a default
 * where nothing usable is stored. Each read evaluates the stored value afresh, a write goes
 * through only if it differs from what is shown, and changes of the stored value are relayed to
 * listeners of the outer value.
 */
#include "core/SettingsPropertyWithDefault.h"

namespace VantLib
{
namespace
{
class SettingsPropertyWithDefaultSource : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    SettingsPropertyWithDefaultSource (const juce::Value& storedValue, const juce::var& defaultToShow,
                                       std::function<bool (const juce::var&)> usable)
        : stored (storedValue)
        , defaultValue (defaultToShow)
        , isUsable (std::move (usable))
    {
        stored.addListener (this);
    }

    ~SettingsPropertyWithDefaultSource() override { stored.removeListener (this); }

    juce::var getValue() const override
    {
        auto value = stored.getValue();
        // The void test comes first, so isUsable is not asked about a missing property; an empty
        // isUsable accepts whatever is stored.
        return value.isVoid() || (isUsable != nullptr && ! isUsable (value)) ? defaultValue : value;
    }

    // With default 5 and nothing stored, setting 5 stores nothing and setting 7 stores 7. Setting
    // 5 after that does store 5, because 7 is now what shows.
    void setValue (const juce::var& newValue) override
    {
        // A view writing back what it shows (the default of a missing property) stores nothing.
        if (newValue == getValue())
            return;

        stored = newValue;
    }

private:
    void valueChanged (juce::Value&) override { sendChangeMessage (false); }

    juce::Value stored;
    const juce::var defaultValue;
    const std::function<bool (const juce::var&)> isUsable;
};
} // namespace

juce::Value makePropertyValueWithDefault (Settings& settings, const juce::Identifier& id,
                                          const juce::var& defaultValue,
                                          std::function<bool (const juce::var&)> isUsable)
{
    return juce::Value (new SettingsPropertyWithDefaultSource (settings.getPropertyAsValue (id), defaultValue,
                                                               std::move (isUsable)));
}

} // namespace VantLib
