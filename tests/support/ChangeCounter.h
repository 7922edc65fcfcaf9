#pragma once

#include <juce_events/juce_events.h>

namespace tovi::test
{

/** Counts the change messages of one broadcaster while it lives (message thread). */
struct ChangeCounter : public juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& b)
        : broadcaster (b)
    {
        broadcaster.addChangeListener (this);
    }

    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** Delivers a pending message at once, so that each change can be counted even though JUCE
        merges pending messages; returns the count. */
    int dispatch()
    {
        broadcaster.dispatchPendingMessages();
        return count;
    }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

} // namespace tovi::test
