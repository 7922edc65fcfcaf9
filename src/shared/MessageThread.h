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

} // namespace VantLib
