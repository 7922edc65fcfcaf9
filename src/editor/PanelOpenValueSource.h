#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** A frame's open state as its layout key gives it, which the editor can also open for as long as
    the key stays bound without storing anything: the frames of effects that are on show open, and
    the state keeps what the user chose. A user's fold or open is stored as usual; a change of the
    key from elsewhere shows the key again.
*/
class PanelOpenValueSource : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    explicit PanelOpenValueSource (const juce::Value& storedValue);
    ~PanelOpenValueSource() override;

    /** Shows the frame open, storing nothing; never folds one. */
    void openUnstored();

    /** Whether the frame shows open though its key says folded. */
    bool isOpenedUnstored() const noexcept { return openedUnstored; }

    juce::var getValue() const override;
    void setValue (const juce::var& newValue) override;

private:
    void valueChanged (juce::Value&) override;

    juce::Value stored;
    bool openedUnstored = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelOpenValueSource)
};
