/*
 * Ties a juce::Value to one property of a ValueTree: reads and writes hold the settings' lock, and
 * the tree's property callbacks become change messages to the value's listeners.
 */
#include "core/ValueTreePropertyValueSourceVant.h"

namespace VantLib
{

Settings::ValueTreePropertyValueSourceVant::ValueTreePropertyValueSourceVant (
    Settings& owner, const juce::ValueTree& treeToUse, const juce::Identifier& propertyToUse)
    : settings (owner)
    , tree (treeToUse)
    , property (propertyToUse)
{
    const juce::ScopedLock sl (settings.lock);
    tree.addListener (this);
}

Settings::ValueTreePropertyValueSourceVant::~ValueTreePropertyValueSourceVant()
{
    const juce::ScopedLock sl (settings.lock);
    tree.removeListener (this);
}

juce::var Settings::ValueTreePropertyValueSourceVant::getValue() const
{
    const juce::ScopedLock sl (settings.lock);
    return tree[property];
}

void Settings::ValueTreePropertyValueSourceVant::setValue (const juce::var& newValue)
{
    const juce::ScopedLock sl (settings.lock);
    // The undo manager is null, so the write cannot be undone. The tree calls its listeners from
    // inside this call, while the lock is still held.
    tree.setProperty (property, newValue, undoManager);
}

void Settings::ValueTreePropertyValueSourceVant::valueTreePropertyChanged (
    juce::ValueTree& changedTree, const juce::Identifier& changedProperty)
{
    // A tree's listener also hears property changes in its subtrees, hence the comparison of the
    // tree itself. The message is sent asynchronously, so value listeners do not run inside the
    // write.
    if (changedTree == tree && changedProperty == property)
        sendChangeMessage (updateSynchronously);
}

} // namespace VantLib
