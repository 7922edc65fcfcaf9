/*
 * Loads the one module of a VST3 bundle, makes the first audio effect component its factory
 * yields, and drives it as a host would. The order of calls is arrange(), start(), process() and
 * stop(); connectController() adds the edit controller where a test wants it. start() sizes the
 * blocks and fills the context that process() then reuses for each block. The interface pointers
 * the host obtains each carry a reference, given back in releaseController() or the destructor,
 * and most unexpected answers from the plug-in are recorded as test failures.
 */
#include "tools/Vst3TestHost.h"

#include <pluginterfaces/vst/ivsthostapplication.h>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace tovi::test
{
namespace
{
// In quarter notes a minute. Both the context's tempo and the musical position in process() come
// from it, so the two agree.
constexpr double vst3HostTempo = 120.0;

// A successful query adds a reference, which the caller must release. The iid has to be that of
// Interface, since the result is cast from void without a check.
template <typename Interface>
Interface* queryVst3Interface (Steinberg::FUnknown& object, const Steinberg::TUID iid)
{
    void* found = nullptr;
    return object.queryInterface (iid, &found) == Steinberg::kResultOk ? static_cast<Interface*> (found)
                                                                       : nullptr;
}

// Takes the pointer by reference and clears it, so null is accepted and a second release of the
// same member does nothing.
template <typename Interface>
void releaseVst3Interface (Interface*& object)
{
    if (object != nullptr)
        object->release();

    object = nullptr;
}

// The interfaces' objects end through release(): they have no virtual destructor by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

/** The host's context for initialize(): a name, and no objects of its own (no messages). */
class TestHostApplication : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override
    {
        const char text[] = "Tovi3 test host";

        // sizeof counts the closing zero, so 15 characters and the terminator are written, 16 of
        // the 128 that String128 holds.
        for (size_t i = 0; i < sizeof (text); ++i)
            name[i] = (Steinberg::Vst::TChar) text[i];

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // Hands out the object without addRef(), as no count is kept. A refused interface also clears
    // the pointer, so the caller never reads a stale one.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (interfaceId, Steinberg::FUnknown_iid) ||
            Steinberg::FUnknownPrivate::iidEqual (interfaceId, Steinberg::Vst::IHostApplication_iid))
        {
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // One for the whole process, never deleted.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

#pragma GCC diagnostic pop

// Static, so it outlives the hosts that tests create; component and controller are both
// initialised with it.
TestHostApplication testHostApplication;
} // namespace

Vst3TestHost::Vst3TestHost (const juce::File& bundle)
{
    // The bundle's one module, in the folder of the machine's architecture.
    const auto modules =
        bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");

    // With none or several there is no telling which module is meant, so nothing is loaded.
    if (modules.size() != 1)
    {
        ADD_FAILURE() << bundle.getFullPathName() << " holds " << modules.size() << " modules";
        return;
    }

    const auto& module = modules.getReference (0);
    // The handle is not kept and the module is not closed, so the code behind the interface
    // pointers stays mapped.
    auto* handle = dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        ADD_FAILURE() << dlerror();
        return;
    }

    using EntryPoint = Steinberg::IPluginFactory*(PLUGIN_API*) ();
    const auto entry = reinterpret_cast<EntryPoint> (dlsym (handle, "GetPluginFactory"));

    // The entry point is called only if it was found, as the right-hand side runs second.
    if (entry == nullptr || (factory = entry()) == nullptr)
    {
        ADD_FAILURE() << module.getFullPathName() << " has no factory";
        return;
    }

    // Stops at the first component made. A class of another category, such as an edit controller,
    // or one that cannot be created is passed over.
    for (Steinberg::int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        Steinberg::PClassInfo info{};

        if (factory->getClassInfo (i, &info) != Steinberg::kResultOk ||
            std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;

        void* made = nullptr;

        if (factory->createInstance (info.cid, Steinberg::Vst::IComponent_iid, &made) == Steinberg::kResultOk)
            component = static_cast<Steinberg::Vst::IComponent*> (made);
    }

    if (component == nullptr)
    {
        ADD_FAILURE() << module.getFullPathName() << " made no audio processor component";
        return;
    }

    processor =
        queryVst3Interface<Steinberg::Vst::IAudioProcessor> (*component, Steinberg::Vst::IAudioProcessor_iid);
    EXPECT_NE (processor, nullptr);
    EXPECT_EQ (component->initialize (&testHostApplication), Steinberg::kResultOk);
}

// The order matters: processing stops first, the controller is disconnected while the component
// still exists, and the component is terminated before its last references go. The factory that
// made the objects is released after them.
Vst3TestHost::~Vst3TestHost()
{
    stop();
    releaseController();

    if (component != nullptr)
        component->terminate();

    releaseVst3Interface (processor);
    releaseVst3Interface (component);
    releaseVst3Interface (factory);
}

// One bus each way. The plug-in's answer is returned unchecked, because a refusal is a result the
// tests compare. Belongs before start(), while the component is inactive.
Steinberg::tresult Vst3TestHost::arrange (Arrangement input, Arrangement output)
{
    return processor->setBusArrangements (&input, 1, &output, 1);
}

Vst3TestHost::Arrangement Vst3TestHost::getArrangement (Steinberg::Vst::BusDirection direction)
{
    // If the plug-in fails and writes nothing, the caller gets 0 along with the test failure.
    Arrangement arrangement = 0;
    EXPECT_EQ (processor->getBusArrangement (direction, 0, arrangement), Steinberg::kResultTrue);
    return arrangement;
}

// Follows the order VST3 asks for: buses and setup while the component is inactive, then
// setActive, then setProcessing. stop() undoes the last two in reverse.
void Vst3TestHost::start (double sampleRate, int blockSizeToUse)
{
    blockSize = blockSizeToUse;
    // Sized for maxChannels whatever was arranged, so process() can pass other channel counts and
    // has no buffers to allocate on an audio thread.
    inputBlock.setSize (maxChannels, blockSize);
    outputBlock.setSize (maxChannels, blockSize);

    for (const auto direction : {Steinberg::Vst::kInput, Steinberg::Vst::kOutput})
        EXPECT_EQ (component->activateBus (Steinberg::Vst::kAudio, direction, 0, true),
                   Steinberg::kResultTrue);

    Steinberg::Vst::ProcessSetup setup{};
    setup.processMode = Steinberg::Vst::kOffline;
    setup.symbolicSampleSize = Steinberg::Vst::kSample32;
    setup.maxSamplesPerBlock = blockSize;
    setup.sampleRate = sampleRate;
    EXPECT_EQ (processor->setupProcessing (setup), Steinberg::kResultOk);
    EXPECT_EQ (component->setActive (true), Steinberg::kResultOk);
    processor->setProcessing (true);
    active = true;

    context = {};
    // The flags tell the plug-in which fields to read. The musical position they announce is
    // filled in by process() for each block.
    context.state = Steinberg::Vst::ProcessContext::kPlaying | Steinberg::Vst::ProcessContext::kTempoValid |
                    Steinberg::Vst::ProcessContext::kTimeSigValid |
                    Steinberg::Vst::ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = sampleRate;
    context.tempo = vst3HostTempo;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
}

void Vst3TestHost::stop()
{
    // Does nothing unless start() has run since the last stop, so the destructor can call it in
    // any state.
    if (! std::exchange (active, false))
        return;

    processor->setProcessing (false);
    component->setActive (false);
}

// Needs start() first, and an output at least as long as the input. The bus channel counts come
// from the two buffers, not from the arrangement, which lets a test pass counts that do not fit.
void Vst3TestHost::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    const int numInputs = input.getNumChannels(), numOutputs = output.getNumChannels();
    jassert (active && numInputs <= maxChannels && numOutputs <= maxChannels);

    std::array<float*, maxChannels> inputChannels{}, outputChannels{};

    for (int c = 0; c < maxChannels; ++c)
    {
        inputChannels[(size_t) c] = inputBlock.getWritePointer (c);
        outputChannels[(size_t) c] = outputBlock.getWritePointer (c);
    }

    Steinberg::Vst::AudioBusBuffers inputBus, outputBus;
    inputBus.numChannels = numInputs;
    inputBus.channelBuffers32 = inputChannels.data();
    outputBus.numChannels = numOutputs;
    outputBus.channelBuffers32 = outputChannels.data();

    // Filled once, as the bus and context pointers stay the same; only numSamples and the two
    // positions change between blocks.
    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kOffline;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.processContext = &context;

    Steinberg::tresult result = Steinberg::kResultOk;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int length = juce::jmin (blockSize, input.getNumSamples() - start);

        for (int c = 0; c < numInputs; ++c)
            inputBlock.copyFrom (c, 0, input, c, start, length);

        // Whatever the plug-in leaves unwritten shows.
        for (int c = 0; c < numOutputs; ++c)
            juce::FloatVectorOperations::fill (outputChannels[(size_t) c], 1.0e6f, length);

        data.numSamples = length;
        context.projectTimeSamples = start;
        // Position in quarter notes: at sample 24000 and 48000 Hz, 0.5 s times 120 / 60 gives 1.0.
        // The sample rate is a double, so the division keeps its fraction.
        context.projectTimeMusic = start / context.sampleRate * vst3HostTempo / 60.0;
        const auto blockResult = processor->process (data);
        // Keeps the first answer that is not kResultOk. Later blocks still run, and the check
        // after the loop reports it once.
        result = result != Steinberg::kResultOk ? result : blockResult;

        for (int c = 0; c < numOutputs; ++c)
            output.copyFrom (c, start, outputBlock, c, 0, length);
    }

    EXPECT_EQ (result, Steinberg::kResultOk);
}

// Returns null if any step fails. The host keeps ownership of the controller, so the caller must
// not release it. Meant to be called once for each host, as it overwrites the pointers it holds.
Steinberg::Vst::IEditController* Vst3TestHost::connectController()
{
    Steinberg::TUID controllerClass{};

    if (component->getControllerClassId (controllerClass) != Steinberg::kResultOk)
        return nullptr;

    void* made = nullptr;

    if (factory->createInstance (controllerClass, Steinberg::Vst::IEditController_iid, &made) !=
        Steinberg::kResultOk)
        return nullptr;

    controller = static_cast<Steinberg::Vst::IEditController*> (made);
    componentPoint = queryVst3Interface<Steinberg::Vst::IConnectionPoint> (
        *component, Steinberg::Vst::IConnectionPoint_iid);
    controllerPoint = queryVst3Interface<Steinberg::Vst::IConnectionPoint> (
        *controller, Steinberg::Vst::IConnectionPoint_iid);

    // initialize() stands first in the condition, so it runs even if a connection point is
    // missing.
    const auto ready = controller->initialize (&testHostApplication) == Steinberg::kResultOk &&
                       componentPoint != nullptr && controllerPoint != nullptr;
    // Each side is told of the other, and only after the controller is initialised.
    connected = ready && componentPoint->connect (controllerPoint) == Steinberg::kResultOk &&
                controllerPoint->connect (componentPoint) == Steinberg::kResultOk;

    // This also clears controller, so the return below gives null.
    if (! connected)
        releaseController();

    return controller;
}

// Serves both the destructor and a connection that failed halfway, so each pointer may be null.
// The points are disconnected while both are still held, and the controller is terminated before
// its last reference goes.
void Vst3TestHost::releaseController()
{
    if (std::exchange (connected, false))
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    releaseVst3Interface (componentPoint);
    releaseVst3Interface (controllerPoint);

    if (controller != nullptr)
        controller->terminate();

    releaseVst3Interface (controller);
}

} // namespace tovi::test
