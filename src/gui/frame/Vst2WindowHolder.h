#pragma once

#include "framework/HostIdentity.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace VantLib
{

/** The window JUCE's VST 2 wrapper holds the editor in (the editor's parent, a window of its own
    inside the host's). When the editor changes its size, the wrapper asks the host and resizes
    that window natively, but the holder itself takes the size only once the X server reports it;
    the holder's first paint after a few idle seconds puts its window back to the size it still
    has. In a host that leaves the plug-in's window alone (Qtractor), a zoom then resized only the
    host's window.
*/
struct Vst2WindowHolder
{
    /** Under the VST 2 wrapper, an editor's parent that is a window of its own takes the editor's
        size at once. Nothing elsewhere, or when the parent has that size already. */
    static void followEditor (juce::AudioProcessorEditor& editor, const HostIdentity& host);
};

} // namespace VantLib
