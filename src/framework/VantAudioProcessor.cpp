#include "framework/VantAudioProcessor.h"

#include "framework/ChannelNameFormat.h"
#include "framework/FadeLevelJob.h"
#include "framework/FreshStateTimer.h"
#include "framework/InternalCallbacks.h"
#include "framework/PluginProperties.h"
#include "framework/PresetIndepenentState.h"
#include "framework/QueueControlThread.h"
#include "framework/ScopedParameterChangeTimer.h"
#include "platform/ProcessorFeatures.h"
#include "shared/MessageThread.h"
#include "shared/ValueTreeJson.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace VantLib
{
namespace
{
constexpr int midiBufferReserveBytes = 2048;
constexpr int controlThreadStopTimeoutMs = 3000;
constexpr int parameterRefreshDelayMs = 100;

/** "1.1.038" gives 11038; a text without digits gives 0. */
int versionNumberOf (const juce::String& versionText)
{
    return versionText.retainCharacters ("0123456789").getIntValue();
}

juce::String getWrapperSuffix (juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
        case juce::AudioProcessor::wrapperType_VST:
            return " VST";
        case juce::AudioProcessor::wrapperType_VST3:
            return " VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:
            return " AU";
        case juce::AudioProcessor::wrapperType_AudioUnitv3:
            return " AU3";
        case juce::AudioProcessor::wrapperType_AAX:
            return " AAX";
        case juce::AudioProcessor::wrapperType_Standalone:
            return " StandAlone";
        case juce::AudioProcessor::wrapperType_Unity:
            return " Unity";
        case juce::AudioProcessor::wrapperType_Undefined:
        case juce::AudioProcessor::wrapperType_LV2:
            break;
    }

    return {};
}
} // namespace

VantAudioProcessor::VantAudioProcessor (const BusesProperties& buses,
                                        OverSamplingConfiguration::Algorithm algorithm, bool filterUpsampled,
                                        bool filterDownsampled, bool usePartitionedConvolution, int factor,
                                        double cutOffNyquist, int bandlimitFilterSize, bool useMinimumPhase,
                                        int minimumPhaseOrder, int reservedValue)
    : juce::AudioProcessor (buses)
    , oversamplingConfiguration (algorithm, filterUpsampled, filterDownsampled, usePartitionedConvolution,
                                 factor, cutOffNyquist, bandlimitFilterSize, useMinimumPhase,
                                 minimumPhaseOrder, reservedValue)
    , constructionTimeMs (juce::Time::currentTimeMillis())
{
    hostIdentityProvider = [this] { return HostIdentity::ofThisProcess (hostType, wrapperType); };

    OversamplingManager<float>::create (oversampler, oversamplingConfiguration);
    OversamplingManager<double>::create (oversamplerDouble, oversamplingConfiguration);

    parameterChangeTimer = std::make_unique<ScopedParameterChangeTimer> (*this);

    freshStateTimer = std::make_unique<FreshStateTimer> (*this);
    freshStateTimer->startTimer (FreshStateTimer::freshStateMs);

    queueControlThread = std::make_unique<QueueControlThread> (*this);
    queueControlThread->startThread();

    internalCallbacks = std::make_unique<InternalCallbacks> (*this);

    positionInfo.resetToDefault();

    for (auto* midi :
         {&subBlockMidi, &splitMidiCurrent, &midiDelayCarried, &midiDelayIncoming, &midiDelayNext})
        midi->ensureSize (midiBufferReserveBytes);

    oversamplingListener.listenTo (
        oversamplingConfiguration,
        [this] {
            updateHostDisplay (
                juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
        });

    parameterRefreshTimer.callback = [this] { refreshParameters(); };
    preparationRetryTimer.callback = [this] { retryFailedPreparation(); };

    auto& vectorInstructions = Platform::vectorInstructionsEnabled();

    if (! vectorInstructions.load())
        vectorInstructions.store (Platform::getProcessorFeatures().hasSSE3);

    Platform::initialiseOnce();

    diagnostics.registerProvider ("Plugin", this, [this] { return getDiagnosticsText(); });
}

VantAudioProcessor::~VantAudioProcessor()
{
    oversamplingListener.removeAllBroadcasters();
    parameterRefreshTimer.stopTimer();
    preparationRetryTimer.stopTimer();
    tellDeletionListeners();

    internalCallbacks.reset();
    queueControlThread->stopThread (controlThreadStopTimeoutMs);

    freshStateTimer->stopTimer();
    parameterChangeTimer->stopTimer();

    // Listeners that registered meanwhile are told as well.
    tellDeletionListeners();
}

//==============================================================================
bool VantAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The hooks are the product's answers and change nothing.
    auto& self = const_cast<VantAudioProcessor&> (*this);

    const auto inputs = layouts.getMainInputChannelSet();
    const auto outputs = layouts.getMainOutputChannelSet();
    const int i = inputs.size();
    const int o = outputs.size();
    const int maxInputs = self.getMaxNumInputChannels();
    const int maxOutputs = self.getMaxNumOutputChannels();

    if (self.acceptsAnyLayoutWithinLimits())
        return i <= maxInputs && o <= maxOutputs;

    if (inputs != outputs && ! (self.duplicatesInputToExtraOutputs() && i == 1 && o == 2))
        return false;

    if (i == 0 || i > maxInputs || o > maxOutputs)
        return false;

    if (self.limitsInputToStereo() && ! hostIdentityProvider().runsWithoutPluginWrapper() && (i > 2 || o > 2))
        return false;

    return true;
}

juce::String VantAudioProcessor::getInputChannelDisplayName (int channel, bool shortForm)
{
    const juce::ScopedLock sl (prepareLock);
    return formatChannelName (inputChannelNames[channel], channel, shortForm);
}

juce::String VantAudioProcessor::getOutputChannelDisplayName (int channel, bool shortForm)
{
    const juce::ScopedLock sl (prepareLock);
    return formatChannelName (outputChannelNames[channel], channel, shortForm);
}

void VantAudioProcessor::processSubBlockDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    if (! buffer.hasBeenCleared())
        buffer.clear();
}

//==============================================================================
void VantAudioProcessor::queueJob (Job* job)
{
    // Producers never meet a full ring: it is run empty first when at most one slot is free.
    for (;;)
    {
        if (jobFifo.getFreeSpace() <= 1)
            runQueuedJobs();

        if (jobFifo.push (job))
            return;
    }
}

void VantAudioProcessor::runQueuedJobs()
{
    if (jobFifo.getNumReady() <= 0)
        return;

    const juce::ScopedLock sl (getCallbackLock());
    Job* job = nullptr;

    while (jobFifo.pop (job))
    {
        if (job == nullptr)
            continue;

        const std::unique_ptr<Job> owned (job);
        owned->execute();
    }
}

void VantAudioProcessor::fadeOut (float seconds)
{
    fade (0.0f, seconds);
}

void VantAudioProcessor::fadeIn (float seconds)
{
    fade (1.0f, seconds);
}

void VantAudioProcessor::fade (float targetLevel, float seconds)
{
    if (! isThisTheMessageThread())
        return;

    queueJob (new FadeLevelJob (*this, targetLevel, seconds));

    const auto waitMs = getFadeWaitMilliseconds (seconds, targetLevel == 0.0f);
    std::this_thread::sleep_for (std::chrono::milliseconds (waitMs));
}

int VantAudioProcessor::getFadeWaitMilliseconds (float seconds, bool isFadeOut) const
{
    constexpr float maximumExtraMs = 50.0f;
    const auto sampleRate = static_cast<float> (getSampleRate());
    float blocksMs = maximumExtraMs;

    if (sampleRate > 0.0f)
        blocksMs = (isFadeOut ? 2.0f : 1.0f) * static_cast<float> (getBlockSize()) / sampleRate * 1000.0f;

    return static_cast<int> (seconds * 1000.0f) + static_cast<int> (juce::jmin (blocksMs, maximumExtraMs));
}

//==============================================================================
void VantAudioProcessor::holdChangeGesture (int parameterIndex, int ticks)
{
    auto* parameter = getParameters()[parameterIndex];

    if (parameter == nullptr)
        return;

    const juce::ScopedLock sl (gestureLock);

    if (! pendingGestureTicks.contains (parameterIndex))
        parameter->beginChangeGesture();

    const auto held = static_cast<int> (
        std::count (pendingGestureTicks.begin(), pendingGestureTicks.end(), parameterIndex));

    for (int i = held; i < ticks; ++i)
        pendingGestureTicks.add (parameterIndex);

    if (! parameterChangeTimer->isTimerRunning())
        parameterChangeTimer->startTimer (ScopedParameterChangeTimer::tickMs);
}

bool VantAudioProcessor::getPermanentFlag (const juce::Identifier& key, bool defaultValue)
{
    const juce::ScopedLock sl (permanentDataLock);
    return permanentData.hasProperty (key) ? static_cast<bool> (permanentData[key]) : defaultValue;
}

juce::String VantAudioProcessor::getVersionText()
{
    return "v" + getVersionString() + " R" + getWrapperSuffix (wrapperType) + " 64" + "i" + " " + " plugin" +
           " " + juce::SystemStats::getJUCEVersion().replace ("JUCE", "J");
}

juce::String VantAudioProcessor::getDiagnosticsText()
{
    bool openGLEnabled = false, openGLChecked = false;

    if (auto* properties = getPluginProperties())
    {
        openGLEnabled =
            properties->propertiesFile->getBoolValue ("OpenGLEnabled", isOpenGLEnabledByDefault());
        openGLChecked = properties->propertiesFile->getBoolValue ("OpenGLChecked", false);
    }

    juce::MemoryBlock chunk;
    getStateInformation (chunk);
    const auto state = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());

    const auto yesNo = [] (bool flag) { return juce::String (flag ? "yes" : "no"); };

    return "ProductID:" + getProductNamePrefix().toString() + "\n" + "Version:" + getVersionText() + "\n" +
           "OpenGL:" + yesNo (openGLEnabled) + "\n" + "OpenGL-Check:" + yesNo (openGLChecked) + "\n" +
           "Plugin State:" + "\n" + valueTreeToJSONString (state) + "\n";
}

void VantAudioProcessor::refreshParameters()
{
    for (auto* parameter : getParameters())
    {
        const float value = parameter->getValue();
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
    }
}

void VantAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    const juce::ScopedLock sl (trackPropertiesLock);
    trackName = properties.name;
    trackColour = properties.colour.getARGB();
}

//==============================================================================
void VantAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (! usesStandardStateFormat())
    {
        getCustomStateInformation (destData);
        return;
    }

    juce::ValueTree root ("Data");
    root.setProperty ("StateIsFresh", stateIsFresh.load(), nullptr);
    root.setProperty ("KelvarnVersionNumber", versionNumberOf (getVersionString()), nullptr);
    root.setProperty ("MainBusNumInputChannels", getMainBusNumInputChannels(), nullptr);
    root.setProperty ("MainBusNumOutputChannels", getMainBusNumOutputChannels(), nullptr);

    juce::ValueTree processorData ("VantAudioProcessorData");

    {
        const juce::ScopedLock sl (permanentDataLock);
        permanentData.setProperty ("activePresetModified", activePresetModified.load(), nullptr);

        permanentData.removeChild (permanentData.getChildWithName ("AuxSendState"), nullptr);
        permanentData.appendChild (juce::ValueTree ("AuxSendState"), nullptr);

        permanentData.removeChild (permanentData.getChildWithName ("PresetIndependentState"), nullptr);

        if (auto* independentState = getPresetIndependentState())
            permanentData.appendChild (independentState->getStateCopy(), nullptr);

        permanentData.setProperty ("forceAudioUnitHighResolution", forcesAudioUnitHighResolution(), nullptr);
        processorData.appendChild (permanentData.createCopy(), nullptr);
    }

    processorData.setProperty ("activeAudioChannels", activeAudioChannels, nullptr);
    root.appendChild (processorData, nullptr);

    juce::ValueTree parameters ("Parameters");
    parameters.setProperty ("parametersAreIDs", 1, nullptr);
    const auto& parameterList = getParameters();

    for (int i = 0; i < parameterList.size(); ++i)
    {
        auto* parameter = parameterList.getUnchecked (i);
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        const auto key = withId != nullptr ? "id_" + withId->paramID : "p" + juce::String (i);
        parameters.setProperty (key, static_cast<double> (parameter->getValue()), nullptr);
    }

    root.appendChild (parameters, nullptr);
    saveState (root);

    juce::MemoryBlock chunk;

    {
        juce::MemoryOutputStream stream (chunk, false);
        root.writeToStream (stream);
    }

    destData = std::move (chunk);
}

void VantAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! usesStandardStateFormat())
    {
        setCustomStateInformation (data, sizeInBytes);
        stateLoadedBroadcaster.sendChangeMessage();
        return;
    }

    {
        const juce::ScopedLock sl (suspendLock);

        if (suspendCount++ == 0)
            suspendProcessing (true);
    }

    const auto resume = [this]
    {
        const juce::ScopedLock sl (suspendLock);

        if (--suspendCount == 0)
            suspendProcessing (false);
    };

    try
    {
        const auto root =
            juce::ValueTree::readFromData (data, static_cast<size_t> (juce::jmax (0, sizeInBytes)));

        if (! root.isValid())
        {
            stateIsFresh = false;
        }
        else
        {
            stateIsFresh = static_cast<bool> (root.getProperty ("StateIsFresh", false));

            if (stateIsFresh)
                freshStateTimer->startTimer (FreshStateTimer::freshStateMs);

            restoredVersionNumber = root.getProperty ("KelvarnVersionNumber", 0);
            restoredMainBusInputChannels = root.getProperty ("MainBusNumInputChannels", -1);
            restoredMainBusOutputChannels = root.getProperty ("MainBusNumOutputChannels", -1);

            const auto parameters = root.getChildWithName ("Parameters");

            if (parameters.isValid())
            {
                const bool keysAreIds =
                    static_cast<int> (parameters.getProperty ("parametersAreIDs", 0)) == 1;
                const auto& parameterList = getParameters();

                for (int i = 0; i < parameterList.size(); ++i)
                {
                    auto* parameter = parameterList.getUnchecked (i);

                    if (! shouldRestoreParameter (parameter, false))
                        continue;

                    auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
                    const juce::Identifier indexKey ("p" + juce::String (i));
                    juce::var stored;

                    if (keysAreIds && withId != nullptr && parameters.hasProperty ("id_" + withId->paramID))
                        stored = parameters["id_" + withId->paramID];
                    else if (parameters.hasProperty (indexKey))
                        stored = parameters[indexKey];

                    parameter->setValue (stored.isVoid() ? parameter->getDefaultValue()
                                                         : static_cast<float> (static_cast<double> (stored)));
                }
            }

            loadState (root, false);
            stateRestored (restoredVersionNumber, restoredMainBusInputChannels,
                           restoredMainBusOutputChannels);

            if (parameters.isValid())
                parameterRefreshTimer.startTimer (parameterRefreshDelayMs);
        }

        if (! reprepareIfNeeded (false))
        {
            const juce::ScopedLock sl (prepareLock);

            if (isPrepared)
                resetEngine();
        }
    }
    catch (...)
    {
        resume();
        throw;
    }

    resume();
    stateLoadedBroadcaster.sendChangeMessage();
}

} // namespace VantLib
