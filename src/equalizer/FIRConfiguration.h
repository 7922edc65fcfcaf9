#pragma once

#include <juce_events/juce_events.h>

namespace VantLib
{

/** The linear-phase kernel's settings: 2^order taps, an FFT of 2^(order + calcPrecision) points
    and the window code of the taps. Values are read and written under the lock. */
class FIRConfiguration : public juce::ChangeBroadcaster
{
public:
    static constexpr int defaultOrder = 6;
    static constexpr int defaultCalcPrecision = 0;
    static constexpr int defaultWindowType = 1;

    /** The ranges a stored configuration is clamped to: beyond them a kernel would need an FFT
        of gigabytes. */
    static constexpr int minOrder = 1;
    static constexpr int maxOrder = 15;
    static constexpr int minCalcPrecision = 0;
    static constexpr int maxCalcPrecision = 4;

    FIRConfiguration() = default;

    int getOrder() const;
    int getCalcPrecision() const;
    int getWindowType() const;

    /** Stores the three values; a change sends a change message when asked to. */
    void set (int order, int calcPrecision, int windowType, bool notify = true);

    /** Takes the other's values, holding this lock, then the other's. */
    void copyFrom (const FIRConfiguration& other, bool notify = true);

    bool hasSameValues (const FIRConfiguration& other) const;

    juce::CriticalSection lock;

private:
    int order = defaultOrder;
    int calcPrecision = defaultCalcPrecision;
    int windowType = defaultWindowType;

    JUCE_DECLARE_NON_COPYABLE (FIRConfiguration)
};

} // namespace VantLib
