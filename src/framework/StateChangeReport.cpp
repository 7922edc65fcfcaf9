/*
 * Keeps a copy of the state the host is taken to know and compares the present state with it.
 * Change messages and the ends of unreported changes ask for a look, which handleAsyncUpdate puts
 * off, retries by timer or carries out. Parts made by unreported changes wait in partsToTake and
 * are copied into the kept state from the next state that can be read. The lock covers all of this
 * but is released while the host is told.
 */
#include "framework/StateChangeReport.h"

#include <utility>

// The VST 2 interface as JUCE's wrapper sees it (cmake/vst2).
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace VantLib
{
namespace
{
/** Copies the part a change made from the state it left into the one taken as the host's, where
    the part lies among its siblings there; a part missing from the host's is copied from the
    first tree on the way down that it lacks. */
void copyStatePart (const juce::ValueTree& left, juce::ValueTree& hosts,
                    const VantAudioProcessor::StatePart& part)
{
    // An empty part stands for the whole state.
    if (part.isEmpty())
    {
        hosts = left.createCopy();
        return;
    }

    // Parts can only be patched into a state once taken as a whole; before that they are dropped,
    // and start() takes everything anyway.
    if (! hosts.isValid())
        return;

    auto from = left, into = hosts;
    int depth = 0;

    // For a part a, b, c and a host's state that has a but no b, the walk stops inside a at depth
    // 1, and b is then copied with all it contains.
    for (; depth < part.size() - 1 && into.getChildWithName (part[depth]).isValid(); ++depth)
    {
        from = from.getChildWithName (part[depth]);
        into = into.getChildWithName (part[depth]);
    }

    const auto made = from.getChildWithName (part[depth]);
    const auto replaced = into.getChildWithName (part[depth]);
    // The replaced child's place is kept; a new child gets the index it has in the state left. A
    // part that the change removed is only taken out.
    const int index = replaced.isValid() ? into.indexOf (replaced) : from.indexOf (made);
    into.removeChild (replaced, nullptr);

    if (made.isValid())
        into.addChild (made.createCopy(), index, nullptr);
}
} // namespace

VantAudioProcessor::StateChangeReport::StateChangeReport (VantAudioProcessor& owner)
    : processor (owner)
{
}

VantAudioProcessor::StateChangeReport::~StateChangeReport()
{
    stop();
}

void VantAudioProcessor::StateChangeReport::start (const juce::Array<juce::ChangeBroadcaster*>& broadcasters)
{
    for (auto* broadcaster : broadcasters)
    {
        if (broadcaster != nullptr && ! sources.contains (broadcaster))
        {
            sources.add (broadcaster);
            broadcaster->addChangeListener (this);
        }
    }

    const juce::ScopedLock sl (lock);
    // Added behind parts already waiting, so the whole state is copied last and overrides them. If
    // the state is busy now, the look asked for below takes it.
    partsToTake.add (StatePart());
    takePartsIfFree();

    if (! partsToTake.isEmpty())
        askForLook();
}

void VantAudioProcessor::StateChangeReport::stop()
{
    // The listeners go first, so that no further change message asks for a look after the pending
    // one is cancelled.
    for (auto* broadcaster : sources)
        broadcaster->removeChangeListener (this);

    sources.clear();
    cancelPendingUpdate();
    stopTimer();

    const juce::ScopedLock sl (lock);
    lookOwed = false;
}

void VantAudioProcessor::StateChangeReport::beginUnreportedChange()
{
    const juce::ScopedLock sl (lock);
    ++unreportedChanges;
}

void VantAudioProcessor::StateChangeReport::endUnreportedChange (const StateParts& madeParts)
{
    const juce::ScopedLock sl (lock);
    --unreportedChanges;
    partsToTake.addArray (madeParts);
    takePartsIfFree();

    // The exchange stands first in the condition so that the flag is cleared whether or not parts
    // are waiting. With nested changes only the last one to end asks.
    if (unreportedChanges == 0 && (std::exchange (lookPutOff, false) || ! partsToTake.isEmpty()))
        askForLook();
}

bool VantAudioProcessor::StateChangeReport::isAtRest() const
{
    const juce::ScopedLock sl (lock);
    return ! lookOwed && ! reporting && ! lookPutOff && unreportedChanges == 0 && ! isUpdatePending();
}

void VantAudioProcessor::StateChangeReport::askForLook()
{
    lookOwed = true;
    triggerAsyncUpdate();
}

void VantAudioProcessor::StateChangeReport::takePartsIfFree()
{
    if (partsToTake.isEmpty())
        return;

    // An invalid tree means the state is busy: the parts stay queued for a later call or look.
    const auto current = processor.createReportedStateIfFree();

    if (current.isValid())
        takeParts (current);
}

void VantAudioProcessor::StateChangeReport::takeParts (const juce::ValueTree& current)
{
    for (const auto& part : partsToTake)
        copyStatePart (current, reportedState, part);

    partsToTake.clear();
}

void VantAudioProcessor::StateChangeReport::setVstHostCallback (
    std::function<juce::VSTCallbackHandler::VstHostCallbackType>&& callback)
{
    vstHostCallback = std::move (callback);
}

void VantAudioProcessor::StateChangeReport::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const juce::ScopedLock sl (lock);
    askForLook();
}

void VantAudioProcessor::StateChangeReport::timerCallback()
{
    stopTimer();
    handleAsyncUpdate();
}

void VantAudioProcessor::StateChangeReport::handleAsyncUpdate()
{
    {
        const juce::ScopedLock sl (lock);

        // A look during an unreported change (a host load on another thread, or a message loop
        // run inside one) runs again once it ends.
        if (unreportedChanges > 0)
        {
            lookPutOff = true;
            return;
        }

        if (! reportedState.isValid() && partsToTake.isEmpty())
        {
            lookOwed = false;
            return;
        }

        auto current = processor.createReportedStateIfFree();

        if (! current.isValid())
        {
            // lookOwed stays set, so isAtRest answers false until a retry has read the state.
            startTimer (retryMs);
            return;
        }

        // Taken from the same tree that is compared next: differences inside these parts vanish,
        // and what remains is a change made elsewhere.
        takeParts (current);
        lookOwed = false;

        if (! reportedState.isValid() || current.isEquivalentTo (reportedState))
            return;

        reportedState = std::move (current);
        // Set in the same hold of the lock that cleared lookOwed, so isAtRest cannot find both
        // unset before the host has been told.
        reporting = true;
    }

    // Called without the lock, since a host may answer by calling back into the plug-in.
    processor.updateHostDisplay (
        juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));

    if (vstHostCallback)
        vstHostCallback (Vst2::audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);

    const juce::ScopedLock sl (lock);
    reporting = false;
}

} // namespace VantLib
