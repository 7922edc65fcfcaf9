/*
 * Reads the two stored zoom ends as one usable range and offers bound values for the same
 * properties, with the same defaults.
 */
#include "kernel/ZoomSettings.h"

#include "core/SettingsPropertyWithDefault.h"

#include <cmath>

namespace VantLib
{
namespace
{
const juce::Identifier zoomStartPositionKey{"ZoomStartPosition"};
const juce::Identifier zoomEndPositionKey{"ZoomEndPosition"};

double finiteZoomFraction (double value, double fallback) noexcept
{
    // Tested before limiting, since comparisons do not catch a NaN. An infinite value also reads
    // as the fallback.
    return juce::jlimit (0.0, 1.0, std::isfinite (value) ? value : fallback);
}
} // namespace

ZoomRange ZoomSettings::getZoomRange() const
{
    // Held over both reads, so that a writer using this lock cannot change one end between them.
    const juce::ScopedLock sl (lock);

    ZoomRange range;
    range.start = finiteZoomFraction (getDoubleProperty (zoomStartPositionKey, 0.0), 0.0);
    range.end = finiteZoomFraction (getDoubleProperty (zoomEndPositionKey, 1.0), 1.0);
    range.width = range.end - range.start;

    // Also catches ends in the wrong order: 0.6 and 0.2 become 0.6 to 0.601. Near the top the
    // range moves down instead, so 0.9995 twice becomes 0.999 to 1.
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
    return makePropertyValueWithDefault (*this, zoomStartPositionKey, 0.0);
}

juce::Value ZoomSettings::getZoomEndValue()
{
    return makePropertyValueWithDefault (*this, zoomEndPositionKey, 1.0);
}

} // namespace VantLib
