#include "framework/StateChangeReport.h"

#include <utility>

// The VST 2 interface as JUCE's wrapper sees it (cmake/vst2).
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace VantLib
{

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

    takeCurrentStateAsReported();
}

void VantAudioProcessor::StateChangeReport::stop()
{
    for (auto* broadcaster : sources)
        broadcaster->removeChangeListener (this);

    sources.clear();
    cancelPendingUpdate();
    stopTimer();
}

void VantAudioProcessor::StateChangeReport::beginUnreportedChange()
{
    const juce::ScopedLock sl (lock);
    ++unreportedChanges;
}

void VantAudioProcessor::StateChangeReport::endUnreportedChange()
{
    const juce::ScopedLock sl (lock);
    --unreportedChanges;
    takeCurrentStateAsReported();
}

void VantAudioProcessor::StateChangeReport::takeCurrentStateAsReported()
{
    const juce::ScopedLock sl (lock);
    auto current = processor.createReportedStateIfFree();

    if (current.isValid())
    {
        reportedState = std::move (current);
        return;
    }

    takeNextAsReported = true;
    triggerAsyncUpdate();
}

void VantAudioProcessor::StateChangeReport::setVstHostCallback (
    std::function<juce::VSTCallbackHandler::VstHostCallbackType>&& callback)
{
    vstHostCallback = std::move (callback);
}

void VantAudioProcessor::StateChangeReport::changeListenerCallback (juce::ChangeBroadcaster*)
{
    triggerAsyncUpdate();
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

        // A look during an unreported change (a message loop run inside a host load) waits for
        // its end.
        if (unreportedChanges > 0 || (! reportedState.isValid() && ! takeNextAsReported))
            return;

        auto current = processor.createReportedStateIfFree();

        if (! current.isValid())
        {
            startTimer (retryMs);
            return;
        }

        if (std::exchange (takeNextAsReported, false))
        {
            reportedState = std::move (current);
            return;
        }

        if (current.isEquivalentTo (reportedState))
            return;

        reportedState = std::move (current);
    }

    processor.updateHostDisplay (
        juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));

    if (vstHostCallback)
        vstHostCallback (Vst2::audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
}

} // namespace VantLib
