/*
 * Declares the binary contract between a host and a plug-in and checks its layout at compile time.
 * Calls in both directions carry an opcode, an index, a value, a pointer and a float, and the
 * opcode decides what the pointer leads to. The other side finds fields by their byte offset, so
 * their order, widths and padding have to stay as they are. The assertions at the end stop a build
 * in which an offset or size differs.
 */
#pragma once

// The VST 2 interface as the tests write it themselves, with its own numbers: the records and the
// opcodes their host and plug-in use, independent of the headers JUCE is built with (cmake/vst2).

#include <cstddef>
#include <cstdint>

namespace tovi::test
{

// Serves as a scope only and has no data members of its own. The unscoped enumerators are reached
// as Vst2Interface::effOpen and convert to the integer arguments without a cast.
struct Vst2Interface
{
    // Requests from the host to the plug-in, passed as the dispatcher's second argument. The
    // numbers have gaps (1 is followed by 10), so a new entry needs its own value.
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
        effProcessEvents = 25,
        effGetInputProperties = 33,
        effGetOutputProperties = 34,
        effSetSpeakerArrangement = 42,
        effSetBypass = 44,
        effVendorSpecific = 50,
        effCanDo = 51,
        effGetTailSize = 52,
        effIdle = 53,
        effGetVstVersion = 58
    };

    // Requests from the plug-in to the host, passed through HostCallback. A number is unique in
    // one direction only: 33 is audioMasterGetProductString here but effGetInputProperties in
    // EffectOpcode.
    enum HostOpcode : std::int32_t
    {
        audioMasterVersion = 1,
        audioMasterGetTime = 7,
        audioMasterIOChanged = 13,
        audioMasterGetVendorString = 32,
        audioMasterGetProductString = 33,
        audioMasterUpdateDisplay = 42
    };

    /** The sizes of the buffers a plug-in hands for audioMasterGetVendorString and
        audioMasterGetProductString, the terminating zero included. */
    static constexpr int maxVendorStringLength = 64;
    // With the terminating zero counted, 63 characters of text fit.
    static constexpr int maxProductStringLength = 64;

    // Bits of Effect::flags, to be tested with a bitwise and: 16 and 32, so a plug-in with both
    // holds 48.
    enum EffectFlag : std::int32_t
    {
        effFlagsCanReplacing = 1 << 4,
        effFlagsProgramChunks = 1 << 5
    };

    // Compared as an integer. On a little-endian machine the bytes lie in memory as P, t, s, V, so
    // comparing them with the text would fail.
    static constexpr std::int32_t effectMagic = 0x56737450; // 'VstP'

    // Bits of PinProperties::flags: an active stereo pin holds 1 + 2 = 3, and pinUseSpeaker makes
    // it 7.
    enum PinFlag : std::int32_t
    {
        pinIsActive = 1,
        pinIsStereo = 2,
        pinUseSpeaker = 4
    };

    // Plain values, not bits. Mono is 0, so a zeroed PinProperties reads as mono; pinUseSpeaker
    // tells whether its arrangementType counts.
    enum SpeakerArrangementType : std::int32_t
    {
        speakerArrangementMono = 0,
        speakerArrangementStereo = 1
    };

    // Values for SpeakerProperties::type, one for each speaker, whereas SpeakerArrangementType
    // describes the whole set.
    enum SpeakerType : std::int32_t
    {
        speakerM = 0,
        speakerL = 1,
        speakerR = 2
    };

    enum TimeFlag : std::int32_t
    {
        // Bit 14 (16384) of TimeInfo::flags, which marks the SMPTE fields as valid; without it
        // their zeros could be taken for a position at 24 frames per second.
        timeSmpteValid = 1 << 14
    };

    // Codes for TimeInfo::smpteFrameRate, not rates to calculate with: 25 frames per second is 1.
    // No code is declared between 7 and 10, so a table indexed by them needs to allow for the gap.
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

    // Tells the event records apart: a receiver reads Event::type first and then treats the
    // pointer as a MidiEvent for 1 or a MidiSysexEvent for 6.
    enum EventType : std::int32_t
    {
        midiType = 1,
        sysexType = 6
    };

    // Declared ahead because the function types below take an Effect pointer, while Effect itself
    // holds members of those types.
    struct Effect;
    using HostCallback = std::intptr_t (*) (Effect*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
    using Dispatcher = std::intptr_t (*) (Effect*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
    using ProcessReplacing = void (*) (Effect*, float**, float**, std::int32_t);

    /** The interface's AEffect record. */
    struct Effect
    {
        // Holds effectMagic. Four bytes of padding follow it, as the next member is an 8-byte
        // pointer.
        std::int32_t magic;
        Dispatcher dispatcher;
        // Untyped pointers that keep their places in the record; calling through one would need a
        // cast to its function type first.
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

    /** The interface's VstTimeInfo record, which the host answers audioMasterGetTime with. */
    struct TimeInfo
    {
        // ppqPos counts quarter notes: from zero at a steady tempo of 120 and a sampleRate of
        // 48000, samplePos 48000 is one second and ppqPos 2.
        double samplePos, sampleRate, nanoSeconds, ppqPos, tempo, barStartPos, cycleStartPos, cycleEndPos;
        std::int32_t timeSigNumerator, timeSigDenominator;
        // At smpte25fps one second is 25 * 80 = 2000, and 40 is half a frame.
        std::int32_t smpteOffset; // in 80ths of a frame
        std::int32_t smpteFrameRate;
        std::int32_t samplesToNextClock, flags;
    };

    /** The interface's VstEvent record: the head every event starts with. */
    struct Event
    {
        // These four fields open MidiEvent and MidiSysexEvent in the same order, so the type can
        // be read before the kind of event is known. deltaFrames is the event's position in
        // samples from the start of the block.
        std::int32_t type, byteSize, deltaFrames, flags;
        char data[16];
    };

    /** The interface's VstEvents record, which effProcessEvents passes: as many event pointers
        as numEvents, two of them declared. */
    struct Events
    {
        std::int32_t numEvents;
        std::intptr_t reserved;
        // A list of n events takes 16 + 8 * n bytes: 32 as declared, 56 for five. More than two
        // events need a larger block of memory than sizeof (Events).
        Event* events[2];
    };

    /** The interface's VstMidiEvent record (type midiType). */
    struct MidiEvent
    {
        std::int32_t type, byteSize, deltaFrames, flags;
        std::int32_t noteLength, noteOffset; // in sample frames
        // A note-on fills three bytes, such as 0x90, 60, 100, and leaves the fourth unused.
        std::uint8_t midiData[4];
        std::int8_t detune; // in cents
        std::uint8_t noteOffVelocity;
        std::uint8_t reserved1, reserved2;
    };

    /** The interface's VstMidiSysexEvent record (type sysexType): the dump holds the message
        from 0xf0 to 0xf7. */
    struct MidiSysexEvent
    {
        std::int32_t type, byteSize, deltaFrames, flags;
        std::int32_t dumpBytes;
        std::intptr_t reserved1;
        // Points outside the record, so copying the record does not copy the message, and the
        // bytes have to stay valid while the receiver reads them. dumpBytes gives their number.
        char* sysexDump;
        std::intptr_t reserved2;
    };

    /** The interface's VstSpeakerProperties record. */
    struct SpeakerProperties
    {
        float azimuth, elevation, radius, reserved;
        char name[64];
        std::int32_t type;
        char future[28];
    };

    /** The interface's VstSpeakerArrangement record: up to eight speakers. */
    struct SpeakerArrangement
    {
        std::int32_t type, numChannels;
        // All eight places exist whatever numChannels says; a stereo arrangement uses the first
        // two.
        SpeakerProperties speakers[8];
    };

    /** The interface's ERect record, an editor's bounds. */
    struct Rect
    {
        // Edges, not a size: the width is right - left and the height bottom - top. Top comes
        // before left.
        std::int16_t top, left, bottom, right;
    };
};

// The interface's layouts (64-bit).
static_assert (offsetof (Vst2Interface::Effect, dispatcher) == 8);
// Five 8-byte steps lead from 0 to numPrograms at 40. With 4-byte pointers these offsets would not
// hold, so a 32-bit build stops here.
static_assert (offsetof (Vst2Interface::Effect, process) == 16);
static_assert (offsetof (Vst2Interface::Effect, setParameter) == 24);
static_assert (offsetof (Vst2Interface::Effect, getParameter) == 32);
static_assert (offsetof (Vst2Interface::Effect, numPrograms) == 40);
static_assert (offsetof (Vst2Interface::Effect, numParams) == 44);
static_assert (offsetof (Vst2Interface::Effect, numInputs) == 48);
static_assert (offsetof (Vst2Interface::Effect, numOutputs) == 52);
static_assert (offsetof (Vst2Interface::Effect, flags) == 56);
// flags ends at 60; four bytes of padding align this 8-byte integer to 64.
static_assert (offsetof (Vst2Interface::Effect, hostReserved) == 64);
static_assert (offsetof (Vst2Interface::Effect, reserved2) == 72);
static_assert (offsetof (Vst2Interface::Effect, initialDelay) == 80);
static_assert (offsetof (Vst2Interface::Effect, realQualities) == 84);
static_assert (offsetof (Vst2Interface::Effect, offQualities) == 88);
static_assert (offsetof (Vst2Interface::Effect, ioRatio) == 92);
static_assert (offsetof (Vst2Interface::Effect, object) == 96);
static_assert (offsetof (Vst2Interface::Effect, user) == 104);
static_assert (offsetof (Vst2Interface::Effect, uniqueID) == 112);
static_assert (offsetof (Vst2Interface::Effect, version) == 116);
static_assert (offsetof (Vst2Interface::Effect, processReplacing) == 120);
static_assert (offsetof (Vst2Interface::Effect, processDoubleReplacing) == 128);
static_assert (offsetof (Vst2Interface::Effect, future) == 136);
// The reserved tail ends the record: 136 + 56 = 192.
static_assert (sizeof (Vst2Interface::Effect) == 192);

static_assert (offsetof (Vst2Interface::PinProperties, flags) == 64);
static_assert (offsetof (Vst2Interface::PinProperties, arrangementType) == 68);
static_assert (offsetof (Vst2Interface::PinProperties, shortLabel) == 72);
static_assert (offsetof (Vst2Interface::PinProperties, future) == 80);
// 64 + 4 + 4 + 8 + 48 = 128, with no padding.
static_assert (sizeof (Vst2Interface::PinProperties) == 128);

static_assert (offsetof (Vst2Interface::TimeInfo, sampleRate) == 8);
static_assert (offsetof (Vst2Interface::TimeInfo, nanoSeconds) == 16);
static_assert (offsetof (Vst2Interface::TimeInfo, ppqPos) == 24);
static_assert (offsetof (Vst2Interface::TimeInfo, tempo) == 32);
static_assert (offsetof (Vst2Interface::TimeInfo, barStartPos) == 40);
static_assert (offsetof (Vst2Interface::TimeInfo, cycleStartPos) == 48);
static_assert (offsetof (Vst2Interface::TimeInfo, cycleEndPos) == 56);
static_assert (offsetof (Vst2Interface::TimeInfo, timeSigNumerator) == 64);
static_assert (offsetof (Vst2Interface::TimeInfo, timeSigDenominator) == 68);
static_assert (offsetof (Vst2Interface::TimeInfo, smpteOffset) == 72);
static_assert (offsetof (Vst2Interface::TimeInfo, smpteFrameRate) == 76);
static_assert (offsetof (Vst2Interface::TimeInfo, samplesToNextClock) == 80);
static_assert (offsetof (Vst2Interface::TimeInfo, flags) == 84);
// Eight doubles take 64 bytes and six 32-bit integers 24, which makes 88.
static_assert (sizeof (Vst2Interface::TimeInfo) == 88);

static_assert (offsetof (Vst2Interface::Event, byteSize) == 4);
static_assert (offsetof (Vst2Interface::Event, deltaFrames) == 8);
static_assert (offsetof (Vst2Interface::Event, flags) == 12);
static_assert (offsetof (Vst2Interface::Event, data) == 16);
static_assert (sizeof (Vst2Interface::Event) == 32);

static_assert (offsetof (Vst2Interface::Events, reserved) == 8);
// numEvents is padded to 8 bytes and reserved takes 8 more, so the pointers start at 16.
static_assert (offsetof (Vst2Interface::Events, events) == 16);
static_assert (sizeof (Vst2Interface::Events) == 32);

static_assert (offsetof (Vst2Interface::MidiEvent, deltaFrames) == 8);
static_assert (offsetof (Vst2Interface::MidiEvent, flags) == 12);
static_assert (offsetof (Vst2Interface::MidiEvent, noteLength) == 16);
static_assert (offsetof (Vst2Interface::MidiEvent, noteOffset) == 20);
static_assert (offsetof (Vst2Interface::MidiEvent, midiData) == 24);
static_assert (offsetof (Vst2Interface::MidiEvent, detune) == 28);
static_assert (offsetof (Vst2Interface::MidiEvent, noteOffVelocity) == 29);
static_assert (offsetof (Vst2Interface::MidiEvent, reserved1) == 30);
static_assert (offsetof (Vst2Interface::MidiEvent, reserved2) == 31);
// The same size as Event, so a MidiEvent fits where an Event is stored; a MidiSysexEvent, at 48
// bytes, does not.
static_assert (sizeof (Vst2Interface::MidiEvent) == 32);

static_assert (offsetof (Vst2Interface::MidiSysexEvent, deltaFrames) == 8);
static_assert (offsetof (Vst2Interface::MidiSysexEvent, flags) == 12);
static_assert (offsetof (Vst2Interface::MidiSysexEvent, dumpBytes) == 16);
// dumpBytes ends at 20, and padding moves the next 8-byte member to 24.
static_assert (offsetof (Vst2Interface::MidiSysexEvent, reserved1) == 24);
static_assert (offsetof (Vst2Interface::MidiSysexEvent, sysexDump) == 32);
static_assert (offsetof (Vst2Interface::MidiSysexEvent, reserved2) == 40);
static_assert (sizeof (Vst2Interface::MidiSysexEvent) == 48);

static_assert (offsetof (Vst2Interface::SpeakerProperties, elevation) == 4);
static_assert (offsetof (Vst2Interface::SpeakerProperties, radius) == 8);
static_assert (offsetof (Vst2Interface::SpeakerProperties, reserved) == 12);
static_assert (offsetof (Vst2Interface::SpeakerProperties, name) == 16);
static_assert (offsetof (Vst2Interface::SpeakerProperties, type) == 80);
static_assert (offsetof (Vst2Interface::SpeakerProperties, future) == 84);
// Four floats, the name, the type and the tail: 16 + 64 + 4 + 28 = 112.
static_assert (sizeof (Vst2Interface::SpeakerProperties) == 112);

static_assert (offsetof (Vst2Interface::SpeakerArrangement, numChannels) == 4);
static_assert (offsetof (Vst2Interface::SpeakerArrangement, speakers) == 8);
// Two integers and eight speakers: 8 + 8 * 112 = 904.
static_assert (sizeof (Vst2Interface::SpeakerArrangement) == 904);

static_assert (offsetof (Vst2Interface::Rect, left) == 2);
static_assert (offsetof (Vst2Interface::Rect, bottom) == 4);
static_assert (offsetof (Vst2Interface::Rect, right) == 6);
// Four 16-bit edges lie next to each other without padding.
static_assert (sizeof (Vst2Interface::Rect) == 8);

} // namespace tovi::test
