/*
 * Loads one VST 2 module or VST3 bundle through JUCE and gives both formats the same set of calls.
 * The load step picks the format from the path, and the layout, chunk and editor calls branch on
 * it: VST 2 is mostly asked directly through its dispatcher or chunk functions, VST3 through
 * JUCE's general processor interface. A chunk means the plug-in's own bytes in both formats, so
 * for VST3 it is unwrapped from JUCE's XML state on the way out and wrapped again on the way in.
 * Callers only get an object whose instance exists, which is why the other methods use it
 * unchecked.
 */
#include "host/LoadedPlugin.h"

#include "editor/EditorReadyQuery.h"

// The VST 2 interface's speaker arrangement, as cmake/vst2 gives it.
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <cstring>

namespace ToviHost
{
namespace
{
// Element names of the state that JUCE's VST3 hosting reads and writes. getChunk and setChunk must
// agree on the child's name.
const char* const vst3StateType = "VST3PluginState";
const char* const vst3ComponentState = "IComponent";

/** JUCE's VST3 wrapper appends its own data (the bypass of its wrapper parameter) to the
    plug-in's chunk: eight zero bytes, the data, its size as 64 bits and this marker. */
const char* const jucePrivateDataMarker = "JUCEPrivateData";

// Works back from the end: marker, size, data, zero bytes. For a chunk of 100 bytes with 20 bytes
// of private data the block has 100 + 8 + 20 + 8 + 15 = 151 bytes; appended is 51, which leaves
// 100. A block without the marker stays untouched.
void removeJucePrivateData (juce::MemoryBlock& state)
{
    const auto markerSize = std::strlen (jucePrivateDataMarker);
    const auto size = state.getSize();

    // The shortest possible appendix has 31 bytes; with fewer, the offsets below would lie before
    // the start of the block.
    if (size < markerSize + 2 * sizeof (juce::uint64))
        return;

    const auto* bytes = static_cast<const char*> (state.getData());

    if (std::memcmp (bytes + size - markerSize, jucePrivateDataMarker, markerSize) != 0)
        return;

    // Copied bytewise because the size may lie at any address; it is stored little-endian.
    juce::uint64 privateSize = 0;
    std::memcpy (&privateSize, bytes + size - markerSize - sizeof (privateSize), sizeof (privateSize));
    privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);

    const auto appended = privateSize + markerSize + 2 * sizeof (juce::uint64);

    // privateSize is tested by itself because the sum can wrap round: the largest 64-bit value
    // would give an appended of only 30 and pass the second test.
    if (privateSize <= size && appended <= size)
        state.setSize (size - (size_t) appended);
}

/** A speaker arrangement of up to two channels. */
VstSpeakerArrangement makeArrangement (int numChannels)
{
    VstSpeakerArrangement arrangement;
    std::memset (&arrangement, 0, sizeof (arrangement));
    arrangement.numChannels = numChannels;
    arrangement.type =
        numChannels == 0 ? kSpeakerArrEmpty : (numChannels == 1 ? kSpeakerArrMono : kSpeakerArrStereo);
    return arrangement;
}

// No channels means a switched-off bus; 2 gives stereo.
juce::AudioChannelSet channelSetFor (int numChannels)
{
    if (numChannels <= 0)
        return juce::AudioChannelSet::disabled();

    return numChannels == 1 ? juce::AudioChannelSet::mono()
                            : juce::AudioChannelSet::canonicalChannelSet (numChannels);
}
} // namespace

//==============================================================================
std::unique_ptr<LoadedPlugin> LoadedPlugin::load (const juce::File& path, double sampleRate, int blockSize,
                                                  juce::String& error)
{
    // Each early return below destroys this half-built object, so the destructor has to cope with
    // a missing instance.
    std::unique_ptr<LoadedPlugin> plugin (new LoadedPlugin());

    // A VST3 plug-in is accepted only as a bundle folder, a VST 2 one only as a file.
    if (path.isDirectory() && path.hasFileExtension ("vst3"))
    {
        plugin->format = Format::vst3;
        plugin->formats.addFormat (new juce::VST3PluginFormat());
    }
    else if (path.existsAsFile() && path.hasFileExtension ("so"))
    {
        plugin->format = Format::vst;
        plugin->formats.addFormat (new juce::VSTPluginFormat());
    }
    else
    {
        error = "No VST 2 module (.so) or VST3 bundle (.vst3 folder) at " + path.getFullPathName();
        return {};
    }

    juce::OwnedArray<juce::PluginDescription> types;
    // Just one format was added, so index 0 is the one chosen above. If the file holds several
    // plug-ins, the first is used.
    plugin->formats.getFormat (0)->findAllTypesForFile (types, path.getFullPathName());

    if (types.isEmpty())
    {
        error = "No plug-in could be loaded from " + path.getFullPathName();
        return {};
    }

    juce::String message;
    plugin->instance =
        plugin->formats.createPluginInstance (*types.getFirst(), sampleRate, blockSize, message);

    if (plugin->instance == nullptr)
    {
        error = "The plug-in in " + path.getFullPathName() + " could not be started: " + message;
        return {};
    }

    // The counter is a member of the object on the heap, so its address stays good when the
    // pointer is returned; the destructor takes it off again.
    plugin->instance->addListener (&plugin->stateReports);
    return plugin;
}

LoadedPlugin::~LoadedPlugin()
{
    // The instance goes before the formats that made it.
    if (instance != nullptr)
        instance->removeListener (&stateReports);

    instance.reset();
}

// Counts only reports that flag a state change outside the parameters; parameter or latency
// reports alone don't count.
void LoadedPlugin::StateReportCounter::audioProcessorChanged (juce::AudioProcessor*,
                                                              const ChangeDetails& details)
{
    if (details.nonParameterStateChanged)
        ++count;
}

//==============================================================================
juce::AudioProcessor::BusesLayout LoadedPlugin::makeLayout (int numInputs, int numOutputs)
{
    // Always one bus each way: a count of 0 adds a disabled bus instead of leaving the bus out.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSetFor (numInputs));
    layout.outputBuses.add (channelSetFor (numOutputs));
    return layout;
}

// In VST 2 the question is also the setting: a plug-in that accepts may already have switched to
// this arrangement, even when only supportsLayout was called. The inputs travel as a pointer in
// the integer argument, hence the pointer-sized cast, and the outputs in the pointer argument.
bool LoadedPlugin::offerVstArrangement (int numInputs, int numOutputs)
{
    auto inputs = makeArrangement (numInputs), outputs = makeArrangement (numOutputs);
    return juce::VSTPluginFormat::dispatcher (instance.get(), effSetSpeakerArrangement, 0,
                                              (juce::pointer_sized_int) &inputs, &outputs, 0.0f) != 0;
}

bool LoadedPlugin::supportsLayout (int numInputs, int numOutputs)
{
    // A VST3 host may switch any bus off, and JUCE's hosting gives a bus of no channels so: the
    // component takes a switched-off output without asking the plug-in, which then renders none.
    if (numOutputs <= 0)
        return false;

    if (format == Format::vst)
        return offerVstArrangement (numInputs, numOutputs);

    return instance->checkBusesLayoutSupported (makeLayout (numInputs, numOutputs));
}

// Asks the plug-in first, so a refused layout never reaches JUCE's own buses.
bool LoadedPlugin::setLayout (int numInputs, int numOutputs)
{
    if (! supportsLayout (numInputs, numOutputs))
        return false;

    return instance->setBusesLayout (makeLayout (numInputs, numOutputs));
}

//==============================================================================
juce::MemoryBlock LoadedPlugin::getChunk()
{
    // Stays empty for VST3 if the state isn't JUCE's XML or has no component element.
    juce::MemoryBlock chunk;

    if (format == Format::vst)
    {
        // false asks for the whole bank instead of the current program; setChunk passes the same,
        // so a saved chunk fits when it is applied.
        juce::VSTPluginFormat::getChunkData (instance.get(), chunk, false);
        return chunk;
    }

    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);

    if (const auto xml =
            juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* component = xml->getChildByName (vst3ComponentState))
            if (chunk.fromBase64Encoding (component->getAllSubText()))
                removeJucePrivateData (chunk);

    return chunk;
}

void LoadedPlugin::setChunk (const juce::MemoryBlock& chunk)
{
    if (format == Format::vst)
    {
        juce::VSTPluginFormat::setChunkData (instance.get(), chunk.getData(), (int) chunk.getSize(), false);
        return;
    }

    // JUCE's base64 is a form of its own, with the byte count in front, so the text must come from
    // MemoryBlock, whose fromBase64Encoding is also what getChunk reads it with.
    juce::XmlElement state (vst3StateType);
    state.createNewChildElement (vst3ComponentState)->addTextElement (chunk.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// A snapshot: text is the value at the time of the call. Parameters that aren't hosted ones have
// no ID to ask for and get their index as text, for example 7.
std::vector<ParameterInfo> LoadedPlugin::getParameters()
{
    std::vector<ParameterInfo> list;
    const auto& parameters = instance->getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = parameters.getUnchecked (i);
        ParameterInfo info;
        info.index = i;

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            info.id = hosted->getParameterID();
        else
            info.id = juce::String (i);

        info.name = parameter->getName (1024);
        info.label = parameter->getLabel();
        info.defaultValue = parameter->getDefaultValue();
        info.text = parameter->getCurrentValueAsText();
        list.push_back (info);
    }

    return list;
}

// Three answers: nothing where the format can't be asked, else true or false. Callers must look at
// the value inside, as testing the optional itself only says whether there was an answer. Any
// reply other than 1 counts as not ready.
std::optional<bool> LoadedPlugin::isEditorReady()
{
    if (format != Format::vst)
        return std::nullopt;

    return juce::VSTPluginFormat::dispatcher (instance.get(), effVendorSpecific, EditorReadyQuery::index,
                                              EditorReadyQuery::value, nullptr, 0.0f) == 1;
}

} // namespace ToviHost
