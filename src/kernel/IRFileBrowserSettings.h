#pragma once

#include "core/Settings.h"

namespace VantLib
{

/** The impulse browser's view settings. Its extra broadcaster also fires when a state load
    replaces the whole tree. */
class IRFileBrowserSettings : public Settings
{
public:
    IRFileBrowserSettings()
        : Settings ("IRFileBrowserSettings")
    {
        addDependentBroadcaster (browserBroadcaster);
    }

    juce::ChangeBroadcaster browserBroadcaster;
};

} // namespace VantLib
