#include "kernel/ZoomSettings.h"

#include <cmath>

namespace VantLib
{
namespace
{
const juce::Identifier zoomStartKey{"ZoomStartPosition"};
const juce::Identifier zoomEndKey{"ZoomEndPosition"};

double finiteUnitValue (double value, double fallback) noexcept
{
    return juce::jlimit (0.0, 1.0, std::isfinite (value) ? value : fallback);
}
} // namespace

ZoomRange ZoomSettings::getZoomRange() const
{
    const juce::ScopedLock sl (lock);

    ZoomRange range;
    range.start = finiteUnitValue (getDoubleProperty (zoomStartKey, 0.0), 0.0);
    range.end = finiteUnitValue (getDoubleProperty (zoomEndKey, 1.0), 1.0);
    range.width = range.end - range.start;

    if (range.width < minimumWidth)
    {
        range.width = minimumWidth;
        range.end = range.start + minimumWidth;

        if (range.end > 1.0)
        {
            range.start = 1.0 - minimumWidth;
            range.end = 1.0;
        }
    }

    return range;
}

juce::Value ZoomSettings::getZoomStartValue()
{
    const juce::ScopedLock sl (lock);
    addMissingPropertyUncounted (zoomStartKey, 0.0);
    return getPropertyAsValue (zoomStartKey);
}

juce::Value ZoomSettings::getZoomEndValue()
{
    const juce::ScopedLock sl (lock);
    addMissingPropertyUncounted (zoomEndKey, 1.0);
    return getPropertyAsValue (zoomEndKey);
}

} // namespace VantLib
