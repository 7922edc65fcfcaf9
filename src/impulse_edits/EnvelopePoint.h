#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace VantLib
{

/** One breakpoint of an envelope over the unit square: x runs along the impulse (0 start,
    1 end), y is the value. The start-pinned and end-pinned points keep their x. */
class EnvelopePoint
{
public:
    EnvelopePoint() = default;
    EnvelopePoint (int pointId, double xToUse, double yToUse, bool isStartPinned, bool isEndPinned);

    /** Reads an "EnvelopePoint" node as stored: no clamping; missing properties give 0 or false. */
    explicit EnvelopePoint (const juce::ValueTree& tree);

    virtual ~EnvelopePoint() = default;

    juce::ValueTree toValueTree() const;

    bool operator== (const EnvelopePoint& other) const noexcept;

    double x = 0.0;
    double y = 0.0;
    int id = 0;
    bool startPinned = false;
    bool endPinned = false;
};

} // namespace VantLib
