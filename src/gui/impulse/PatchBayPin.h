#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** One pin of a PatchBay: a small labelled square at a relative position, belonging to a
    numbered item. */
class PatchBayPin
{
public:
    /** What a cable does at the pin. */
    enum Direction
    {
        source = 0, ///< a cable leaves it
        target = 1, ///< a cable arrives
        both = 2    ///< starts a cable like a source pin, and takes one like a target pin
    };

    /** Where the label goes. */
    enum LabelPlacement
    {
        inside = 0, ///< centred in the pin
        left = 1,   ///< left of the pin, right-aligned
        right = 2   ///< right of the pin, left-aligned
    };

    virtual ~PatchBayPin() = default;

    int direction = source;
    int labelPlacement = inside;
    int pinNumber = 0;

    /** Never 0: 0 marks the free end of a cable. */
    int itemId = 0;

    juce::String label;

    /** The pin's centre, 0 to 1 across the patch bay. */
    double x = 0.0, y = 0.0;
};

} // namespace VantLib
