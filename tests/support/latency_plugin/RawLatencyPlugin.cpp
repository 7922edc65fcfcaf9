// A VST 2 plug-in written with the interface's own numbers (support/Vst2Interface.h), not JUCE's
// wrapper: a stereo pass-through whose state chunk is its latency (an int32 in the machine's
// order), announced to the host with audioMasterIOChanged as the interface intends. It tells the
// host the time record it found on its last block (TimeReport).

#include "support/Vst2Interface.h"
#include "support/latency_plugin/TimeReport.h"

#include <cstring>

namespace
{
using tovi::test::Vst2Interface;

struct RawLatencyPlugin
{
    Vst2Interface::Effect effect{};
    Vst2Interface::HostCallback host = nullptr;
    std::int32_t chunk = 0;
    Vst2Interface::TimeInfo time{};
};

RawLatencyPlugin& pluginOf (Vst2Interface::Effect* effect)
{
    return *static_cast<RawLatencyPlugin*> (effect->object);
}

std::intptr_t dispatch (Vst2Interface::Effect* effect, std::int32_t opcode, std::int32_t index,
                        std::intptr_t value, void* ptr, float)
{
    auto& plugin = pluginOf (effect);

    switch (opcode)
    {
        case Vst2Interface::effClose:
            delete &plugin;
            return 0;

        case Vst2Interface::effGetChunk:
            plugin.chunk = effect->initialDelay;
            *static_cast<void**> (ptr) = &plugin.chunk;
            return sizeof (plugin.chunk);

        case Vst2Interface::effSetChunk:
            if (ptr != nullptr && value >= (std::intptr_t) sizeof (plugin.chunk))
            {
                std::memcpy (&effect->initialDelay, ptr, sizeof (plugin.chunk));
                plugin.host (effect, Vst2Interface::audioMasterIOChanged, 0, 0, nullptr, 0.0f);
            }

            return 0;

        case Vst2Interface::effVendorSpecific:
            if (index != tovi::test::TimeReport::index || ptr == nullptr)
                return 0;

            std::memcpy (ptr, &plugin.time, sizeof (plugin.time));
            return 1;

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
    const auto time = plugin.host (effect, Vst2Interface::audioMasterGetTime, 0,
                                   Vst2Interface::timeSmpteValid, nullptr, 0.0f);

    if (time != 0)
        std::memcpy (&plugin.time, reinterpret_cast<const void*> (time), sizeof (plugin.time));

    for (int channel = 0; channel < 2; ++channel)
        std::memmove (outputs[channel], inputs[channel], sizeof (float) * (size_t) numSamples);
}
} // namespace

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
    effect.object = plugin;
    effect.uniqueID = 0x52617731; // 'Raw1'
    effect.version = 1;
    return &effect;
}
