/*
 * Builds and tears down the processor's helpers, and passes work between the message, control and
 * audio threads. queueJob puts a job into a ring; runQueuedJobs empties that ring under the
 * callback lock when it is nearly full or when the host has stopped calling, and finished jobs
 * come back through a second ring to be deleted away from the audio thread. Fades are such jobs,
 * and a suspension is a fade, then a flag, then a pass through the callback lock. The remaining
 * methods guard names, flags and sends with locks and keep the OpenGL settings in the properties
 * file.
 */
#include "framework/VantAudioProcessor.h"

#include "framework/ChannelNameFormat.h"
#include "framework/FadeLevelJob.h"
#include "framework/FreshStateTimer.h"
#include "framework/InternalCallbacks.h"
#include "framework/PluginProperties.h"
#include "framework/QueueControlThread.h"
#include "framework/ScopedParameterChangeTimer.h"
#include "framework/StateChangeReport.h"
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
constexpr float suspensionFadeSeconds = 0.2f;

// The undefined and LV2 types get no suffix. Without a default label a compiler can warn when JUCE
// adds a type.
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

VantAudioProcessor::VantAudioProcessor (const Options& options)
    : juce::AudioProcessor (options.buses)
    , constructionTimeMs (juce::Time::currentTimeMillis())
    , oversamplingConfiguration (options.algorithm, options.filterUpsampled, options.filterDownsampled,
                                 options.usePartitionedConvolution, options.factor, options.cutOffNyquist,
                                 options.bandlimitFilterSize, options.useMinimumPhase,
                                 options.minimumPhaseOrder, options.reservedValue)
{
    hostIdentityProvider = [this] { return HostIdentity::ofThisProcess (hostType, wrapperType); };
    // Records the channel counts of the initial buses before any layout change. In a constructor
    // this class's own version runs, not an override in a derived class.
    processorLayoutsChanged();
    sleepDuringFade = [] (int milliseconds)
    { std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds)); };

    OversamplingManager<float>::create (oversampler, oversamplingConfiguration);
    OversamplingManager<double>::create (oversamplerDouble, oversamplingConfiguration);

    parameterChangeTimer = std::make_unique<ScopedParameterChangeTimer> (*this);

    freshStateTimer = std::make_unique<FreshStateTimer> (*this);
    freshStateTimer->startTimer (FreshStateTimer::freshStateMs);

    queueControlThread = std::make_unique<QueueControlThread> (*this);
    // The first poll can run before this constructor has ended, so whatever a poll touches must be
    // ready above this line.
    queueControlThread->startThread();

    internalCallbacks = std::make_unique<InternalCallbacks> (*this);

    positionInfo.resetToDefault();

    // Reserved now, so that adding events within this size does not allocate while audio runs.
    for (auto* midi :
         {&subBlockMidi, &splitMidiCurrent, &midiDelayCarried, &midiDelayIncoming, &midiDelayNext})
        midi->ensureSize (midiBufferReserveBytes);

    stateChangeReport = std::make_unique<StateChangeReport> (*this);

    parameterRefreshTimer.callback = [this] { refreshParameters(); };
    presetSettleTimer.callback = [this] { endPresetSettling(); };
    preparationRetryTimer.callback = [this] { retryFailedPreparation(); };

    auto& vectorInstructions = Platform::vectorInstructionsEnabled();

    // A flag that is already set is left alone: constructing another processor can turn it on but
    // never off.
    if (! vectorInstructions.load())
        vectorInstructions.store (Platform::getProcessorFeatures().hasSSE3);

    Platform::initialiseOnce();

    diagnostics.registerProvider ("Plugin", this, [this] { return getDiagnosticsText(); });
}

VantAudioProcessor::~VantAudioProcessor()
{
    // The report and the three timers call back into this object, so they are stopped before
    // anything they might use is taken down.
    stateChangeReport->stop();
    parameterRefreshTimer.stopTimer();
    presetSettleTimer.stopTimer();
    preparationRetryTimer.stopTimer();
    // The first round comes while the callbacks and the control thread still exist.
    tellDeletionListeners();

    internalCallbacks.reset();
    stopControlThread();

    freshStateTimer->stopTimer();
    parameterChangeTimer->stopTimer();

    // Listeners that registered meanwhile are told as well.
    tellDeletionListeners();
}

void VantAudioProcessor::stopControlThread()
{
    // Waited for, however long its job takes: a killed thread would leave the callback lock held
    // and its job half done. Its poll wait ends at the request.
    queueControlThread->stopThread (-1);

    // With nobody left to run them, the queued jobs go unrun.
    const juce::ScopedLock sl (jobQueueLock);
    // A job can be in three places: finished, taken by the audio thread, or still queued. Each is
    // emptied under the producers' lock, so no queueJob call can add one in between.
    returnFinishedJobs();
    currentJob.reset();

    for (Job* job = nullptr; jobFifo.pop (job);)
        delete job;
}

void VantAudioProcessor::processorLayoutsChanged()
{
    mainBusInputsToSave = getMainBusNumInputChannels();
    mainBusOutputsToSave = getMainBusNumOutputChannels();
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

    // Only the two maxima count here: inputs and outputs may differ, and either may be absent.
    if (self.acceptsAnyLayoutWithinLimits())
        return i <= maxInputs && o <= maxOutputs;

    // Channel sets are compared, not just counts, so two different arrangements of equal size are
    // refused as well. The one exception is mono to stereo: 1 in and 2 out passes when the hook
    // allows it, 2 in and 1 out never does.
    if (inputs != outputs && ! (self.duplicatesInputToExtraOutputs() && i == 1 && o == 2))
        return false;

    // o needs no test for zero: by now it either equals i or is 2.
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
    // This version answers a double precision block with silence. The buffer remembers that it was
    // cleared, which saves doing it twice.
    if (! buffer.hasBeenCleared())
        buffer.clear();
}

//==============================================================================
void VantAudioProcessor::queueJob (Job* job)
{
    // Emptying the finished jobs first keeps their ring from ever filling up: between two
    // producers no more jobs can finish than the queue and the audio thread hold.
    const juce::ScopedLock sl (jobQueueLock);
    returnFinishedJobs();

    // Producers never meet a full ring: it is run empty first when at most one slot is free.
    for (;;)
    {
        // The job may thus run on the calling thread, after a wait for the block in flight. The
        // locks are taken in the order jobQueueLock, callback lock; code that queued a job while
        // holding the callback lock would reverse it and could deadlock.
        if (jobFifo.getFreeSpace() <= 1)
            runQueuedJobs();

        // From here the ring owns the job, and whoever takes it out deletes it or hands it to the
        // finished ring. The caller must not touch it again.
        if (jobFifo.push (job))
            return;
    }
}

void VantAudioProcessor::runQueuedJobs()
{
    // While this is held no block is processed, so this thread alone takes jobs from the ring and
    // may use currentJob.
    const juce::ScopedLock sl (getCallbackLock());

    // The job the audio thread took came out of the queue first: it runs first.
    if (currentJob != nullptr)
    {
        currentJob->execute();
        currentJob.reset();
    }

    Job* job = nullptr;

    while (jobFifo.pop (job))
    {
        if (job == nullptr)
            continue;

        // Deleted right after it has run, without the detour through the finished ring that the
        // audio thread needs.
        const std::unique_ptr<Job> owned (job);
        owned->execute();
    }
}

void VantAudioProcessor::returnFinishedJobs()
{
    Job* job = nullptr;

    while (finishedJobs.pop (job))
        delete job;
}

void VantAudioProcessor::serviceAudioThreadRequests()
{
    returnFinishedJobs();

    // Cleared before it is served, so a request made meanwhile is kept for the next poll.
    if (preparationRequested.exchange (false))
        retryPreparationLater (1);

    messages.deliverSoon();
    errors.deliverSoon();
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
    // On any other thread a fade does nothing at all: no job is queued and nobody waits.
    if (! isThisTheMessageThread())
        return;

    queueFade (targetLevel, seconds);

    // With the host stopped the ramp has nothing to play through: a wait would only hold up
    // the load behind it.
    if (isHostCalling())
        sleepDuringFade (getFadeWaitMilliseconds (seconds, targetLevel == 0.0f));
}

void VantAudioProcessor::queueFade (float targetLevel, float seconds)
{
    queueJob (new FadeLevelJob (*this, targetLevel, seconds));
}

void VantAudioProcessor::beginSuspension (bool withFade)
{
    const juce::ScopedLock sl (suspendLock);

    // Only the outermost call fades and waits; nested ones just count. suspendLock is held
    // throughout, so a second caller goes on only when the first has fully silenced the
    // processing.
    if (suspendCount == 0)
    {
        if (withFade)
            fadeOut (suspensionFadeSeconds);

        // Set after the fade, since blocks that see the flag are silent and would cut the ramp
        // off.
        processingSuspended = true;

        // The only wait: for the block in flight, if any, to end. Every later block sees the
        // flag and stays silent, so what follows never meets the audio thread.
        const juce::ScopedLock waitForTheBlockInFlight (getCallbackLock());
    }

    ++suspendCount;
}

void VantAudioProcessor::endSuspension (bool withFade)
{
    const juce::ScopedLock sl (suspendLock);

    // Each call must match one beginSuspension. Processing resumes with the last of them, whose
    // own withFade decides about the fade.
    if (--suspendCount == 0)
    {
        // Cleared before the fade is queued, so that the ramp has blocks to play through.
        processingSuspended = false;

        if (withFade)
            fadeIn (suspensionFadeSeconds);
    }
}

int VantAudioProcessor::getFadeWaitMilliseconds (float seconds, bool isFadeOut) const
{
    constexpr float maximumExtraMs = 50.0f;
    const auto sampleRate = static_cast<float> (getSampleRate());
    float blocksMs = maximumExtraMs;

    // A fade-out allows for two more blocks, a fade-in for one. With 0.2 s, 512 samples and 48000
    // Hz a block lasts 10.67 ms, so fading out waits 200 + 21 = 221 ms and fading in 210 ms.
    // Blocks of 2048 would give 85 ms for a fade-out, cut to 50; without a sample rate the full 50
    // ms are added.
    if (sampleRate > 0.0f)
        blocksMs = (isFadeOut ? 2.0f : 1.0f) * static_cast<float> (getBlockSize()) / sampleRate * 1000.0f;

    return static_cast<int> (seconds * 1000.0f) + static_cast<int> (juce::jmin (blocksMs, maximumExtraMs));
}

//==============================================================================
void VantAudioProcessor::holdChangeGesture (int parameterIndex, int ticks)
{
    // JUCE's array gives null for an index out of range, so such a call is ignored.
    auto* parameter = getParameters()[parameterIndex];

    if (parameter == nullptr)
        return;

    const juce::ScopedLock sl (gestureLock);

    // An entry in the list means that the gesture is already open; beginning it again would leave
    // it without a matching end.
    if (! pendingGestureTicks.contains (parameterIndex))
        parameter->beginChangeGesture();

    const auto held = static_cast<int> (
        std::count (pendingGestureTicks.begin(), pendingGestureTicks.end(), parameterIndex));

    // Tops the entries up to ticks instead of adding that many: with 2 held and 5 asked for, 3 are
    // added, and with 5 held and 3 asked for, none. All parameters share the list and each tick
    // takes one entry, so two parameters held for 5 ticks one after the other need 10 ticks, about
    // a second, until the second gesture ends.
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

void VantAudioProcessor::setPermanentFlag (const juce::Identifier& key, bool value)
{
    {
        const juce::ScopedLock sl (permanentDataLock);
        permanentData.setProperty (key, value, nullptr);
    }

    // Sent after the lock is released. Listeners are called later on the message thread and can
    // then read the flag.
    barsBroadcaster.sendChangeMessage();
}

AuxSend<float>::Ptr VantAudioProcessor::getActiveAuxSend() const
{
    const juce::ScopedLock sl (getCallbackLock());
    return activeAuxSend;
}

AuxSend<float>::Ptr VantAudioProcessor::getInactiveAuxSend() const
{
    const juce::ScopedLock sl (getCallbackLock());
    return inactiveAuxSend;
}

void VantAudioProcessor::setAuxSend (AuxSend<float>::Ptr send, bool isActive)
{
    const juce::ScopedLock sl (getCallbackLock());
    // Both pointers change within one hold of the lock, so a block never finds the send in both
    // places. Afterwards at least one of them is null.
    activeAuxSend = isActive ? send : nullptr;
    inactiveAuxSend = isActive ? nullptr : send;
}

VantAudioProcessor::AuxSendShape VantAudioProcessor::getAuxSendShape()
{
    const juce::ScopedLock sl (prepareLock);
    const int inputs = getTotalNumInputChannels();

    // Without input channels the shape falls back to the largest number the product accepts, so
    // that a send can still be sized.
    return {inputs > 0 ? inputs : getMaxNumInputChannels(), getAuxSendCapacity (getBlockSize()),
            inputChannelNames};
}

juce::String VantAudioProcessor::getTrackName()
{
    const juce::ScopedLock sl (trackPropertiesLock);
    return trackName;
}

int VantAudioProcessor::getOversamplingFactor() const noexcept
{
    return isUsingDoublePrecision() ? preparedOversamplingFactorDouble.load()
                                    : preparedOversamplingFactor.load();
}

void VantAudioProcessor::setOpenGLEnabled (bool shouldBeEnabled)
{
    auto* properties = getPluginProperties();

    if (properties == nullptr || properties->propertiesFile == nullptr)
        return;

    auto& file = *properties->propertiesFile;

    // An absent key counts as the product's default. Asking for the value already in force neither
    // writes the file nor sends a message.
    if (file.getBoolValue ("OpenGLEnabled", isOpenGLEnabledByDefault()) == shouldBeEnabled)
        return;

    file.setValue ("OpenGLEnabled", shouldBeEnabled);
    file.save();
    shared->openGLSettingBroadcaster.sendChangeMessage();
}

void VantAudioProcessor::setOpenGLChecked (bool hasBeenChecked)
{
    auto* properties = getPluginProperties();

    if (properties == nullptr || properties->propertiesFile == nullptr)
        return;

    properties->propertiesFile->setValue ("OpenGLChecked", hasBeenChecked);
    properties->propertiesFile->save();
}

void VantAudioProcessor::startOpenGLErrorDetection()
{
    auto* properties = getPluginProperties();

    if (properties == nullptr || properties->propertiesFile == nullptr)
        return;

    // Despite its name the flag is false while detection runs and becomes true once the timer has
    // fired. It is saved at once, so if the process ends before that, the file still says false.
    properties->propertiesFile->setValue ("OpenGLErrorIndicatorFlag", false);
    properties->propertiesFile->save();

    openGLErrorTimer.callback = [this]
    {
        // Looked up again, because this runs later than the check above.
        if (auto* current = getPluginProperties(); current != nullptr && current->propertiesFile != nullptr)
            current->propertiesFile->setValue ("OpenGLErrorIndicatorFlag", true);
    };
    openGLErrorTimer.startTimer (openGLErrorDetectionMs);
}

juce::String VantAudioProcessor::getVersionText()
{
    // Version 1.2.3 as a VST3 reads "v1.2.3 R VST3 64i  plugin J v" and JUCE's version number,
    // with two spaces before "plugin".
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
    // The text shows the same chunk that a host would save, decoded again, not the live objects.
    getStateInformation (chunk);
    const auto state = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());

    const auto yesNo = [] (bool flag) { return juce::String (flag ? "yes" : "no"); };

    return "ProductID:" + getProductNamePrefix().toString() + "\n" + "Version:" + getVersionText() + "\n" +
           "OpenGL:" + yesNo (openGLEnabled) + "\n" + "OpenGL-Check:" + yesNo (openGLChecked) + "\n" +
           "Plugin State:" + "\n" + valueTreeToJSONString (state) + "\n";
}

void VantAudioProcessor::refreshParameters()
{
    // Only announced: setting the value read back again could undo a load running on another
    // thread meanwhile, with a value of the state it replaces.
    parameterRefreshThread = juce::Thread::getCurrentThreadId();
    // The thread's id must stand only while the values are announced; the guard clears it however
    // the function is left.
    const juce::ScopeGuard endRefresh{[this] { parameterRefreshThread = nullptr; }};

    // What is announced is what a host may send back: the loaded values.
    internalCallbacks->rememberLoadedValues();

    // Listeners are called before each send returns, so whatever they do in answer on this thread
    // happens while parameterRefreshThread still names it.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void VantAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    // getTrackName takes the same lock, so a reader on another thread never meets a half-replaced
    // name.
    const juce::ScopedLock sl (trackPropertiesLock);
    trackName = properties.name;
    trackColour = properties.colour.getARGB();
}

} // namespace VantLib
