#pragma once

#include <limits>

namespace VantLib
{

/** What a slider class mixes in to tell the flat look how to draw its rotary knob: the value the
    value arc starts from (the lowest finite double: none, the slider's double-click value is used)
    and whether the value arc and the value marker are drawn. */
class SliderExtension
{
public:
    virtual ~SliderExtension() = default;

    double originValue = std::numeric_limits<double>::lowest();
    bool drawValueArc = true;
    bool drawValueMarker = true;
};

} // namespace VantLib
