// A VST 2 plug-in written with the interface's own numbers (support/Vst2Interface.h), not JUCE's
// wrapper: a stereo pass-through whose state chunk is its latency (an int32 in the machine's
// order), announced to the host with audioMasterIOChanged as the interface intends. It tells the
// host the time record it found on its last block (TimeReport) and the events it was last given
// (EventReport), and asks the host for its name on request (HostNameRequest).

#include "support/Vst2Interface.h"
#include "support/latency_plugin/EventReport.h"
#include "support/latency_plugin/HostNameRequest.h"
#include "support/latency_plugin/TimeReport.h"

#include <algorithm>
#include <cstring>

namespace
{
using tovi::test::Vst2Interface;

// One instance of the plug-in. The host sees only the effect member, whose object field points
// back to the whole struct. VSTPluginMain allocates it and effClose deletes it.
struct RawLatencyPlugin
{
    Vst2Interface::Effect effect{};
    Vst2Interface::HostCallback host = nullptr;
    // A member and not a local, because effGetChunk hands the host its address, which must stay
    // valid after that call returns.
    std::int32_t chunk = 0;
    Vst2Interface::TimeInfo time{};
    tovi::test::EventReport::Received events{};
};

// Relies on VSTPluginMain having set object before the host receives the effect.
RawLatencyPlugin& pluginOf (Vst2Interface::Effect* effect)
{
    return *static_cast<RawLatencyPlugin*> (effect->object);
}

/** Every field of the events as the host passed them. */
void receiveEvents (RawLatencyPlugin& plugin, const Vst2Interface::Events& events)
{
    using tovi::test::EventReport;
    // Clearing first keeps fields of the previous call out of entries that this one fills only
    // partly or not at all.
    plugin.events = {};
    plugin.events.numEvents = events.numEvents;

    // As many pointers as numEvents, past the two the record declares.
    const Vst2Interface::Event* const* list = events.events;

    // With six events four are read, and with a zero or negative count none are.
    for (int i = 0; i < std::min (events.numEvents, EventReport::maxEvents); ++i)
    {
        auto& seen = plugin.events.events[i];
        const auto* event = list[i];
        seen.type = event->type;
        seen.byteSize = event->byteSize;
        seen.deltaFrames = event->deltaFrames;
        seen.flags = event->flags;

        // The cast to the longer record is valid only once the type is known. An event of another
        // type keeps just the four common fields, the rest staying zero.
        if (event->type == Vst2Interface::midiType)
        {
            const auto* midi = reinterpret_cast<const Vst2Interface::MidiEvent*> (event);
            seen.noteLength = midi->noteLength;
            seen.noteOffset = midi->noteOffset;
            seen.detune = midi->detune;
            seen.noteOffVelocity = midi->noteOffVelocity;
            seen.numBytes = sizeof (midi->midiData);
            std::memcpy (seen.bytes, midi->midiData, sizeof (midi->midiData));
        }
        else if (event->type == Vst2Interface::sysexType)
        {
            const auto* sysex = reinterpret_cast<const Vst2Interface::MidiSysexEvent*> (event);
            // Recorded before the dump is looked at, so a null dump still reports its stated
            // length, and one of 100 bytes reports 100 with the first 32 copied.
            seen.numBytes = sysex->dumpBytes;

            if (sysex->sysexDump != nullptr && sysex->dumpBytes > 0)
                std::memcpy (seen.bytes, sysex->sysexDump,
                             (size_t) std::min (sysex->dumpBytes, EventReport::maxBytes));
        }
    }
}

std::intptr_t dispatch (Vst2Interface::Effect* effect, std::int32_t opcode, std::int32_t index,
                        std::intptr_t value, void* ptr, float)
{
    auto& plugin = pluginOf (effect);

    switch (opcode)
    {
        case Vst2Interface::effClose:
            // The effect is a member of the plug-in, so the host's pointer dies here too and
            // nothing may touch it afterwards.
            delete &plugin;
            return 0;

        case Vst2Interface::effGetChunk:
            // initialDelay is the one place the latency is kept. The chunk is refreshed from it at
            // each request, and the answer is the chunk's size in bytes.
            plugin.chunk = effect->initialDelay;
            *static_cast<void**> (ptr) = &plugin.chunk;
            return sizeof (plugin.chunk);

        case Vst2Interface::effSetChunk:
            // The size is cast to a signed type so that a negative value fails the test and does
            // not turn into a huge unsigned one. A longer chunk is accepted, and its first four
            // bytes are used.
            if (ptr != nullptr && value >= (std::intptr_t) sizeof (plugin.chunk))
            {
                // The new latency must be in place before the host is called, since the host may
                // read initialDelay from inside the callback.
                std::memcpy (&effect->initialDelay, ptr, sizeof (plugin.chunk));
                plugin.host (effect, Vst2Interface::audioMasterIOChanged, 0, 0, nullptr, 0.0f);
            }

            return 0;

        case Vst2Interface::effProcessEvents:
            if (ptr != nullptr)
                receiveEvents (plugin, *static_cast<const Vst2Interface::Events*> (ptr));

            return 1;

        case Vst2Interface::effCanDo:
            return ptr != nullptr &&
                           (std::strcmp (static_cast<const char*> (ptr), "receiveVstEvents") == 0 ||
                            std::strcmp (static_cast<const char*> (ptr), "receiveVstMidiEvent") == 0)
                       ? 1
                       : 0;

        case Vst2Interface::effVendorSpecific:
            if (ptr == nullptr)
                return 0;

            if (index == tovi::test::TimeReport::index)
            {
                std::memcpy (ptr, &plugin.time, sizeof (plugin.time));
                return 1;
            }

            if (index == tovi::test::EventReport::index)
            {
                std::memcpy (ptr, &plugin.events, sizeof (plugin.events));
                return 1;
            }

            // Only the two name opcodes are passed on. Any other value falls through to the answer
            // 0 without calling the host.
            if (index == tovi::test::HostNameRequest::index &&
                (value == Vst2Interface::audioMasterGetVendorString ||
                 value == Vst2Interface::audioMasterGetProductString))
            {
                // The host writes straight into the caller's buffer. Its own answer is not looked
                // at, so 1 means that it was asked, not that it wrote a name.
                plugin.host (effect, (std::int32_t) value, 0, 0, ptr, 0.0f);
                return 1;
            }

            return 0;

        case Vst2Interface::effGetVstVersion:
            return 2400;

        default:
            return 0;
    }
}

void processReplacing (Vst2Interface::Effect* effect, float** inputs, float** outputs,
                       std::int32_t numSamples)
{
    auto& plugin = pluginOf (effect);
    // The host answers with the address of its time record as an integer, or 0 if it has none to
    // give. The value argument carries the flag for the SMPTE fields wanted.
    const auto time = plugin.host (effect, Vst2Interface::audioMasterGetTime, 0,
                                   Vst2Interface::timeSmpteValid, nullptr, 0.0f);

    // The record is copied because it belongs to the host. An answer of 0 leaves the last copy in
    // place, which is all zeros until a first record arrives.
    if (time != 0)
        std::memcpy (&plugin.time, reinterpret_cast<const void*> (time), sizeof (plugin.time));

    // memmove and not memcpy, because a host may pass the same buffer as input and output.
    for (int channel = 0; channel < 2; ++channel)
        std::memmove (outputs[channel], inputs[channel], sizeof (float) * (size_t) numSamples);
}
} // namespace

// C linkage and default visibility let the host find the entry point by its plain name. The
// returned effect lives inside the new plug-in, so the host releases it with effClose and does not
// free it directly.
extern "C" __attribute__ ((visibility ("default"))) Vst2Interface::Effect*
VSTPluginMain (Vst2Interface::HostCallback host)
{
    auto* plugin = new RawLatencyPlugin();
    plugin->host = host;

    auto& effect = plugin->effect;
    effect.magic = Vst2Interface::effectMagic;
    effect.dispatcher = &dispatch;
    effect.processReplacing = &processReplacing;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = Vst2Interface::effFlagsCanReplacing | Vst2Interface::effFlagsProgramChunks;
    // This back pointer is what pluginOf follows, so dispatch and processReplacing depend on it
    // from their first call.
    effect.object = plugin;
    effect.uniqueID = 0x52617731; // 'Raw1'
    effect.version = 1;
    return &effect;
}
