/*
 * Keeps the three kernel settings under one lock, so that they are stored, copied and compared as
 * a set. copyFrom ends in set, which alone stores values and detects a change. Each getter locks
 * for itself, so three getter calls in a row can mix values from before and after a set.
 */
#include "equalizer/FIRConfiguration.h"

namespace VantLib
{

int FIRConfiguration::getOrder() const
{
    const juce::ScopedLock sl (lock);
    return order;
}

int FIRConfiguration::getCalcPrecision() const
{
    const juce::ScopedLock sl (lock);
    return calcPrecision;
}

int FIRConfiguration::getWindowType() const
{
    const juce::ScopedLock sl (lock);
    return windowType;
}

void FIRConfiguration::set (int newOrder, int newCalcPrecision, int newWindowType, bool notify)
{
    bool changed = false;

    {
        const juce::ScopedLock sl (lock);
        changed = order != newOrder || calcPrecision != newCalcPrecision || windowType != newWindowType;
        order = newOrder;
        calcPrecision = newCalcPrecision;
        windowType = newWindowType;
    }

    // Sent after the inner block has released this function's hold on the lock, and not at all
    // when the same three values are stored again.
    if (changed && notify)
        sendChangeMessage();
}

void FIRConfiguration::copyFrom (const FIRConfiguration& other, bool notify)
{
    if (&other == this)
        return;

    // The locals carry the values out of both locks, and set then takes this object's lock again.
    int newOrder = 0, newCalcPrecision = 0, newWindowType = 0;

    {
        const juce::ScopedLock sl (lock);
        const juce::ScopedLock otherLock (other.lock);
        newOrder = other.order;
        newCalcPrecision = other.calcPrecision;
        newWindowType = other.windowType;
    }

    set (newOrder, newCalcPrecision, newWindowType, notify);
}

bool FIRConfiguration::hasSameValues (const FIRConfiguration& other) const
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock otherLock (other.lock);
    return order == other.order && calcPrecision == other.calcPrecision && windowType == other.windowType;
}

} // namespace VantLib
