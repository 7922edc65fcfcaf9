#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VantLib
{

/** The downward triangle of a combo box's button area: tip at (0.5, 0.6) of the area, base from
    (0.3, 0.4) to (0.7, 0.4). */
inline juce::Path createComboBoxArrow (juce::Rectangle<float> buttonArea)
{
    juce::Path arrow;
    arrow.addTriangle (buttonArea.getRelativePoint (0.5f, 0.6f), buttonArea.getRelativePoint (0.7f, 0.4f),
                       buttonArea.getRelativePoint (0.3f, 0.4f));
    return arrow;
}

} // namespace VantLib
