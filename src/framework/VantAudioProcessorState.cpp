// The host state chunk: its writer and the one reader behind every state load.

#include "framework/VantAudioProcessor.h"

#include "core/PluginState.h"
#include "core/PresetIndepenentState.h"
#include "framework/FreshStateTimer.h"
#include "framework/InternalCallbacks.h"
#include "framework/StateChangeReport.h"
#include "framework/StateReportQuery.h"
#include "platform/BoundedValueTreeReader.h"

#include <cmath>
#include <new>

namespace VantLib
{
namespace
{
// Turns the whole plug-in state into one binary juce::ValueTree and reads such a chunk back.
// getStateInformation serialises what createStateTree gathers; loads pass through applyStateData,
// which in the standard format silences processing, parses and applies the tree, and then prepares
// again or resets the engine. The locks on that path are taken in the order prepareLock,
// stateLock, permanentDataLock. The permanent data and the channel count come back only from a
// host's chunk, not from a preset or an A/B switch. createReportedState builds a reduced tree
// without the parameters and the host's own choices.
constexpr int parameterRefreshDelayMs = 100;

/** In the AAX wrapper every host chunk of the first 90 s may replace the permanent data. */
constexpr juce::int64 aaxPermanentDataWindowMs = 90000;

/** "1.1.038" gives 11038; a text without digits gives 0. */
int versionNumberOf (const juce::String& versionText)
{
    return versionText.retainCharacters ("0123456789").getIntValue();
}

// Writer and reader share this key, so changing it would lose the values of stored states. A
// parameter with the ID gain gives "id_gain"; one without an ID gives its index, such as "p3".
juce::String parameterKey (juce::AudioProcessorParameter& parameter, int index)
{
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter))
        return "id_" + withId->paramID;

    return "p" + juce::String (index);
}

/** A stored normalised value; damaged data gives no value beyond 0 to 1 and no NaN. */
float normalisedValueOf (const juce::var& stored, float defaultValue)
{
    if (stored.isVoid())
        return defaultValue;

    // 1.7 becomes 1.0, while NaN and infinity give the default; the test comes first because
    // clamping does not catch a NaN.
    const auto value = static_cast<double> (stored);
    return std::isfinite (value) ? static_cast<float> (juce::jlimit (0.0, 1.0, value)) : defaultValue;
}

void replaceChild (juce::ValueTree& parent, const juce::Identifier& type, const juce::ValueTree& child)
{
    parent.removeChild (parent.getChildWithName (type), nullptr);

    if (child.isValid())
        parent.appendChild (child, nullptr);
}
} // namespace

//==============================================================================
void VantAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock stateSl (stateLock);

    if (! usesStandardStateFormat())
    {
        getCustomStateInformation (destData);
        return;
    }

    juce::MemoryBlock chunk;

    {
        // The stream trims the block to the written length when it is destroyed, so its scope must
        // end before the chunk is moved out. On this path destData is untouched until then.
        juce::MemoryOutputStream stream (chunk, false);
        createStateTree().writeToStream (stream);
    }

    destData = std::move (chunk);
}

juce::ValueTree VantAudioProcessor::createStateTree()
{
    const juce::ScopedLock stateSl (stateLock);
    juce::ValueTree root ("Data");
    root.setProperty ("StateIsFresh", stateIsFresh.load(), nullptr);
    root.setProperty ("KelvarnVersionNumber", versionNumberOf (getVersionString()), nullptr);
    root.setProperty ("MainBusNumInputChannels", getMainBusInputChannelsToSave(), nullptr);
    root.setProperty ("MainBusNumOutputChannels", getMainBusOutputChannelsToSave(), nullptr);

    juce::ValueTree processorData ("VantAudioProcessorData");

    {
        const juce::ScopedLock sl (permanentDataLock);
        permanentData.setProperty ("activePresetModified", isActivePresetModified(), nullptr);
        replaceChild (permanentData, "AuxSendState", makeAuxSendState());

        auto* independentState = getPresetIndependentState();
        replaceChild (permanentData, "PresetIndependentState",
                      independentState != nullptr ? independentState->getStateCopy() : juce::ValueTree());

        permanentData.setProperty ("forceAudioUnitHighResolution", forcesAudioUnitHighResolution(), nullptr);
        // A copy, because a ValueTree refers to shared data and a node can have only one parent;
        // the saved tree must not change with the live one.
        processorData.appendChild (permanentData.createCopy(), nullptr);
    }

    processorData.setProperty ("activeAudioChannels", activeAudioChannels.load(), nullptr);

    if (storesParametersInState())
        oversamplingConfiguration.writeToTree (processorData);

    root.appendChild (processorData, nullptr);

    juce::ValueTree parameters ("Parameters");
    parameters.setProperty ("parametersAreIDs", 1, nullptr);
    const auto& parameterList = getParameters();

    for (int i = 0; i < parameterList.size(); ++i)
    {
        auto& parameter = *parameterList.getUnchecked (i);
        parameters.setProperty (parameterKey (parameter, i), static_cast<double> (parameter.getValue()),
                                nullptr);
    }

    root.appendChild (parameters, nullptr);
    saveState (root);
    return root;
}

juce::ValueTree VantAudioProcessor::createReportedState()
{
    if (! usesStandardStateFormat())
    {
        juce::MemoryBlock chunk;
        getStateInformation (chunk);
        juce::ValueTree custom ("CustomState");
        custom.setProperty ("chunk", chunk, nullptr);
        return custom;
    }

    // createStateTree put in a copy of the permanent data, so removing entries here leaves the
    // live data alone. The child trees below refer to the same nodes as root, so edits to them
    // change root.
    auto root = createStateTree();
    root.removeProperty ("StateIsFresh", nullptr);
    root.removeChild (root.getChildWithName ("Parameters"), nullptr);

    // The buses are the host's choice, which it stores itself.
    root.removeProperty ("MainBusNumInputChannels", nullptr);
    root.removeProperty ("MainBusNumOutputChannels", nullptr);

    auto processorData = root.getChildWithName ("VantAudioProcessorData");
    auto permanent = processorData.getChildWithName ("PermanentData");
    permanent.removeProperty ("activePresetModified", nullptr);

    // A channel count the plug-in chose itself when it was prepared is none of the user's.
    if (activeAudioChannelsAutomatic)
        processorData.setProperty ("activeAudioChannels", -1, nullptr);

    // The editor's size is the user's or the host's choice of a window, no change of the sound.
    auto independent = permanent.getChildWithName ("PresetIndependentState");
    independent.removeProperty ("GuiWidth", nullptr);
    independent.removeProperty ("GuiHeight", nullptr);

    removeUnreportedState (root);
    return root;
}

juce::ValueTree VantAudioProcessor::createReportedStateIfFree()
{
    const juce::ScopedTryLock stateSl (stateLock);
    juce::ValueTree state;

    // This thread now owns stateLock and can enter it again in createReportedState. If another
    // thread holds it, the returned tree is invalid, which a caller can test with isValid().
    if (stateSl.isLocked())
        callWithStateLocksIfFree ([&] { state = createReportedState(); });

    return state;
}

//==============================================================================
void VantAudioProcessor::startReportingStateChanges (
    const juce::Array<juce::ChangeBroadcaster*>& broadcasters)
{
    auto all = broadcasters;
    all.add (&oversamplingConfiguration, getPluginState(), getPresetIndependentState());
    stateChangeReport->start (all);
}

void VantAudioProcessor::stopReportingStateChanges()
{
    stateChangeReport->stop();
}

void VantAudioProcessor::changeStateUnreported (const std::function<StateParts()>& change)
{
    stateChangeReport->beginUnreportedChange();

    // A change that throws may have made any part.
    StateParts made{StatePart()};
    // Declared after made and holding it by reference, so it runs while made still exists and
    // passes on the parts change() returned, or the starting value if change() threw.
    const juce::ScopeGuard end{[&] { stateChangeReport->endUnreportedChange (made); }};
    made = change();
}

juce::pointer_sized_int VantAudioProcessor::handleVstManufacturerSpecific (juce::int32 index,
                                                                           juce::pointer_sized_int value,
                                                                           void*, float)
{
    // Both numbers must match. A 0 therefore has two meanings for the caller: the report is not at
    // rest, or the call is not this query.
    if (index != StateReportQuery::index || value != StateReportQuery::value)
        return 0;

    return stateChangeReport->isAtRest() ? 1 : 0;
}

void VantAudioProcessor::handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback)
{
    stateChangeReport->setVstHostCallback (std::move (callback));
}

juce::ValueTree VantAudioProcessor::makeAuxSendState()
{
    juce::ValueTree state ("AuxSendState");
    AuxSend<float>::Ptr active, inactive;

    {
        const juce::ScopedLock sl (getCallbackLock());
        active = activeAuxSend;
        inactive = inactiveAuxSend;
    }

    // The active send wins if both exist; AuxSendIsActive records which kind was stored. With
    // neither, the tree stays without properties, which restoreAuxSend takes as no send.
    const auto send = active != nullptr ? active : inactive;

    if (send != nullptr)
    {
        state.setProperty ("id", send->getId(), nullptr);
        state.setProperty ("displayName", send->getDisplayName(), nullptr);
        state.setProperty ("AuxSendIsActive", active != nullptr, nullptr);
    }

    return state;
}

//==============================================================================
void VantAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The host has what it loads: that is no change to tell it about. A readable chunk replaces
    // the whole state; one that is not leaves it as it was.
    changeStateUnreported (
        [&]
        {
            const bool applied = applyStateData (data, sizeInBytes, true, false);
            return applied ? StateParts{StatePart()} : StateParts();
        });
}

bool VantAudioProcessor::applyStateData (const void* data, int sizeInBytes, bool fromHost, bool isPresetLoad)
{
    if (! usesStandardStateFormat())
    {
        {
            const juce::ScopedLock sl (stateLock);
            setCustomStateInformation (data, sizeInBytes);
            internalCallbacks->rememberLoadedValues();
        }

        stateLoadedBroadcaster.sendChangeMessage();
        return true;
    }

    bool applied = false;

    {
        beginSuspension (false);
        // Declared before the lock, so prepareLock is released before processing resumes, also
        // when the load throws.
        const juce::ScopeGuard resume{[this] { endSuspension (false); }};

        // A preparation on another thread must not read the oversampling configuration or the
        // active channel count while the load replaces them.
        const juce::ScopedLock sl (prepareLock);
        applied = readStateData (data, sizeInBytes, fromHost, isPresetLoad);

        // Before the next load can begin: what a host sends back while this one settles is
        // compared with these values.
        internalCallbacks->rememberLoadedValues();

        // A rebuild resets the engine itself in preparePrecision. Without one, a prepared engine
        // is reset here, so that it does not run on from the state before the load.
        if (! reprepareIfNeeded (false) && prepared)
            resetEngine();
    }

    // Sent after an unreadable chunk too; only the return value tells the two apart.
    stateLoadedBroadcaster.sendChangeMessage();
    return applied;
}

bool VantAudioProcessor::readStateData (const void* data, int sizeInBytes, bool fromHost, bool isPresetLoad)
{
    // Only a host load restores an aux send, so the others pass an empty shape.
    const auto sendShape = fromHost ? getAuxSendShape() : AuxSendShape();
    const juce::ScopedLock sl (stateLock);

    try
    {
        const Platform::BoundedValueTreeReader reader{maxStateDepth, maxStateBytes};
        // A negative size counts as 0; cast straight to size_t, -1 would become a huge length.
        const auto root = reader.read (data, static_cast<size_t> (juce::jmax (0, sizeInBytes)));

        if (root.isValid())
        {
            applyStateTree (root, fromHost, isPresetLoad, sendShape);
            return true;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Data too large for the memory left counts as unreadable.
    }

    stateIsFresh = false;
    return false;
}

void VantAudioProcessor::applyStateTree (const juce::ValueTree& root, bool fromHost, bool isPresetLoad,
                                         const AuxSendShape& sendShape)
{
    stateIsFresh = static_cast<bool> (root.getProperty ("StateIsFresh", false));

    if (stateIsFresh)
        freshStateTimer->startTimer (FreshStateTimer::freshStateMs);

    // Read before the processor data, because restorePermanentData uses this number. A chunk
    // without these entries gives 0 for the version and -1 for the channel counts.
    restoredVersionNumber = root.getProperty ("KelvarnVersionNumber", 0);
    restoredMainBusInputChannels = root.getProperty ("MainBusNumInputChannels", -1);
    restoredMainBusOutputChannels = root.getProperty ("MainBusNumOutputChannels", -1);

    const auto processorData = root.getChildWithName ("VantAudioProcessorData");

    if (processorData.isValid())
    {
        // A preset or an A/B switch leaves the active preset's name, the aux send and the channel
        // count of this instance alone.
        if (fromHost)
        {
            restorePermanentData (processorData, sendShape);
            restoreActiveAudioChannels (processorData.getProperty ("activeAudioChannels", -1));
        }

        if (storesParametersInState())
            oversamplingConfiguration.readFromTree (processorData);
    }

    const auto parameters = root.getChildWithName ("Parameters");

    // No Parameters child leaves the parameters to loadState; one that lacks some entries sets
    // those parameters to their defaults.
    if (parameters.isValid())
        restoreParameters (parameters, isPresetLoad);

    loadState (root, isPresetLoad);
    stateRestored (restoredVersionNumber, restoredMainBusInputChannels, restoredMainBusOutputChannels);

    if (parameters.isValid())
        parameterRefreshTimer.startTimer (parameterRefreshDelayMs);
}

void VantAudioProcessor::restorePermanentData (const juce::ValueTree& processorData,
                                               const AuxSendShape& sendShape)
{
    const juce::ScopedLock sl (permanentDataLock);

    // Elsewhere only the first valid chunk sets the permanent data. In the AAX wrapper a chunk
    // arriving 89999 ms after construction still replaces it; one at 90000 ms does so only if none
    // was restored before.
    if (wrapperType == wrapperType_AAX && millisecondClock() - constructionTimeMs < aaxPermanentDataWindowMs)
        permanentDataRestored = false;

    const auto stored = processorData.getChildWithName ("PermanentData");

    if (permanentDataRestored || ! stored.isValid())
        return;

    permanentData = stored.createCopy();
    permanentDataRestored = true;

    restoreAuxSend (permanentData.getChildWithName ("AuxSendState"), sendShape);
    // The load's own change messages and announcements follow: they settle like a picked preset's.
    beginPresetSettling (hostLoadSettleMs);
    // Must follow beginPresetSettling, which overwrites the bits with settlingBit alone; this call
    // keeps that bit and adds the stored modified flag.
    setActivePresetModified (static_cast<bool> (permanentData.getProperty ("activePresetModified", false)));

    // Filled in only where missing, so the first number stays through later saves: a chunk saved
    // by 12000 that already holds 11038 keeps 11038.
    if (static_cast<int> (permanentData.getProperty ("firstReconstructedVersionNumberID", -1)) == -1)
        permanentData.setProperty ("firstReconstructedVersionNumberID", restoredVersionNumber, nullptr);

    const bool highResolution = permanentData.getProperty ("forceAudioUnitHighResolution", true);

    if (highResolution != forceAudioUnitHighResolution)
    {
        forceAudioUnitHighResolution = highResolution;
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
    }

    // The object gets its own copy; createStateTree collects its state again on each save.
    if (auto* independentState = getPresetIndependentState())
        independentState->replaceState (
            permanentData.getChildWithName ("PresetIndependentState").createCopy());
}

void VantAudioProcessor::restoreAuxSend (const juce::ValueTree& state, const AuxSendShape& sendShape)
{
    // A missing child and one saved without a send both have no properties; the present send then
    // stays.
    if (state.getNumProperties() == 0)
        return;

    AuxSend<float>::Ptr send =
        new AuxSend<float> (static_cast<juce::int64> (state.getProperty ("id", 0)),
                            state.getProperty ("displayName", {}).toString(), sendShape.numChannels,
                            sendShape.capacity, sendShape.channelNames);

    // A send with this identifier lives elsewhere in the process (a copy of this instance):
    // this instance keeps what it had.
    if (auxManager->addSend (send) == nullptr)
        return;

    setAuxSend (send, state.getProperty ("AuxSendIsActive", false));
}

void VantAudioProcessor::restoreParameters (const juce::ValueTree& parameters, bool isPresetLoad)
{
    const bool keysAreIds = static_cast<int> (parameters.getProperty ("parametersAreIDs", 0)) == 1;
    const auto& parameterList = getParameters();

    for (int i = 0; i < parameterList.size(); ++i)
    {
        auto& parameter = *parameterList.getUnchecked (i);

        // A skipped parameter keeps its present value rather than going to its default.
        if (! shouldRestoreParameter (&parameter, isPresetLoad))
            continue;

        const juce::Identifier idKey (parameterKey (parameter, i));
        // The index key is the second choice: if "id_gain" is missing, "p3" is tried for the
        // parameter at index 3. If neither is there, stored stays void and the default applies. An
        // index key holds good only while the parameter order stays the same.
        const juce::Identifier indexKey ("p" + juce::String (i));
        juce::var stored;

        if (keysAreIds && parameters.hasProperty (idKey))
            stored = parameters[idKey];
        else if (parameters.hasProperty (indexKey))
            stored = parameters[indexKey];

        // setValue does not inform the host, unlike setValueNotifyingHost; applyStateTree starts
        // the refresh timer afterwards.
        parameter.setValue (normalisedValueOf (stored, parameter.getDefaultValue()));
    }
}

void VantAudioProcessor::restoreActiveAudioChannels (int stored)
{
    // A count chosen automatically gives way to a stored one; so does an automatic mono choice
    // made before any audio ran, even when the chunk stores none.
    if (activeAudioChannels == -1 || (activeAudioChannelsAutomatic && stored != -1))
    {
        // Automatic 2 and stored 4 give 4; automatic 2 and stored -1 stay at 2; a count set by
        // setActiveAudioChannels stays unless it is -1.
        activeAudioChannels = stored;
        activeAudioChannelsAutomatic = false;
    }

    // The automatic flag is still up here only if stored is -1, so an automatic 1 goes back to -1
    // and chooseActiveAudioChannels decides anew at the next preparation.
    if (! hasProcessedAudio && activeAudioChannels == 1 && stored != 1 && activeAudioChannelsAutomatic)
    {
        activeAudioChannels = stored;
        activeAudioChannelsAutomatic = false;
    }
}

} // namespace VantLib
