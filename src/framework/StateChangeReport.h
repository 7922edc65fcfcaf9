#pragma once

#include "framework/VantAudioProcessor.h"

namespace VantLib
{

/** Tells the host when the state the chunk stores outside the host parameters has changed, so
    that it marks its project modified and saves the chunk again.

    Any change message of the listened broadcasters asks for a look on the message thread; the
    changes made before that look runs are one burst and give one report. The look compares the
    processor's reported state (the chunk without what is no change of the user's: the host
    parameters, the fresh-state flag, the editor's own layout) with the one last reported or
    loaded by the host, and reports only a difference: updateHostDisplay with a non-parameter
    state change (a VST3 host's "set dirty"), and a VST 2 host's audioMasterUpdateDisplay, which
    JUCE's VST 2 wrapper never sends for it.

    The look never waits for a lock of the state: while a build, a file read or a load holds one,
    it is tried again every retryMs.

    Nothing is reported before start(), which takes the state of that moment as the host's.
*/
class VantAudioProcessor::StateChangeReport : private juce::ChangeListener,
                                              private juce::AsyncUpdater,
                                              private juce::Timer
{
public:
    explicit StateChangeReport (VantAudioProcessor& owner);
    ~StateChangeReport() override;

    /** Listens to the broadcasters and takes the current state as the host's. */
    void start (const juce::Array<juce::ChangeBroadcaster*>& broadcasters);

    /** Detaches from every broadcaster and drops a look not yet run. */
    void stop();

    /** Around a change that is none of the user's (a state load by the host, or the plug-in's own
        start-up): nothing is reported meanwhile. At its end the parts of the state it made are
        taken as the host's, and a look put off meanwhile runs: a change the user made elsewhere
        while it ran is still reported. */
    void beginUnreportedChange();
    void endUnreportedChange (const StateParts& madeParts);

    void setVstHostCallback (std::function<juce::VSTCallbackHandler::VstHostCallbackType>&& callback);

    /** Whether no look is owed: none asked for and not yet run, none to be tried again or put
        off until an unreported change ends, none telling the host now. Any thread. After the
        change messages of the state have been delivered, every report of them has reached the
        host once this holds (StateReportQuery). */
    bool isAtRest() const;

    static constexpr int retryMs = 50;

private:
    /** Asks for a look, holding the lock. */
    void askForLook();

    /** Takes the parts waiting to be taken from the state now, when it is free. */
    void takePartsIfFree();
    void takeParts (const juce::ValueTree& current);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    VantAudioProcessor& processor;
    juce::Array<juce::ChangeBroadcaster*> sources;

    /** Guards reportedState, which a change on another thread (a host load) replaces. */
    mutable juce::CriticalSection lock;
    juce::ValueTree reportedState;
    int unreportedChanges = 0;

    // The parts of the state to take as the host's from the next state read, in the order their
    // changes ended: an unreported change may end while the state is busy.
    StateParts partsToTake;

    // Set when a look met an unreported change: it runs again once the last one ends.
    bool lookPutOff = false;

    // Set from a look's request until a look has compared the state after it; and while a look
    // tells the host, outside the lock.
    bool lookOwed = false, reporting = false;

    /** Set once by the VST 2 wrapper, on the message thread, before any report. */
    std::function<juce::VSTCallbackHandler::VstHostCallbackType> vstHostCallback;

    JUCE_DECLARE_NON_COPYABLE (StateChangeReport)
};

} // namespace VantLib
