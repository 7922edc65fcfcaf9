#pragma once

#include "core/Settings.h"

namespace VantLib
{

/** The source behind Settings::getPropertyAsValue: one property of one tree object, read and
    written under the settings object's lock. It keeps referring to the tree object it was made
    for, so a value made before Settings::replaceState neither sees nor changes the new state. */
class Settings::ValueTreePropertyValueSourceVant : public juce::Value::ValueSource,
                                                   public juce::ValueTree::Listener
{
public:
    ValueTreePropertyValueSourceVant (Settings& owner, const juce::ValueTree& treeToUse,
                                      const juce::Identifier& propertyToUse);
    ~ValueTreePropertyValueSourceVant() override;

    juce::var getValue() const override;
    void setValue (const juce::var& newValue) override;

    void valueTreePropertyChanged (juce::ValueTree& changedTree,
                                   const juce::Identifier& changedProperty) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

private:
    Settings& settings;
    juce::ValueTree tree;
    const juce::Identifier property;
    juce::UndoManager* const undoManager = nullptr;
    const bool updateSynchronously = false;

    JUCE_DECLARE_NON_COPYABLE (ValueTreePropertyValueSourceVant)
};

} // namespace VantLib
