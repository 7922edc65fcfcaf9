/*
 * Stands between a host and JUCE's VST3 component, so that a block whose buffers do not match the
 * agreed buses still carries audio. The calls that can change buses are forwarded, and a table of
 * channel counts and activation flags is brought up to date afterwards. process() checks each
 * block against that table: a fitting block goes on as it is, while another has its input copied
 * to its output here and reaches JUCE without buffers. The table gets its size once, in the
 * constructor. The unit, state and connection calls are plain forwarding.
 */
#include "LayoutKeepingComponent.h"

#include "InterfaceQuery.h"

#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <cstring>

namespace Tovi3Plugin
{
using namespace Steinberg;

namespace
{
// Only the two specialisations below have a body, so another sample type fails to link. In
// AudioBusBuffers the two channel arrays share one union: the type must follow
// data.symbolicSampleSize, or samples are read at the wrong width.
template <typename Sample>
Sample** channelsOf (const Vst::AudioBusBuffers& bus);

template <>
Vst::Sample32** channelsOf<Vst::Sample32> (const Vst::AudioBusBuffers& bus)
{
    return bus.channelBuffers32;
}

template <>
Vst::Sample64** channelsOf<Vst::Sample64> (const Vst::AudioBusBuffers& bus)
{
    return bus.channelBuffers64;
}

/** Each output channel gets the input channel of its number on the bus of its number, or the
    last one of a bus with fewer; an output bus without input is silent. */
template <typename Sample>
void passInputThrough (Vst::ProcessData& data)
{
    const auto numSamples = (size_t) data.numSamples;

    for (int32 b = 0; b < data.numOutputs && data.outputs != nullptr; ++b)
    {
        auto& output = data.outputs[b];
        auto** outputs = channelsOf<Sample> (output);

        // A bus without a channel array has nowhere to write to; its silence flags stay as the
        // host set them.
        if (outputs == nullptr)
            continue;

        // The host may give fewer input buses than output buses, or a bus without a channel array.
        // Both cases end as zero input channels, and so as silence below.
        const Vst::AudioBusBuffers* input =
            b < data.numInputs && data.inputs != nullptr ? &data.inputs[b] : nullptr;
        auto** inputs = input != nullptr ? channelsOf<Sample> (*input) : nullptr;
        const int32 numInputChannels = inputs != nullptr ? input->numChannels : 0;

        // With one input and two output channels, c = 0 and c = 1 both give min (c, 0) = 0, so a
        // mono input reaches both sides. With two in and one out, channel 0 alone is copied;
        // nothing is mixed down.
        for (int32 c = 0; c < output.numChannels; ++c)
        {
            auto* destination = outputs[c];
            const Sample* source =
                numInputChannels > 0 ? inputs[std::min (c, numInputChannels - 1)] : nullptr;

            // A host that processes in place gives the same pointer for both, and the samples are
            // there already.
            if (destination == nullptr || destination == source)
                continue;

            // memmove, as the two buffers may overlap. A null channel pointer in the input also
            // counts as silence.
            if (source != nullptr)
                std::memmove (destination, source, numSamples * sizeof (Sample));
            else
                std::fill (destination, destination + numSamples, Sample (0));
        }

        // A bit left set would mark a channel as silent although input was just copied into it. A
        // clear bit claims nothing, so it suits the zeroed channels too.
        output.silenceFlags = 0;
    }
}

// The null array is ruled out first, because the range given to none_of starts at that pointer.
// buffersFitArrangements() has already compared numChannels with the arrangement when it gets
// here.
template <typename Sample>
bool everyChannelIsGiven (const Vst::AudioBusBuffers& bus)
{
    auto** channels = channelsOf<Sample> (bus);
    return channels != nullptr && std::none_of (channels, channels + bus.numChannels,
                                                [] (Sample* channel) { return channel == nullptr; });
}

bool channelsAreGiven (const Vst::AudioBusBuffers& bus, int32 symbolicSampleSize)
{
    // Zero channels need no pointers, so such a bus fits even when its array is null.
    if (bus.numChannels == 0)
        return true;

    // Anything other than kSample64 is read as 32-bit, the same choice process() makes for the
    // pass-through.
    return symbolicSampleSize == Vst::kSample64 ? everyChannelIsGiven<Vst::Sample64> (bus)
                                                : everyChannelIsGiven<Vst::Sample32> (bus);
}
} // namespace

// The object must have passed wraps(), since component and processor are used without a null check
// from here on. The last three interfaces may be missing; queryInterface() then does not offer
// them. The wrapper holds its own reference, so the caller may release its one afterwards.
LayoutKeepingComponent::LayoutKeepingComponent (FUnknown& juceComponent)
    : wrapped (&juceComponent)
    , component (queryInterfaceOf<Vst::IComponent> (juceComponent, Vst::IComponent_iid))
    , processor (queryInterfaceOf<Vst::IAudioProcessor> (juceComponent, Vst::IAudioProcessor_iid))
    , unitInfo (queryInterfaceOf<Vst::IUnitInfo> (juceComponent, Vst::IUnitInfo_iid))
    , connectionPoint (queryInterfaceOf<Vst::IConnectionPoint> (juceComponent, Vst::IConnectionPoint_iid))
    , contextRequirements (queryInterfaceOf<Vst::IProcessContextRequirements> (
          juceComponent, Vst::IProcessContextRequirements_iid))
{
    // JUCE's component keeps the buses it was made with.
    numInputBuses = std::max (0, component->getBusCount (Vst::kAudio, Vst::kInput));
    numOutputBuses = std::max (0, component->getBusCount (Vst::kAudio, Vst::kOutput));
    // Arrays rather than vectors, because the atomics in BusState can be neither copied nor moved.
    // Each bus starts inactive, and buffersFitArrangements() skips it until activateBus() succeeds
    // for it.
    inputBuses = std::make_unique<BusState[]> ((size_t) numInputBuses);
    outputBuses = std::make_unique<BusState[]> ((size_t) numOutputBuses);
    refreshArrangements();
}

LayoutKeepingComponent::~LayoutKeepingComponent() = default;

bool LayoutKeepingComponent::wraps (FUnknown& object)
{
    return queryInterfaceOf<Vst::IComponent> (object, Vst::IComponent_iid) != nullptr &&
           queryInterfaceOf<Vst::IAudioProcessor> (object, Vst::IAudioProcessor_iid) != nullptr;
}

// An interface handled here comes back as this object, with one more reference for the caller. Any
// other request goes to JUCE's component, and the pointer it returns is not counted in
// referenceCount.
tresult PLUGIN_API LayoutKeepingComponent::queryInterface (const TUID interfaceId, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;

    const auto is = [&] (const TUID other) { return FUnknownPrivate::iidEqual (interfaceId, other); };
    // Each base has its own address inside this object, so the caller of answer() must cast to the
    // very interface that was asked for. Once stored in a void pointer, a wrong base can no longer
    // be told apart.
    const auto answer = [&] (FUnknown* self)
    {
        addRef();
        *object = self;
        return kResultOk;
    };

    // IComponent first in the bases: it stands for the object as a whole.
    if (is (FUnknown_iid) || is (IPluginBase_iid) || is (Vst::IComponent_iid))
        return answer (static_cast<Vst::IComponent*> (this));

    if (is (Vst::IAudioProcessor_iid))
        return answer (static_cast<Vst::IAudioProcessor*> (this));

    // This check is what lets the unit methods below use unitInfo without testing it; the next two
    // interfaces follow the same rule.
    if (is (Vst::IUnitInfo_iid) && unitInfo != nullptr)
        return answer (static_cast<Vst::IUnitInfo*> (this));

    if (is (Vst::IConnectionPoint_iid) && connectionPoint != nullptr)
        return answer (static_cast<Vst::IConnectionPoint*> (this));

    if (is (Vst::IProcessContextRequirements_iid) && contextRequirements != nullptr)
        return answer (static_cast<Vst::IProcessContextRequirements*> (this));

    // JUCE's own interfaces (its controller finds the processor through the connection point).
    return wrapped->queryInterface (interfaceId, object);
}

uint32 PLUGIN_API LayoutKeepingComponent::addRef()
{
    return ++referenceCount;
}

// The count starts at 1 for whoever called new. The atomic decrement gives 0 to a single caller,
// which deletes the object; the result is kept in a local, as the member is gone by then.
uint32 PLUGIN_API LayoutKeepingComponent::release()
{
    const auto remaining = --referenceCount;

    if (remaining == 0)
        delete this;

    return remaining;
}

//==============================================================================
std::vector<Vst::SpeakerArrangement> LayoutKeepingComponent::getArrangements (Vst::BusDirection direction)
{
    // The entries start at 0, the empty arrangement. The results of the calls below are not looked
    // at, so a bus that fails without writing its entry counts as having no channels. The vector
    // allocates, which is why process() works from the table instead.
    std::vector<Vst::SpeakerArrangement> arrangements (
        (size_t) (direction == Vst::kInput ? numInputBuses : numOutputBuses));

    for (size_t i = 0; i < arrangements.size(); ++i)
        processor->getBusArrangement (direction, (int32) i, arrangements[i]);

    return arrangements;
}

// The index is not checked here: callers keep it below the bus count of the same direction.
LayoutKeepingComponent::BusState* LayoutKeepingComponent::busStates (Vst::BusDirection direction)
{
    return direction == Vst::kInput ? inputBuses.get() : outputBuses.get();
}

// To be called after each forwarded call that may move JUCE's buses; otherwise process() judges
// blocks by old channel counts. The activation flags are left alone, as activateBus() keeps those.
void LayoutKeepingComponent::refreshArrangements()
{
    for (const auto direction : {Vst::kInput, Vst::kOutput})
    {
        const auto arrangements = getArrangements (direction);

        // An arrangement has one bit per speaker, so the count is the number of set bits: stereo,
        // with left and right set, gives 2.
        for (size_t i = 0; i < arrangements.size(); ++i)
            busStates (direction)[i].channels = Vst::SpeakerArr::getChannelCount (arrangements[i]);
    }
}

tresult PLUGIN_API LayoutKeepingComponent::setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                                               Vst::SpeakerArrangement* outputs,
                                                               int32 numOuts)
{
    // Taken before the call, since after a refusal JUCE can no longer tell what it had.
    auto inputsBefore = getArrangements (Vst::kInput);
    auto outputsBefore = getArrangements (Vst::kOutput);

    const auto result = processor->setBusArrangements (inputs, numIns, outputs, numOuts);

    // JUCE answers a refusal by moving to its next best arrangement; the host, told no, goes on
    // with the one it had.
    if (result != kResultTrue &&
        (getArrangements (Vst::kInput) != inputsBefore || getArrangements (Vst::kOutput) != outputsBefore))
        processor->setBusArrangements (inputsBefore.data(), (int32) inputsBefore.size(), outputsBefore.data(),
                                       (int32) outputsBefore.size());

    // Read back in every case, so the table holds what JUCE really has, even if it did not take
    // the old arrangement again. The host still gets the answer to its own request, not the one to
    // the restoring call.
    refreshArrangements();
    return result;
}

tresult PLUGIN_API LayoutKeepingComponent::getBusArrangement (Vst::BusDirection direction, int32 index,
                                                              Vst::SpeakerArrangement& arrangement)
{
    return processor->getBusArrangement (direction, index, arrangement);
}

tresult PLUGIN_API LayoutKeepingComponent::activateBus (Vst::MediaType type, Vst::BusDirection direction,
                                                        int32 index, TBool state)
{
    const auto result = component->activateBus (type, direction, index, state);
    const auto numBuses = direction == Vst::kInput ? numInputBuses : numOutputBuses;

    // Event buses are numbered from 0 as well, so without the type check, switching event bus 0
    // would overwrite the flag of audio bus 0. The index comes from the host and is checked before
    // it reaches the array. A refused call leaves the flag as it was.
    if (result == kResultTrue && type == Vst::kAudio && index >= 0 && index < numBuses)
        busStates (direction)[index].active = state != 0;

    // JUCE may enable every bus when it cannot follow.
    refreshArrangements();
    return result;
}

// JUCE's buses are read again whatever the result, for activation as well as deactivation.
tresult PLUGIN_API LayoutKeepingComponent::setActive (TBool state)
{
    const auto result = component->setActive (state);
    refreshArrangements();
    return result;
}

//==============================================================================
bool LayoutKeepingComponent::buffersFitArrangements (const Vst::ProcessData& data) const
{
    // Puts inputs and outputs in one form, so that the same checks run over both. The entries live
    // on the stack, and nothing is allocated during a block.
    struct Direction
    {
        int32 numBuses, numGiven;
        const Vst::AudioBusBuffers* given;
        const BusState* states;
    };

    for (const auto& direction :
         {Direction{numInputBuses, data.numInputs, data.inputs, inputBuses.get()},
          Direction{numOutputBuses, data.numOutputs, data.outputs, outputBuses.get()}})
    {
        // More buses than the component has can never fit. Fewer may: with two buses and one
        // given, the block fits as long as the second bus is inactive.
        if (direction.numGiven > direction.numBuses || (direction.numGiven > 0 && direction.given == nullptr))
            return false;

        // As JUCE's wrapper reads them: what the host gives for a bus it left inactive is not used.
        for (int32 b = 0; b < direction.numBuses; ++b)
        {
            // Relaxed order is enough, as each flag and count is used by itself and guards no
            // other data.
            if (! direction.states[b].active.load (std::memory_order_relaxed))
                continue;

            // Must come before given[b] is read, which would lie past the host's array. An active
            // bus without buffers does not fit.
            if (b >= direction.numGiven)
                return false;

            const auto& bus = direction.given[b];

            // A bus arranged as stereo has 2 channels here, so a host passing 1 fails the first
            // test and the channel pointers are not touched.
            if (bus.numChannels != direction.states[b].channels.load (std::memory_order_relaxed) ||
                ! channelsAreGiven (bus, data.symbolicSampleSize))
                return false;
        }
    }

    return true;
}

// The result is JUCE's in both cases; after a pass-through it is the answer to the call without
// audio.
tresult PLUGIN_API LayoutKeepingComponent::process (Vst::ProcessData& data)
{
    // A block without samples only carries parameter changes, so its buffers need not fit and
    // there is nothing to pass through.
    if (data.numSamples <= 0 || buffersFitArrangements (data))
        return processor->process (data);

    if (data.symbolicSampleSize == Vst::kSample64)
        passInputThrough<Vst::Sample64> (data);
    else
        passInputThrough<Vst::Sample32> (data);

    // A block without audio: JUCE's wrapper takes the parameter changes and leaves the buffers.
    auto parametersOnly = data;
    // The copy is shallow: parameter changes and events are still the host's objects, so what JUCE
    // reads and writes there is not lost. Without the outputs, JUCE cannot overwrite the audio
    // just passed through.
    parametersOnly.numSamples = 0;
    parametersOnly.numInputs = 0;
    parametersOnly.numOutputs = 0;
    parametersOnly.inputs = nullptr;
    parametersOnly.outputs = nullptr;
    return processor->process (parametersOnly);
}

//==============================================================================
tresult PLUGIN_API LayoutKeepingComponent::initialize (FUnknown* context)
{
    // The context goes to JUCE's component alone; the wrapper keeps no pointer to it.
    const auto result = component->initialize (context);
    refreshArrangements();
    return result;
}

tresult PLUGIN_API LayoutKeepingComponent::terminate()
{
    return component->terminate();
}

tresult PLUGIN_API LayoutKeepingComponent::getControllerClassId (TUID classId)
{
    return component->getControllerClassId (classId);
}

tresult PLUGIN_API LayoutKeepingComponent::setIoMode (Vst::IoMode mode)
{
    return component->setIoMode (mode);
}

// Answers with JUCE's present count for any media type, whereas numInputBuses and numOutputBuses
// hold the audio counts from construction.
int32 PLUGIN_API LayoutKeepingComponent::getBusCount (Vst::MediaType type, Vst::BusDirection direction)
{
    return component->getBusCount (type, direction);
}

tresult PLUGIN_API LayoutKeepingComponent::getBusInfo (Vst::MediaType type, Vst::BusDirection direction,
                                                       int32 index, Vst::BusInfo& bus)
{
    return component->getBusInfo (type, direction, index, bus);
}

tresult PLUGIN_API LayoutKeepingComponent::getRoutingInfo (Vst::RoutingInfo& inInfo,
                                                           Vst::RoutingInfo& outInfo)
{
    return component->getRoutingInfo (inInfo, outInfo);
}

tresult PLUGIN_API LayoutKeepingComponent::setState (IBStream* state)
{
    return component->setState (state);
}

tresult PLUGIN_API LayoutKeepingComponent::getState (IBStream* state)
{
    return component->getState (state);
}

tresult PLUGIN_API LayoutKeepingComponent::canProcessSampleSize (int32 symbolicSampleSize)
{
    return processor->canProcessSampleSize (symbolicSampleSize);
}

uint32 PLUGIN_API LayoutKeepingComponent::getLatencySamples()
{
    return processor->getLatencySamples();
}

// Nothing of the setup is kept: process() takes the sample size from each block's own data.
tresult PLUGIN_API LayoutKeepingComponent::setupProcessing (Vst::ProcessSetup& setup)
{
    return processor->setupProcessing (setup);
}

tresult PLUGIN_API LayoutKeepingComponent::setProcessing (TBool state)
{
    return processor->setProcessing (state);
}

uint32 PLUGIN_API LayoutKeepingComponent::getTailSamples()
{
    return processor->getTailSamples();
}

//==============================================================================
int32 PLUGIN_API LayoutKeepingComponent::getUnitCount()
{
    // unitInfo may be null. Hosts get to the unit methods through queryInterface(), which gives
    // out IUnitInfo only when it is set; code calling them directly on this class must check it
    // first.
    return unitInfo->getUnitCount();
}

tresult PLUGIN_API LayoutKeepingComponent::getUnitInfo (int32 unitIndex, Vst::UnitInfo& info)
{
    return unitInfo->getUnitInfo (unitIndex, info);
}

int32 PLUGIN_API LayoutKeepingComponent::getProgramListCount()
{
    return unitInfo->getProgramListCount();
}

tresult PLUGIN_API LayoutKeepingComponent::getProgramListInfo (int32 listIndex, Vst::ProgramListInfo& info)
{
    return unitInfo->getProgramListInfo (listIndex, info);
}

tresult PLUGIN_API LayoutKeepingComponent::getProgramName (Vst::ProgramListID listId, int32 programIndex,
                                                           Vst::String128 name)
{
    return unitInfo->getProgramName (listId, programIndex, name);
}

tresult PLUGIN_API LayoutKeepingComponent::getProgramInfo (Vst::ProgramListID listId, int32 programIndex,
                                                           Vst::CString attributeId,
                                                           Vst::String128 attributeValue)
{
    return unitInfo->getProgramInfo (listId, programIndex, attributeId, attributeValue);
}

tresult PLUGIN_API LayoutKeepingComponent::hasProgramPitchNames (Vst::ProgramListID listId,
                                                                 int32 programIndex)
{
    return unitInfo->hasProgramPitchNames (listId, programIndex);
}

tresult PLUGIN_API LayoutKeepingComponent::getProgramPitchName (Vst::ProgramListID listId, int32 programIndex,
                                                                int16 midiPitch, Vst::String128 name)
{
    return unitInfo->getProgramPitchName (listId, programIndex, midiPitch, name);
}

Vst::UnitID PLUGIN_API LayoutKeepingComponent::getSelectedUnit()
{
    return unitInfo->getSelectedUnit();
}

tresult PLUGIN_API LayoutKeepingComponent::selectUnit (Vst::UnitID unitId)
{
    return unitInfo->selectUnit (unitId);
}

tresult PLUGIN_API LayoutKeepingComponent::getUnitByBus (Vst::MediaType type, Vst::BusDirection direction,
                                                         int32 busIndex, int32 channel, Vst::UnitID& unitId)
{
    return unitInfo->getUnitByBus (type, direction, busIndex, channel, unitId);
}

tresult PLUGIN_API LayoutKeepingComponent::setUnitProgramData (int32 listOrUnitId, int32 programIndex,
                                                               IBStream* data)
{
    return unitInfo->setUnitProgramData (listOrUnitId, programIndex, data);
}

//==============================================================================
tresult PLUGIN_API LayoutKeepingComponent::connect (Vst::IConnectionPoint* other)
{
    // JUCE's component gets the other side itself and does not learn of this wrapper.
    // connectionPoint is non-null under the same rule as unitInfo.
    return connectionPoint->connect (other);
}

tresult PLUGIN_API LayoutKeepingComponent::disconnect (Vst::IConnectionPoint* other)
{
    return connectionPoint->disconnect (other);
}

tresult PLUGIN_API LayoutKeepingComponent::notify (Vst::IMessage* message)
{
    return connectionPoint->notify (message);
}

uint32 PLUGIN_API LayoutKeepingComponent::getProcessContextRequirements()
{
    // Reached only through an interface that queryInterface() refuses when contextRequirements is
    // null.
    return contextRequirements->getProcessContextRequirements();
}

} // namespace Tovi3Plugin
