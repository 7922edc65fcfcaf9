#pragma once

// The VST 2 interface as the tests write it themselves, with its own numbers: the records and the
// opcodes their host and plug-in use, independent of the headers JUCE is built with (cmake/vst2).

#include <cstddef>
#include <cstdint>

namespace tovi::test
{

struct Vst2Interface
{
    enum EffectOpcode : std::int32_t
    {
        effOpen = 0,
        effClose = 1,
        effSetSampleRate = 10,
        effSetBlockSize = 11,
        effMainsChanged = 12,
        effEditIdle = 19,
        effGetChunk = 23,
        effSetChunk = 24,
        effGetInputProperties = 33,
        effGetOutputProperties = 34,
        effSetSpeakerArrangement = 42,
        effSetBypass = 44,
        effVendorSpecific = 50,
        effGetTailSize = 52,
        effIdle = 53,
        effGetVstVersion = 58
    };

    enum HostOpcode : std::int32_t
    {
        audioMasterVersion = 1,
        audioMasterGetTime = 7,
        audioMasterIOChanged = 13,
        audioMasterUpdateDisplay = 42
    };

    enum EffectFlag : std::int32_t
    {
        effFlagsCanReplacing = 1 << 4,
        effFlagsProgramChunks = 1 << 5
    };

    static constexpr std::int32_t effectMagic = 0x56737450; // 'VstP'

    enum PinFlag : std::int32_t
    {
        pinIsActive = 1,
        pinIsStereo = 2,
        pinUseSpeaker = 4
    };

    enum SpeakerArrangementType : std::int32_t
    {
        speakerArrangementMono = 0,
        speakerArrangementStereo = 1
    };

    enum SpeakerType : std::int32_t
    {
        speakerM = 0,
        speakerL = 1,
        speakerR = 2
    };

    enum TimeFlag : std::int32_t
    {
        timeSmpteValid = 1 << 14
    };

    enum SmpteFrameRate : std::int32_t
    {
        smpte24fps = 0,
        smpte25fps = 1,
        smpte2997fps = 2,
        smpte30fps = 3,
        smpte2997dfps = 4,
        smpte30dfps = 5,
        smpteFilm16mm = 6,
        smpteFilm35mm = 7,
        smpte239fps = 10,
        smpte249fps = 11,
        smpte599fps = 12,
        smpte60fps = 13
    };

    struct Effect;
    using HostCallback = std::intptr_t (*) (Effect*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
    using Dispatcher = std::intptr_t (*) (Effect*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
    using ProcessReplacing = void (*) (Effect*, float**, float**, std::int32_t);

    /** The interface's AEffect record. */
    struct Effect
    {
        std::int32_t magic;
        Dispatcher dispatcher;
        void* process;
        void* setParameter;
        void* getParameter;
        std::int32_t numPrograms, numParams, numInputs, numOutputs, flags;
        std::intptr_t hostReserved, reserved2;
        std::int32_t initialDelay, realQualities, offQualities;
        float ioRatio;
        void* object;
        void* user;
        std::int32_t uniqueID, version;
        ProcessReplacing processReplacing;
        void* processDoubleReplacing;
        char future[56];
    };

    /** The interface's VstPinProperties record. */
    struct PinProperties
    {
        char label[64];
        std::int32_t flags, arrangementType;
        char shortLabel[8];
        char future[48];
    };

    /** The interface's VstSpeakerProperties record. */
    struct SpeakerProperties
    {
        float azimuth, elevation, radius, reserved;
        char name[64];
        std::int32_t type;
        char future[28];
    };

    /** The interface's VstSpeakerArrangement record, with room for 8 speakers. */
    struct SpeakerArrangement
    {
        std::int32_t type, numChannels;
        SpeakerProperties speakers[8];
    };

    /** The interface's VstTimeInfo record, which the host answers audioMasterGetTime with. */
    struct TimeInfo
    {
        double samplePos, sampleRate, nanoSeconds, ppqPos, tempo, barStartPos, cycleStartPos, cycleEndPos;
        std::int32_t timeSigNumerator, timeSigDenominator;
        std::int32_t smpteOffset; // in 80ths of a frame
        std::int32_t smpteFrameRate;
        std::int32_t samplesToNextClock, flags;
    };
};

static_assert (offsetof (Vst2Interface::Effect, initialDelay) == 80);
static_assert (offsetof (Vst2Interface::Effect, uniqueID) == 112);
static_assert (offsetof (Vst2Interface::Effect, processReplacing) == 120);
static_assert (sizeof (Vst2Interface::Effect) == 192);
static_assert (sizeof (Vst2Interface::PinProperties) == 128);
static_assert (offsetof (Vst2Interface::SpeakerProperties, name) == 16);
static_assert (offsetof (Vst2Interface::SpeakerProperties, type) == 80);
static_assert (sizeof (Vst2Interface::SpeakerProperties) == 112);
static_assert (offsetof (Vst2Interface::SpeakerArrangement, speakers) == 8);
static_assert (sizeof (Vst2Interface::SpeakerArrangement) == 904);
static_assert (offsetof (Vst2Interface::TimeInfo, smpteOffset) == 72);
static_assert (offsetof (Vst2Interface::TimeInfo, smpteFrameRate) == 76);
static_assert (offsetof (Vst2Interface::TimeInfo, flags) == 84);
static_assert (sizeof (Vst2Interface::TimeInfo) == 88);

} // namespace tovi::test
