// The headers JUCE's wrapper and hosting are built with (cmake/vst2) hold the same records and
// numbers as the tests' own interface (support/Vst2Interface.h), whose layouts are written out in
// literal offsets: a change to either side that parts them stops the build here.

#include "support/Vst2Interface.h"

#include <cstddef>

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace
{
using Ours = tovi::test::Vst2Interface;

// Takes long long so that enumerators of unrelated enums and plain constants convert to one type
// and compare by value.
constexpr bool same (long long headers, long long ours)
{
    return headers == ours;
}
} // namespace

// The size catches what offsets miss: a longer last field or added padding at the end.
#define TOVI_SAME_RECORD(headers, ours)                                                                      \
    static_assert (sizeof (Vst2::headers) == sizeof (Ours::ours), #headers)
// Two field names are taken because the sides name some fields differently, such as resvd1 and
// hostReserved. Only the position is compared: a field of another type or width passes if the
// fields after it stay put.
#define TOVI_SAME_FIELD(headers, headersField, ours, oursField)                                              \
    static_assert (offsetof (Vst2::headers, headersField) == offsetof (Ours::ours, oursField),               \
                   #headers "::" #headersField)

// The plug-in hands this record to the host, which calls through its function pointers, so a
// shifted entry would call the wrong function. Their signatures are not compared here.
TOVI_SAME_RECORD (AEffect, Effect);
TOVI_SAME_FIELD (AEffect, magic, Effect, magic);
TOVI_SAME_FIELD (AEffect, dispatcher, Effect, dispatcher);
TOVI_SAME_FIELD (AEffect, process, Effect, process);
TOVI_SAME_FIELD (AEffect, setParameter, Effect, setParameter);
TOVI_SAME_FIELD (AEffect, getParameter, Effect, getParameter);
TOVI_SAME_FIELD (AEffect, numPrograms, Effect, numPrograms);
TOVI_SAME_FIELD (AEffect, numParams, Effect, numParams);
TOVI_SAME_FIELD (AEffect, numInputs, Effect, numInputs);
TOVI_SAME_FIELD (AEffect, numOutputs, Effect, numOutputs);
TOVI_SAME_FIELD (AEffect, flags, Effect, flags);
TOVI_SAME_FIELD (AEffect, resvd1, Effect, hostReserved);
TOVI_SAME_FIELD (AEffect, resvd2, Effect, reserved2);
TOVI_SAME_FIELD (AEffect, initialDelay, Effect, initialDelay);
TOVI_SAME_FIELD (AEffect, realQualities, Effect, realQualities);
TOVI_SAME_FIELD (AEffect, offQualities, Effect, offQualities);
TOVI_SAME_FIELD (AEffect, ioRatio, Effect, ioRatio);
TOVI_SAME_FIELD (AEffect, object, Effect, object);
TOVI_SAME_FIELD (AEffect, user, Effect, user);
TOVI_SAME_FIELD (AEffect, uniqueID, Effect, uniqueID);
TOVI_SAME_FIELD (AEffect, version, Effect, version);
TOVI_SAME_FIELD (AEffect, processReplacing, Effect, processReplacing);
TOVI_SAME_FIELD (AEffect, processDoubleReplacing, Effect, processDoubleReplacing);
TOVI_SAME_FIELD (AEffect, future, Effect, future);

TOVI_SAME_RECORD (VstPinProperties, PinProperties);
TOVI_SAME_FIELD (VstPinProperties, label, PinProperties, label);
TOVI_SAME_FIELD (VstPinProperties, flags, PinProperties, flags);
TOVI_SAME_FIELD (VstPinProperties, arrangementType, PinProperties, arrangementType);
TOVI_SAME_FIELD (VstPinProperties, shortLabel, PinProperties, shortLabel);
TOVI_SAME_FIELD (VstPinProperties, future, PinProperties, future);

// Eight doubles fill bytes 0 to 63, the two time signature numbers 64 to 71, and flags ends the
// record at 88.
TOVI_SAME_RECORD (VstTimeInfo, TimeInfo);
TOVI_SAME_FIELD (VstTimeInfo, samplePos, TimeInfo, samplePos);
TOVI_SAME_FIELD (VstTimeInfo, sampleRate, TimeInfo, sampleRate);
TOVI_SAME_FIELD (VstTimeInfo, nanoSeconds, TimeInfo, nanoSeconds);
TOVI_SAME_FIELD (VstTimeInfo, ppqPos, TimeInfo, ppqPos);
TOVI_SAME_FIELD (VstTimeInfo, tempo, TimeInfo, tempo);
TOVI_SAME_FIELD (VstTimeInfo, barStartPos, TimeInfo, barStartPos);
TOVI_SAME_FIELD (VstTimeInfo, cycleStartPos, TimeInfo, cycleStartPos);
TOVI_SAME_FIELD (VstTimeInfo, cycleEndPos, TimeInfo, cycleEndPos);
TOVI_SAME_FIELD (VstTimeInfo, timeSigNumerator, TimeInfo, timeSigNumerator);
TOVI_SAME_FIELD (VstTimeInfo, timeSigDenominator, TimeInfo, timeSigDenominator);
// At 72, with the frame rate's number at 76: both are 32-bit, so swapped they would leave the size
// as it is and only the offsets would tell.
TOVI_SAME_FIELD (VstTimeInfo, smpteOffset, TimeInfo, smpteOffset);
TOVI_SAME_FIELD (VstTimeInfo, smpteFrameRate, TimeInfo, smpteFrameRate);
TOVI_SAME_FIELD (VstTimeInfo, samplesToNextClock, TimeInfo, samplesToNextClock);
TOVI_SAME_FIELD (VstTimeInfo, flags, TimeInfo, flags);

// The header the MIDI and sysex records share: a host passes either as a pointer to this one, and
// the receiver picks by type. The type, byteSize, deltaFrames and flags fields must therefore lie
// alike in all three.
TOVI_SAME_RECORD (VstEvent, Event);
TOVI_SAME_FIELD (VstEvent, type, Event, type);
TOVI_SAME_FIELD (VstEvent, byteSize, Event, byteSize);
TOVI_SAME_FIELD (VstEvent, deltaFrames, Event, deltaFrames);
TOVI_SAME_FIELD (VstEvent, flags, Event, flags);
TOVI_SAME_FIELD (VstEvent, data, Event, data);

TOVI_SAME_RECORD (VstEvents, Events);
TOVI_SAME_FIELD (VstEvents, numEvents, Events, numEvents);
TOVI_SAME_FIELD (VstEvents, reserved, Events, reserved);
// The pointer array is last: its offset says where the entries start, and the record's size how
// many are declared.
TOVI_SAME_FIELD (VstEvents, events, Events, events);

TOVI_SAME_RECORD (VstMidiEvent, MidiEvent);
TOVI_SAME_FIELD (VstMidiEvent, type, MidiEvent, type);
TOVI_SAME_FIELD (VstMidiEvent, byteSize, MidiEvent, byteSize);
TOVI_SAME_FIELD (VstMidiEvent, deltaFrames, MidiEvent, deltaFrames);
TOVI_SAME_FIELD (VstMidiEvent, flags, MidiEvent, flags);
TOVI_SAME_FIELD (VstMidiEvent, noteLength, MidiEvent, noteLength);
TOVI_SAME_FIELD (VstMidiEvent, noteOffset, MidiEvent, noteOffset);
TOVI_SAME_FIELD (VstMidiEvent, midiData, MidiEvent, midiData);
TOVI_SAME_FIELD (VstMidiEvent, detune, MidiEvent, detune);
TOVI_SAME_FIELD (VstMidiEvent, noteOffVelocity, MidiEvent, noteOffVelocity);
TOVI_SAME_FIELD (VstMidiEvent, reserved1, MidiEvent, reserved1);
TOVI_SAME_FIELD (VstMidiEvent, reserved2, MidiEvent, reserved2);
// Offsets do not show a width that padding hides: a 16-bit noteLength at 16 would still leave the
// 32-bit noteOffset at 20.
static_assert (sizeof (Vst2::VstMidiEvent::noteLength) == sizeof (Ours::MidiEvent::noteLength));
static_assert (sizeof (Vst2::VstMidiEvent::noteOffset) == sizeof (Ours::MidiEvent::noteOffset));
static_assert (sizeof (Vst2::VstMidiEvent::detune) == sizeof (Ours::MidiEvent::detune));
static_assert (sizeof (Vst2::VstMidiEvent::noteOffVelocity) == sizeof (Ours::MidiEvent::noteOffVelocity));

TOVI_SAME_RECORD (VstMidiSysexEvent, MidiSysexEvent);
TOVI_SAME_FIELD (VstMidiSysexEvent, type, MidiSysexEvent, type);
TOVI_SAME_FIELD (VstMidiSysexEvent, byteSize, MidiSysexEvent, byteSize);
TOVI_SAME_FIELD (VstMidiSysexEvent, deltaFrames, MidiSysexEvent, deltaFrames);
TOVI_SAME_FIELD (VstMidiSysexEvent, flags, MidiSysexEvent, flags);
TOVI_SAME_FIELD (VstMidiSysexEvent, dumpBytes, MidiSysexEvent, dumpBytes);
TOVI_SAME_FIELD (VstMidiSysexEvent, resvd1, MidiSysexEvent, reserved1);
TOVI_SAME_FIELD (VstMidiSysexEvent, sysexDump, MidiSysexEvent, sysexDump);
TOVI_SAME_FIELD (VstMidiSysexEvent, resvd2, MidiSysexEvent, reserved2);
// With 8-byte pointers, a 32-bit dumpBytes at 16 is followed by four bytes of padding, so a 64-bit
// one would leave resvd1 at 24 and the record at 48 bytes all the same.
static_assert (sizeof (Vst2::VstMidiSysexEvent::dumpBytes) == sizeof (Ours::MidiSysexEvent::dumpBytes));

TOVI_SAME_RECORD (VstSpeakerProperties, SpeakerProperties);
TOVI_SAME_FIELD (VstSpeakerProperties, azimuth, SpeakerProperties, azimuth);
TOVI_SAME_FIELD (VstSpeakerProperties, elevation, SpeakerProperties, elevation);
TOVI_SAME_FIELD (VstSpeakerProperties, radius, SpeakerProperties, radius);
TOVI_SAME_FIELD (VstSpeakerProperties, reserved, SpeakerProperties, reserved);
TOVI_SAME_FIELD (VstSpeakerProperties, name, SpeakerProperties, name);
TOVI_SAME_FIELD (VstSpeakerProperties, type, SpeakerProperties, type);

TOVI_SAME_RECORD (VstSpeakerArrangement, SpeakerArrangement);
TOVI_SAME_FIELD (VstSpeakerArrangement, type, SpeakerArrangement, type);
TOVI_SAME_FIELD (VstSpeakerArrangement, numChannels, SpeakerArrangement, numChannels);
TOVI_SAME_FIELD (VstSpeakerArrangement, speakers, SpeakerArrangement, speakers);

// Four fields of one width: two of them swapped would keep the size, and only the offsets would
// show it.
TOVI_SAME_RECORD (ERect, Rect);
TOVI_SAME_FIELD (ERect, top, Rect, top);
TOVI_SAME_FIELD (ERect, left, Rect, left);
TOVI_SAME_FIELD (ERect, bottom, Rect, bottom);
TOVI_SAME_FIELD (ERect, right, Rect, right);

#undef TOVI_SAME_RECORD
#undef TOVI_SAME_FIELD

// The numbers the tests' host and plug-in speak.
static_assert (same (Vst2::effOpen, Ours::effOpen) && same (Vst2::effClose, Ours::effClose));
static_assert (same (Vst2::effSetSampleRate, Ours::effSetSampleRate));
static_assert (same (Vst2::effSetBlockSize, Ours::effSetBlockSize));
static_assert (same (Vst2::effMainsChanged, Ours::effMainsChanged));
static_assert (same (Vst2::effEditIdle, Ours::effEditIdle));
static_assert (same (Vst2::effGetChunk, Ours::effGetChunk) && same (Vst2::effSetChunk, Ours::effSetChunk));
static_assert (same (Vst2::effProcessEvents, Ours::effProcessEvents));
static_assert (same (Vst2::effGetInputProperties, Ours::effGetInputProperties));
static_assert (same (Vst2::effGetOutputProperties, Ours::effGetOutputProperties));
static_assert (same (Vst2::effSetBypass, Ours::effSetBypass));
// The tests' own reports travel under this number, with the index telling time, event and host
// name requests apart.
static_assert (same (Vst2::effVendorSpecific, Ours::effVendorSpecific));
static_assert (same (Vst2::effGetTailSize, Ours::effGetTailSize) && same (Vst2::effIdle, Ours::effIdle));
static_assert (same (Vst2::effGetVstVersion, Ours::effGetVstVersion));

static_assert (same (Vst2::audioMasterVersion, Ours::audioMasterVersion));
static_assert (same (Vst2::audioMasterGetTime, Ours::audioMasterGetTime));
// The host learns of a new latency by this number. A header value of 100000 or more, which
// Vst2InterfaceTest counts as a placeholder, fails here unless the interface holds the same.
static_assert (same (Vst2::audioMasterIOChanged, Ours::audioMasterIOChanged));
static_assert (same (Vst2::audioMasterGetVendorString, Ours::audioMasterGetVendorString));
static_assert (same (Vst2::audioMasterGetProductString, Ours::audioMasterGetProductString));
static_assert (same (Vst2::audioMasterUpdateDisplay, Ours::audioMasterUpdateDisplay));

// Buffer lengths, the closing zero included. Of a name of 40 two-byte characters, 80 bytes, a
// 64-byte buffer holds at most 31 characters, 62 bytes, and the zero.
static_assert (same (Vst2::kVstMaxVendorStrLen, Ours::maxVendorStringLength), "kVstMaxVendorStrLen");
static_assert (same (Vst2::kVstMaxProductStrLen, Ours::maxProductStringLength), "kVstMaxProductStrLen");

static_assert (same (Vst2::effFlagsCanReplacing, Ours::effFlagsCanReplacing));
static_assert (same (Vst2::effFlagsProgramChunks, Ours::effFlagsProgramChunks));
static_assert (same (Vst2::kEffectMagic, Ours::effectMagic));
// Bits that combine in one flags field: the first pin of a stereo pair carries all three, the
// second only active and speaker.
static_assert (same (Vst2::kVstPinIsActive, Ours::pinIsActive) &&
               same (Vst2::kVstPinIsStereo, Ours::pinIsStereo));
static_assert (same (Vst2::kVstPinUseSpeaker, Ours::pinUseSpeaker));
// Without this bit in the time record's flags, the SMPTE offset and frame rate do not count as
// filled in.
static_assert (same (Vst2::kVstSmpteValid, Ours::timeSmpteValid));
static_assert (same (Vst2::kVstMidiType, Ours::midiType) && same (Vst2::kVstSysExType, Ours::sysexType));

// The offset counts 80ths of a frame, so a misread rate shifts the time: 123457 is 61.7285 s at 25
// frames per second and about 64.3005 s at 24.
static_assert (same (Vst2::kVstSmpte24fps, Ours::smpte24fps) &&
               same (Vst2::kVstSmpte25fps, Ours::smpte25fps));
static_assert (same (Vst2::kVstSmpte2997fps, Ours::smpte2997fps));
static_assert (same (Vst2::kVstSmpte30fps, Ours::smpte30fps));
static_assert (same (Vst2::kVstSmpte2997dfps, Ours::smpte2997dfps));
// Drop-frame counting changes the frame labels, not the speed, so 30 and 30 drop give equal times
// and only the number tells them apart.
static_assert (same (Vst2::kVstSmpte30dfps, Ours::smpte30dfps));
// The film rates, and 249 and 599 below, are not in Vst2InterfaceTest's rate table, so a wrong
// number would not show there.
static_assert (same (Vst2::kVstSmpteFilm16mm, Ours::smpteFilm16mm));
static_assert (same (Vst2::kVstSmpteFilm35mm, Ours::smpteFilm35mm));
static_assert (same (Vst2::kVstSmpte239fps, Ours::smpte239fps));
static_assert (same (Vst2::kVstSmpte249fps, Ours::smpte249fps));
static_assert (same (Vst2::kVstSmpte599fps, Ours::smpte599fps));
static_assert (same (Vst2::kVstSmpte60fps, Ours::smpte60fps));
