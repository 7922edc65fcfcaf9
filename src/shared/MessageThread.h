#pragma once

#include <juce_events/juce_events.h>

namespace VantLib
{

/** True on the message thread of an existing message manager; never creates one. */
inline bool isThisTheMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

/** True where the caller may touch components: on the message thread, or while the calling
    thread holds the message manager's lock (JUCE's VST3 wrapper builds the editor so, before it
    makes the host's thread the message thread). Never creates a message manager. */
inline bool mayTouchComponents()
{
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}

} // namespace VantLib
