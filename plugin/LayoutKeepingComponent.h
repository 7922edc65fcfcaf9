#pragma once

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Tovi3Plugin
{

/** JUCE's VST3 component as hosts see it, with two differences.

    A bus arrangement the plug-in refuses changes nothing: JUCE's wrapper would move to a "next
    best" arrangement of its own, and a host that never asks getBusArrangement (Ardour asks for
    stereo in and mono out on a mono track) keeps passing buffers for the arrangement it had,
    which the wrapper then answers with silence.

    Buffers that still do not fit the arrangement (a host passing other channel counts than it
    arranged) pass the input through unchanged instead of that silence; the plug-in still
    receives the block's parameter changes.

    Every other call, and every interface of JUCE's component this class does not know, goes to
    JUCE's component. */
class LayoutKeepingComponent : public Steinberg::Vst::IComponent,
                               public Steinberg::Vst::IAudioProcessor,
                               public Steinberg::Vst::IUnitInfo,
                               public Steinberg::Vst::IConnectionPoint,
                               public Steinberg::Vst::IProcessContextRequirements
{
public:
    /** Around a component that has IComponent and IAudioProcessor (see wraps()). */
    explicit LayoutKeepingComponent (Steinberg::FUnknown& juceComponent);
    virtual ~LayoutKeepingComponent();

    /** Whether the object is an audio processor component this class goes around. */
    static bool wraps (Steinberg::FUnknown& object);

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // IComponent
    Steinberg::tresult PLUGIN_API getControllerClassId (Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode (Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 PLUGIN_API getBusCount (Steinberg::Vst::MediaType type,
                                             Steinberg::Vst::BusDirection direction) override;
    Steinberg::tresult PLUGIN_API getBusInfo (Steinberg::Vst::MediaType type,
                                              Steinberg::Vst::BusDirection direction, Steinberg::int32 index,
                                              Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo (Steinberg::Vst::RoutingInfo& inInfo,
                                                  Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus (Steinberg::Vst::MediaType type,
                                               Steinberg::Vst::BusDirection direction, Steinberg::int32 index,
                                               Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs,
                                                      Steinberg::int32 numIns,
                                                      Steinberg::Vst::SpeakerArrangement* outputs,
                                                      Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API
    getBusArrangement (Steinberg::Vst::BusDirection direction, Steinberg::int32 index,
                       Steinberg::Vst::SpeakerArrangement& arrangement) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize (Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // IUnitInfo
    Steinberg::int32 PLUGIN_API getUnitCount() override;
    Steinberg::tresult PLUGIN_API getUnitInfo (Steinberg::int32 unitIndex,
                                               Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override;
    Steinberg::tresult PLUGIN_API getProgramListInfo (Steinberg::int32 listIndex,
                                                      Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName (Steinberg::Vst::ProgramListID listId,
                                                  Steinberg::int32 programIndex,
                                                  Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API getProgramInfo (Steinberg::Vst::ProgramListID listId,
                                                  Steinberg::int32 programIndex,
                                                  Steinberg::Vst::CString attributeId,
                                                  Steinberg::Vst::String128 attributeValue) override;
    Steinberg::tresult PLUGIN_API hasProgramPitchNames (Steinberg::Vst::ProgramListID listId,
                                                        Steinberg::int32 programIndex) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName (Steinberg::Vst::ProgramListID listId,
                                                       Steinberg::int32 programIndex,
                                                       Steinberg::int16 midiPitch,
                                                       Steinberg::Vst::String128 name) override;
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override;
    Steinberg::tresult PLUGIN_API selectUnit (Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API getUnitByBus (Steinberg::Vst::MediaType type,
                                                Steinberg::Vst::BusDirection direction,
                                                Steinberg::int32 busIndex, Steinberg::int32 channel,
                                                Steinberg::Vst::UnitID& unitId) override;
    Steinberg::tresult PLUGIN_API setUnitProgramData (Steinberg::int32 listOrUnitId,
                                                      Steinberg::int32 programIndex,
                                                      Steinberg::IBStream* data) override;

    // IConnectionPoint
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    // IProcessContextRequirements
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

private:
    /** What process() compares the host's buffers with, per direction and bus: the channels of
        the bus's arrangement and whether the host activated it. Atomic, as a host may change
        buses while processing. */
    struct BusState
    {
        std::atomic<Steinberg::int32> channels{0};
        std::atomic<bool> active{false};
    };

    std::vector<Steinberg::Vst::SpeakerArrangement> getArrangements (Steinberg::Vst::BusDirection direction);
    void refreshArrangements();
    BusState* busStates (Steinberg::Vst::BusDirection direction);
    bool buffersFitArrangements (const Steinberg::Vst::ProcessData& data) const;

    std::atomic<Steinberg::uint32> referenceCount{1};

    Steinberg::IPtr<Steinberg::FUnknown> wrapped;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> unitInfo;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> connectionPoint;
    Steinberg::IPtr<Steinberg::Vst::IProcessContextRequirements> contextRequirements;

    Steinberg::int32 numInputBuses = 0, numOutputBuses = 0;
    std::unique_ptr<BusState[]> inputBuses, outputBuses;
};

} // namespace Tovi3Plugin
