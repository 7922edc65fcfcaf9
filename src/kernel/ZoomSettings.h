#pragma once

#include "core/Settings.h"

namespace VantLib
{

/** The visible part of a display: fractions of the full length, end − start = width. */
struct ZoomRange
{
    double start = 0.0;
    double end = 1.0;
    double width = 1.0;
};

/** The zoom range of one of the impulse displays: "ZoomStartPosition" and "ZoomEndPosition",
    fractions of the full length, written by the zoom bar and read by the display. */
class ZoomSettings : public Settings
{
public:
    explicit ZoomSettings (const juce::Identifier& type)
        : Settings (type)
    {
    }

    /** The stored range made usable: both ends within [0, 1] (a value that is not a number reads as
        its default) and at least 0.001 wide, so that no display maps through an empty range. */
    ZoomRange getZoomRange() const;

    /** Values bound to the two properties; a missing property shows its default (0, respectively
        1) and stays missing until the value is set. */
    juce::Value getZoomStartValue();
    juce::Value getZoomEndValue();

    static constexpr double minimumWidth = 0.001;
};

} // namespace VantLib
