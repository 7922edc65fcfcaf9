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
        : Settings (type)
    {
        addDependentBroadcaster (browserBroadcaster);
    }

    /** A copy of the remembered state of the browser's folder tree; invalid when none is stored. */
    juce::ValueTree getFileBrowserOpennessState() const { return getChildTree (opennessStateKey); }

    /** Stores a copy of the tree state (an invalid one empties it); sends a change message only
        when that changed what is stored. */
    void setFileBrowserOpennessState (const juce::ValueTree& state)
    {
        const juce::ScopedLock sl (lock);

        if (! state.isValid() && ! getFileBrowserOpennessState().isValid())
            return;

        setChildTree (opennessStateKey, state.createCopy());
    }

    juce::ChangeBroadcaster browserBroadcaster;

    static inline const juce::Identifier type{"IRFileBrowserSettings"};

    /** The remembered tree's wrapper node, a child of the settings' tree. */
    static inline const juce::Identifier opennessStateKey{"FileBrowserOpennessState"};
};

} // namespace VantLib
