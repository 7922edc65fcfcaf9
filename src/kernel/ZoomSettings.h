#pragma once

#include "core/Settings.h"

namespace VantLib
{

/** The zoom range of one of the impulse displays. */
class ZoomSettings : public Settings
{
public:
    explicit ZoomSettings (const juce::Identifier& type)
        : Settings (type)
    {
    }
};

} // namespace VantLib
