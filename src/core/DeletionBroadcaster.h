#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** Tells registered listeners that its owner is going away, so that they drop their pointers to
    it. The owner tells them early in its destructor; the broadcaster's own destructor tells them
    only when nobody has yet. */
class DeletionBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void broadcasterDeleted (DeletionBroadcaster* broadcaster) = 0;
    };

    void addDeletionListener (Listener* listener);
    void removeDeletionListener (Listener* listener);

    /** Calls every listener, last registered first. A listener may remove itself (or others)
        while it is told. */
    void tellDeletionListeners();

protected:
    DeletionBroadcaster() = default;
    ~DeletionBroadcaster();

private:
    juce::Array<Listener*> deletionListeners;
    bool listenersTold = false;

    JUCE_DECLARE_NON_COPYABLE (DeletionBroadcaster)
};

} // namespace VantLib
