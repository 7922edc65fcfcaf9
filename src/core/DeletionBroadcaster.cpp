#include "core/DeletionBroadcaster.h"

namespace VantLib
{

DeletionBroadcaster::~DeletionBroadcaster()
{
    if (! listenersTold)
        tellDeletionListeners();
}

void DeletionBroadcaster::addDeletionListener (Listener* listener)
{
    deletionListeners.addIfNotAlreadyThere (listener);
}

void DeletionBroadcaster::removeDeletionListener (Listener* listener)
{
    deletionListeners.removeFirstMatchingValue (listener);
}

void DeletionBroadcaster::tellDeletionListeners()
{
    // The count is read again before every step: a listener told may have removed entries.
    for (int i = deletionListeners.size() - 1; i >= 0; i = juce::jmin (i, deletionListeners.size()) - 1)
        deletionListeners.getUnchecked (i)->broadcasterDeleted (this);

    listenersTold = true;
}

} // namespace VantLib
