#include "kernel/ZoomSettings.h"

#include <cmath>

namespace VantLib
{
namespace
{
const juce::Identifier zoomStartPositionKey{"ZoomStartPosition"};
const juce::Identifier zoomEndPositionKey{"ZoomEndPosition"};

double finiteZoomFraction (double value, double fallback) noexcept
{
    return juce::jlimit (0.0, 1.0, std::isfinite (value) ? value : fallback);
}
} // namespace

ZoomRange ZoomSettings::getZoomRange() const
{
    const juce::ScopedLock sl (lock);

    ZoomRange range;
    range.start = finiteZoomFraction (getDoubleProperty (zoomStartPositionKey, 0.0), 0.0);
    range.end = finiteZoomFraction (getDoubleProperty (zoomEndPositionKey, 1.0), 1.0);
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
    addMissingPropertyUncounted (zoomStartPositionKey, 0.0);
    return getPropertyAsValue (zoomStartPositionKey);
}

juce::Value ZoomSettings::getZoomEndValue()
{
    const juce::ScopedLock sl (lock);
    addMissingPropertyUncounted (zoomEndPositionKey, 1.0);
    return getPropertyAsValue (zoomEndPositionKey);
}

} // namespace VantLib
