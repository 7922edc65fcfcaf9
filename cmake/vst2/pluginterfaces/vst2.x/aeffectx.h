/*
 * Reads FST's header with some of its names hidden behind macros, frees those names again, and
 * declares them anew with the interface's layouts and numbers, so code that includes it uses the
 * usual VST 2 names. The order is fixed: the renames come before the include, their #undefs after
 * it, then the declarations, then the checks that stop the build when a layout moves. FST's
 * remaining types and constants pass through unchanged, and the new records and constants are
 * built on some of them. An earlier include of fst.h in the same translation unit would defeat the
 * renames, and the records would then be defined twice.
 */
#pragma once

/*  The VST 2 interface for JUCE's wrapper and hosting: Debian's FST headers (fst-dev) with the
    interface's own numbers where FST has none, and every record JUCE reads or writes at the
    interface's size and field offsets (64-bit), pinned at the end of this file. FST guesses some
    of them wrong, where another maker's host or plug-in uses the interface's:
    - VstTimeInfo: 88 bytes, the SMPTE offset at 72 and frame rate at 76. FST's is 96 bytes with
      both at 88 and 92, so JUCE's wrapper read 8 bytes past a host's record (a fault when it ends
      a page) and took its frame rate from the wrong field, and JUCE's hosting wrote both where
      another maker's plug-in does not look.
    - VstMidiEvent: noteLength and noteOffset 32-bit, detune and noteOffVelocity single bytes after
      the MIDI data (FST: four shorts before it).
    - AEffect: flags 32-bit (FST: pointer-sized), realQualities, offQualities and ioRatio, and 56
      reserved bytes at its end (FST ends at 136).
    - VstEvent holds 16 bytes of data, VstEvents two event pointers after its reserved field, and
      VstMidiSysexEvent's dumpBytes is 32-bit (FST: a header alone, an open array, pointer-sized).
    - VstPinProperties ends with 48 reserved bytes after the 8-byte short label. JUCE's wrapper
      writes the short label with its terminating zero (9 bytes), so "Output L" went one byte
      past a host's record of FST's size.
    - VstSpeakerArrangement holds 8 speakers (FST leaves the array open). JUCE's hosting
      allocates sizeof (VstSpeakerArrangement) for up to 8 channels and then fills the speakers.
    FST's records of those names are moved aside while it is read and declared again below.

    FST guesses kVstMaxVendorStrLen and kVstMaxProductStrLen as 128; the interface's are 64, the
    size of the buffer a plug-in hands for audioMasterGetVendorString and GetProductString. JUCE's
    hosting copies its host name into that buffer with up to one byte less than the smaller, so a
    name of 64 bytes or more went past another maker's buffer.

    FST numbers the opcodes and constants it does not know by a placeholder (100000 + its line)
    or 0, which no other host or plug-in understands: a host's effSetBypass (44) went unanswered
    and a latency change went out as 100186 instead of audioMasterIOChanged (13). Those names
    are moved aside while FST is read and declared below with the interface's values.
*/

#define FST2VST 1

// The records FST guesses, moved aside while it is read.
#define AEffect FstEffect
// The function types are moved aside together with AEffect because they name it in their
// signatures. Left alone, FST's versions would take a FstEffect pointer and clash with the
// typedefs of the same names below.
#define AEffectDispatcherProc FstEffectDispatcherProc
#define AEffectProcessProc FstEffectProcessProc
#define AEffectProcessDoubleProc FstEffectProcessDoubleProc
#define AEffectSetParameterProc FstEffectSetParameterProc
#define AEffectGetParameterProc FstEffectGetParameterProc
#define audioMasterCallback FstAudioMasterCallback
// A macro replaces whole identifiers only, so this line leaves VstEvents, VstMidiEvent and
// VstMidiSysexEvent alone, and each of them needs its own rename.
#define VstEvent FstEvent
#define VstEvents FstEvents
#define VstMidiEvent FstMidiEvent
#define VstMidiSysexEvent FstMidiSysexEvent
#define VstTimeInfo FstTimeInfo
#define VstPinProperties FstPinPropertiesWithoutReserve
// Only the arrangement is renamed. VstSpeakerProperties, the type of its elements, stays FST's
// own, so the record declared below depends on FST's layout for it.
#define VstSpeakerArrangement FstSpeakerArrangementOpenEnded

// The names FST holds a placeholder for, moved aside while it is read.
#define audioMasterIdle fstPlaceholder_audioMasterIdle
// A name in this list appears in three places: here, in the #undef list after the include, and in
// a declaration below. Without its #undef, the later declaration would be renamed as well and
// users of the plain name would not find it; without its declaration, the name would be gone
// altogether.
#define audioMasterPinConnected fstPlaceholder_audioMasterPinConnected
#define audioMasterSetTime fstPlaceholder_audioMasterSetTime
#define audioMasterGetNumAutomatableParameters fstPlaceholder_audioMasterGetNumAutomatableParameters
#define audioMasterGetParameterQuantization fstPlaceholder_audioMasterGetParameterQuantization
#define audioMasterIOChanged fstPlaceholder_audioMasterIOChanged
#define audioMasterNeedIdle fstPlaceholder_audioMasterNeedIdle
#define audioMasterGetInputLatency fstPlaceholder_audioMasterGetInputLatency
#define audioMasterGetOutputLatency fstPlaceholder_audioMasterGetOutputLatency
#define audioMasterGetPreviousPlug fstPlaceholder_audioMasterGetPreviousPlug
#define audioMasterGetNextPlug fstPlaceholder_audioMasterGetNextPlug
#define audioMasterWillReplaceOrAccumulate fstPlaceholder_audioMasterWillReplaceOrAccumulate
#define audioMasterGetAutomationState fstPlaceholder_audioMasterGetAutomationState
#define audioMasterOfflineStart fstPlaceholder_audioMasterOfflineStart
#define audioMasterOfflineRead fstPlaceholder_audioMasterOfflineRead
#define audioMasterOfflineWrite fstPlaceholder_audioMasterOfflineWrite
#define audioMasterOfflineGetCurrentPass fstPlaceholder_audioMasterOfflineGetCurrentPass
#define audioMasterOfflineGetCurrentMetaPass fstPlaceholder_audioMasterOfflineGetCurrentMetaPass
#define audioMasterSetOutputSampleRate fstPlaceholder_audioMasterSetOutputSampleRate
#define audioMasterGetOutputSpeakerArrangement fstPlaceholder_audioMasterGetOutputSpeakerArrangement
#define audioMasterVendorSpecific fstPlaceholder_audioMasterVendorSpecific
#define audioMasterSetIcon fstPlaceholder_audioMasterSetIcon
#define audioMasterGetLanguage fstPlaceholder_audioMasterGetLanguage
#define audioMasterOpenWindow fstPlaceholder_audioMasterOpenWindow
#define audioMasterCloseWindow fstPlaceholder_audioMasterCloseWindow
#define audioMasterGetDirectory fstPlaceholder_audioMasterGetDirectory
#define audioMasterUpdateDisplay fstPlaceholder_audioMasterUpdateDisplay
#define audioMasterOpenFileSelector fstPlaceholder_audioMasterOpenFileSelector
#define audioMasterCloseFileSelector fstPlaceholder_audioMasterCloseFileSelector
#define audioMasterEditFile fstPlaceholder_audioMasterEditFile
#define audioMasterGetChunkFile fstPlaceholder_audioMasterGetChunkFile
#define audioMasterGetInputSpeakerArrangement fstPlaceholder_audioMasterGetInputSpeakerArrangement
// From here the names are opcodes a host sends to a plug-in, while those above go from a plug-in
// to its host. FST gives the two groups different types, so their replacements are declared in
// separate blocks.
#define effEditDraw fstPlaceholder_effEditDraw
#define effEditMouse fstPlaceholder_effEditMouse
#define effEditTop fstPlaceholder_effEditTop
#define effEditSleep fstPlaceholder_effEditSleep
#define effConnectInput fstPlaceholder_effConnectInput
#define effConnectOutput fstPlaceholder_effConnectOutput
#define effSetBypass fstPlaceholder_effSetBypass
#define effGetTailSize fstPlaceholder_effGetTailSize
#define effIdle fstPlaceholder_effIdle
#define effKeysRequired fstPlaceholder_effKeysRequired
#define effBeginSetProgram fstPlaceholder_effBeginSetProgram
#define effEndSetProgram fstPlaceholder_effEndSetProgram
#define effGetNumMidiInputChannels fstPlaceholder_effGetNumMidiInputChannels
#define effGetNumMidiOutputChannels fstPlaceholder_effGetNumMidiOutputChannels
// These three are bits for VstPinProperties::flags and come back as plain int constants, unlike
// the opcodes, which keep FST's enumeration types.
#define kVstPinIsActive fstPlaceholder_kVstPinIsActive
#define kVstPinIsStereo fstPlaceholder_kVstPinIsStereo
#define kVstPinUseSpeaker fstPlaceholder_kVstPinUseSpeaker
#define kSpeakerArrStereoSurround fstPlaceholder_kSpeakerArrStereoSurround
#define kSpeakerArrStereoCenter fstPlaceholder_kSpeakerArrStereoCenter
#define kSpeakerArrStereoSide fstPlaceholder_kSpeakerArrStereoSide
#define kSpeakerArrStereoCLfe fstPlaceholder_kSpeakerArrStereoCLfe
#define kSpeakerArr30Cine fstPlaceholder_kSpeakerArr30Cine
#define kSpeakerArr30Music fstPlaceholder_kSpeakerArr30Music
#define kSpeakerArr31Cine fstPlaceholder_kSpeakerArr31Cine
#define kSpeakerArr31Music fstPlaceholder_kSpeakerArr31Music
#define kSpeakerArr40Cine fstPlaceholder_kSpeakerArr40Cine
#define kSpeakerArr40Music fstPlaceholder_kSpeakerArr40Music
#define kSpeakerArr41Cine fstPlaceholder_kSpeakerArr41Cine
#define kSpeakerArr41Music fstPlaceholder_kSpeakerArr41Music
#define kSpeakerArr50 fstPlaceholder_kSpeakerArr50
#define kSpeakerArr51 fstPlaceholder_kSpeakerArr51
#define kSpeakerArr60Cine fstPlaceholder_kSpeakerArr60Cine
#define kSpeakerArr60Music fstPlaceholder_kSpeakerArr60Music
#define kSpeakerArr61Cine fstPlaceholder_kSpeakerArr61Cine
#define kSpeakerArr61Music fstPlaceholder_kSpeakerArr61Music
#define kSpeakerArr70Cine fstPlaceholder_kSpeakerArr70Cine
#define kSpeakerArr70Music fstPlaceholder_kSpeakerArr70Music
#define kSpeakerArr71Cine fstPlaceholder_kSpeakerArr71Cine
#define kSpeakerArr71Music fstPlaceholder_kSpeakerArr71Music
#define kSpeakerArr80Cine fstPlaceholder_kSpeakerArr80Cine
#define kSpeakerArr80Music fstPlaceholder_kSpeakerArr80Music
#define kSpeakerArr81Cine fstPlaceholder_kSpeakerArr81Cine
#define kSpeakerArr81Music fstPlaceholder_kSpeakerArr81Music
// Single speakers start here, after the whole arrangements. Both groups come back with the same
// type, although their numbers overlap.
#define kSpeakerC fstPlaceholder_kSpeakerC
#define kSpeakerLfe fstPlaceholder_kSpeakerLfe
#define kSpeakerLs fstPlaceholder_kSpeakerLs
#define kSpeakerRs fstPlaceholder_kSpeakerRs
#define kSpeakerLc fstPlaceholder_kSpeakerLc
#define kSpeakerRc fstPlaceholder_kSpeakerRc
#define kSpeakerS fstPlaceholder_kSpeakerS
#define kSpeakerSl fstPlaceholder_kSpeakerSl
#define kSpeakerSr fstPlaceholder_kSpeakerSr
#define kSpeakerTm fstPlaceholder_kSpeakerTm
#define kSpeakerTfl fstPlaceholder_kSpeakerTfl
#define kSpeakerTfc fstPlaceholder_kSpeakerTfc
#define kSpeakerTfr fstPlaceholder_kSpeakerTfr
#define kSpeakerTrl fstPlaceholder_kSpeakerTrl
#define kSpeakerTrc fstPlaceholder_kSpeakerTrc
#define kSpeakerTrr fstPlaceholder_kSpeakerTrr
#define kSpeakerLfe2 fstPlaceholder_kSpeakerLfe2
#define kVstSmpte24fps fstPlaceholder_kVstSmpte24fps
#define kVstSmpte25fps fstPlaceholder_kVstSmpte25fps
#define kVstSmpte2997fps fstPlaceholder_kVstSmpte2997fps
#define kVstSmpte30fps fstPlaceholder_kVstSmpte30fps
#define kVstSmpte2997dfps fstPlaceholder_kVstSmpte2997dfps
#define kVstSmpte30dfps fstPlaceholder_kVstSmpte30dfps
#define kVstSmpteFilm16mm fstPlaceholder_kVstSmpteFilm16mm
#define kVstSmpteFilm35mm fstPlaceholder_kVstSmpteFilm35mm
#define kVstSmpte239fps fstPlaceholder_kVstSmpte239fps
#define kVstSmpte249fps fstPlaceholder_kVstSmpte249fps
#define kVstSmpte599fps fstPlaceholder_kVstSmpte599fps
#define kVstSmpte60fps fstPlaceholder_kVstSmpte60fps
#define kVstAutomationWriting fstPlaceholder_kVstAutomationWriting
#define kVstAutomationReading fstPlaceholder_kVstAutomationReading
#define kVstAutomationUnsupported fstPlaceholder_kVstAutomationUnsupported
#define kVstProcessLevelUser fstPlaceholder_kVstProcessLevelUser
#define kVstLangEnglish fstPlaceholder_kVstLangEnglish

// The constants FST guesses, moved aside while it is read.
#define kVstMaxVendorStrLen fstGuess_kVstMaxVendorStrLen
// The length limits have to be hidden like the opcodes, because FST's value would otherwise
// already stand under the name that is declared below as 64.
#define kVstMaxProductStrLen fstGuess_kVstMaxProductStrLen

#include <pluginterfaces/fst/fst.h>

#undef AEffect
#undef AEffectDispatcherProc
#undef AEffectProcessProc
#undef AEffectProcessDoubleProc
#undef AEffectSetParameterProc
#undef AEffectGetParameterProc
#undef audioMasterCallback
#undef VstEvent
#undef VstEvents
#undef VstMidiEvent
#undef VstMidiSysexEvent
#undef VstTimeInfo
#undef VstPinProperties
#undef VstSpeakerArrangement

#undef audioMasterIdle
#undef audioMasterPinConnected
#undef audioMasterSetTime
#undef audioMasterGetNumAutomatableParameters
#undef audioMasterGetParameterQuantization
#undef audioMasterIOChanged
#undef audioMasterNeedIdle
#undef audioMasterGetInputLatency
#undef audioMasterGetOutputLatency
#undef audioMasterGetPreviousPlug
#undef audioMasterGetNextPlug
#undef audioMasterWillReplaceOrAccumulate
#undef audioMasterGetAutomationState
#undef audioMasterOfflineStart
#undef audioMasterOfflineRead
#undef audioMasterOfflineWrite
#undef audioMasterOfflineGetCurrentPass
#undef audioMasterOfflineGetCurrentMetaPass
#undef audioMasterSetOutputSampleRate
#undef audioMasterGetOutputSpeakerArrangement
#undef audioMasterVendorSpecific
#undef audioMasterSetIcon
#undef audioMasterGetLanguage
#undef audioMasterOpenWindow
#undef audioMasterCloseWindow
#undef audioMasterGetDirectory
#undef audioMasterUpdateDisplay
#undef audioMasterOpenFileSelector
#undef audioMasterCloseFileSelector
#undef audioMasterEditFile
#undef audioMasterGetChunkFile
#undef audioMasterGetInputSpeakerArrangement
#undef effEditDraw
#undef effEditMouse
#undef effEditTop
#undef effEditSleep
#undef effConnectInput
#undef effConnectOutput
#undef effSetBypass
#undef effGetTailSize
#undef effIdle
#undef effKeysRequired
#undef effBeginSetProgram
#undef effEndSetProgram
#undef effGetNumMidiInputChannels
#undef effGetNumMidiOutputChannels
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker
#undef kSpeakerArrStereoSurround
#undef kSpeakerArrStereoCenter
#undef kSpeakerArrStereoSide
#undef kSpeakerArrStereoCLfe
#undef kSpeakerArr30Cine
#undef kSpeakerArr30Music
#undef kSpeakerArr31Cine
#undef kSpeakerArr31Music
#undef kSpeakerArr40Cine
#undef kSpeakerArr40Music
#undef kSpeakerArr41Cine
#undef kSpeakerArr41Music
#undef kSpeakerArr50
#undef kSpeakerArr51
#undef kSpeakerArr60Cine
#undef kSpeakerArr60Music
#undef kSpeakerArr61Cine
#undef kSpeakerArr61Music
#undef kSpeakerArr70Cine
#undef kSpeakerArr70Music
#undef kSpeakerArr71Cine
#undef kSpeakerArr71Music
#undef kSpeakerArr80Cine
#undef kSpeakerArr80Music
#undef kSpeakerArr81Cine
#undef kSpeakerArr81Music
#undef kSpeakerC
#undef kSpeakerLfe
#undef kSpeakerLs
#undef kSpeakerRs
#undef kSpeakerLc
#undef kSpeakerRc
#undef kSpeakerS
#undef kSpeakerSl
#undef kSpeakerSr
#undef kSpeakerTm
#undef kSpeakerTfl
#undef kSpeakerTfc
#undef kSpeakerTfr
#undef kSpeakerTrl
#undef kSpeakerTrc
#undef kSpeakerTrr
#undef kSpeakerLfe2
#undef kVstSmpte24fps
#undef kVstSmpte25fps
#undef kVstSmpte2997fps
#undef kVstSmpte30fps
#undef kVstSmpte2997dfps
#undef kVstSmpte30dfps
#undef kVstSmpteFilm16mm
#undef kVstSmpteFilm35mm
#undef kVstSmpte239fps
#undef kVstSmpte249fps
#undef kVstSmpte599fps
#undef kVstSmpte60fps
#undef kVstAutomationWriting
#undef kVstAutomationReading
#undef kVstAutomationUnsupported
#undef kVstProcessLevelUser
#undef kVstLangEnglish

#undef kVstMaxVendorStrLen
#undef kVstMaxProductStrLen

// The interface's records.
struct AEffect;

// One function serves every request to a plug-in: the opcode decides what index, value, ptr and
// opt mean and whether the result counts. The result and value are as wide as a pointer, so either
// can carry an address on 64-bit. The forward declaration of AEffect above is needed because the
// record itself holds pointers of this type.
typedef VstIntPtr (*AEffectDispatcherProc) (AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
// Inputs and outputs are arrays of channel pointers, and numSamples counts the samples in one
// channel, not in all of them together. For two channels and 512 samples, outputs[1][511] is the
// last valid sample.
typedef void (*AEffectProcessProc) (AEffect*, float** inputs, float** outputs, VstInt32 numSamples);
typedef void (*AEffectProcessDoubleProc) (AEffect*, double** inputs, double** outputs, VstInt32 numSamples);
// Parameters are addressed by an index from 0 to numParams - 1, and values in VST 2 are normalised
// to the range 0 to 1.
typedef void (*AEffectSetParameterProc) (AEffect*, VstInt32 index, float value);
typedef float (*AEffectGetParameterProc) (AEffect*, VstInt32 index);
// Calls from the plug-in to the host have the same shape as calls to the plug-in, but the opcode
// numbers belong to separate sets. 20, for example, is audioMasterGetPreviousPlug in one direction
// and effEditTop in the other, so a number means nothing without its direction.
typedef AEffectDispatcherProc audioMasterCallback;

// The record a plug-in hands to its host, shared in memory by two separately built programs.
// Fields must not be added, reordered or resized, and a virtual function would shift them all. The
// compiler's padding is part of the layout: magic ends at 4 and dispatcher starts at 8, flags ends
// at 60 and resvd1 starts at 64.
struct AEffect
{
    // Comes first so that a host can check the mark of a VST 2 effect before it relies on any
    // other field.
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    // The older processing call, which in VST 2 adds to what the output buffers already hold,
    // whereas processReplacing overwrites them. The two share a signature, so the compiler cannot
    // notice when they are swapped.
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // A set of bits. The four bytes after it are padding, so a pointer-sized field here would
    // leave resvd1 at 64 all the same: the declared type, not the offset checks, keeps this field
    // at 32 bits.
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    // The plug-in's latency in samples. A host that is told of a change by audioMasterIOChanged
    // reads the record again, so the new value has to be stored before that call.
    VstInt32 initialDelay;
    // The next three fields fill bytes 84 to 95. Without them object would move from 96 down to
    // 88, and the fields after it would move with it.
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    // The 64-bit counterpart of processReplacing, with the same channel layout but double samples.
    // Float buffers cannot be passed to it by a cast, since the sample size differs.
    AEffectProcessDoubleProc processDoubleReplacing;
    // Starts at 136 and brings the record to 136 + 56 = 192 bytes, so a reader that copies or
    // clears the whole record stays inside it.
    char future[56];
};

// The general form of an event. Its first four fields match those of VstMidiEvent and
// VstMidiSysexEvent, so a receiver can look at type first and then treat the pointer as the
// specific record. It is 16 + 16 = 32 bytes, enough for a VstMidiEvent, but a VstMidiSysexEvent
// has 48 and would be cut short if copied as a VstEvent.
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    // The event's position in samples from the start of the block being processed, not an absolute
    // time: 0 is the block's first sample.
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

// A list of pointers to events rather than the events themselves, which is how events of different
// sizes can share one list. The declared record holds two pointers; a longer list needs more
// memory, 16 + 8 * n bytes for n events, so five events take 56 bytes where sizeof gives 32.
struct VstEvents
{
    VstInt32 numEvents;
    // Pointer-sized, so four bytes of padding follow numEvents and the pointers begin at 16.
    VstIntPtr reserved;
    VstEvent* events[2]; // as many as numEvents
};

// A short MIDI message in the same 32 bytes as VstEvent: the 16-byte common header, two 32-bit
// note fields, four MIDI bytes and four single bytes.
struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Holds the message's bytes in order, status byte first. Where char is signed, a note-on
    // status of 0x90 reads as -112, so convert to unsigned char before comparing or shifting.
    char midiData[4];
    // This and the next three bytes sit at 28 to 31, after the MIDI data. Wider types here would
    // push the record past 32 bytes.
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// A system-exclusive message of any length. The record holds only a pointer to the bytes, so
// copying the record does not copy the message, and the memory behind sysexDump has to stay valid
// while a receiver reads it.
struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // The number of bytes at sysexDump. It fills 16 to 19, and 20 to 23 are padding that need not
    // be zero, so reading all eight bytes as one number could give a wrong length.
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

// The host's transport state: eight doubles in bytes 0 to 63, then six 32-bit integers in 64 to
// 87. The total of 88 is a multiple of 8, so no padding is added at the end.
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    // Musical positions are counted in quarter notes, while samplePos above is counted in samples.
    // At a tempo of 120 and a rate of 48000, one quarter note is 24000 samples.
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    // At 25 frames a second, half a second is 12.5 frames, stored as 12.5 * 80 = 1000.
    VstInt32 smpteOffset; // in 80ths of a frame
    // Holds one of the kVstSmpte codes below and not a rate: 25 frames a second is stored as 1,
    // and a literal 25 matches none of the codes declared here.
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    // Bits that say, among other things, which of the optional fields above the host has filled.
    // Check them before using a position or tempo, because a zero in such a field may simply mean
    // it was not set.
    VstInt32 flags;
};

// Describes one input or output for a host, which supplies the record for the plug-in to fill. The
// sizes add up as 64 + 4 + 4 + 8 + 48 = 128, with no padding.
struct VstPinProperties
{
    char label[64];
    VstInt32 flags;
    // Takes one of the kSpeakerArr values and has a meaning when kVstPinUseSpeaker is set in
    // flags.
    VstInt32 arrangementType;
    // Covers bytes 72 to 79. A label of seven characters ends inside it; with eight, such as
    // Output L, the terminating zero lands at 80, the first byte of future.
    char shortLabel[8];
    char future[48];
};

// A channel layout with room for eight speakers: 8 + 8 * 112 = 904 bytes. Code that allocates by
// sizeof may fill speakers[0] to speakers[7] and nothing beyond.
struct VstSpeakerArrangement
{
    VstInt32 type;
    // How many entries of speakers count. It is separate from type and has to be set as well: 5.1
    // has the type number 15 but six channels.
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

// The interface's values, of FST's types where it names one.
constexpr AudioMasterOpcodesX audioMasterIdle = static_cast<AudioMasterOpcodesX> (3);
// The cast is needed because C++ does not turn an integer into an enumeration by itself. Keeping
// FST's type lets these constants stand beside FST's own opcodes in one switch or call.
constexpr AudioMasterOpcodesX audioMasterPinConnected = static_cast<AudioMasterOpcodesX> (4);
// The numbers are part of the binary interface and have gaps, as from 4 to 9 here. They must not
// be closed up or renumbered; names not listed keep FST's values.
constexpr AudioMasterOpcodesX audioMasterSetTime = static_cast<AudioMasterOpcodesX> (9);
constexpr AudioMasterOpcodesX audioMasterGetNumAutomatableParameters = static_cast<AudioMasterOpcodesX> (11);
constexpr AudioMasterOpcodesX audioMasterGetParameterQuantization = static_cast<AudioMasterOpcodesX> (12);
constexpr AudioMasterOpcodesX audioMasterIOChanged = static_cast<AudioMasterOpcodesX> (13);
// Works with effIdle (53): a plug-in asks with this opcode, and the host answers by sending
// effIdle to its dispatcher.
constexpr AudioMasterOpcodesX audioMasterNeedIdle = static_cast<AudioMasterOpcodesX> (14);
constexpr AudioMasterOpcodesX audioMasterGetInputLatency = static_cast<AudioMasterOpcodesX> (18);
constexpr AudioMasterOpcodesX audioMasterGetOutputLatency = static_cast<AudioMasterOpcodesX> (19);
constexpr AudioMasterOpcodesX audioMasterGetPreviousPlug = static_cast<AudioMasterOpcodesX> (20);
constexpr AudioMasterOpcodesX audioMasterGetNextPlug = static_cast<AudioMasterOpcodesX> (21);
constexpr AudioMasterOpcodesX audioMasterWillReplaceOrAccumulate = static_cast<AudioMasterOpcodesX> (22);
constexpr AudioMasterOpcodesX audioMasterGetAutomationState = static_cast<AudioMasterOpcodesX> (24);
constexpr AudioMasterOpcodesX audioMasterOfflineStart = static_cast<AudioMasterOpcodesX> (25);
constexpr AudioMasterOpcodesX audioMasterOfflineRead = static_cast<AudioMasterOpcodesX> (26);
constexpr AudioMasterOpcodesX audioMasterOfflineWrite = static_cast<AudioMasterOpcodesX> (27);
constexpr AudioMasterOpcodesX audioMasterOfflineGetCurrentPass = static_cast<AudioMasterOpcodesX> (28);
constexpr AudioMasterOpcodesX audioMasterOfflineGetCurrentMetaPass = static_cast<AudioMasterOpcodesX> (29);
constexpr AudioMasterOpcodesX audioMasterSetOutputSampleRate = static_cast<AudioMasterOpcodesX> (30);
constexpr AudioMasterOpcodesX audioMasterGetOutputSpeakerArrangement = static_cast<AudioMasterOpcodesX> (31);
constexpr AudioMasterOpcodesX audioMasterVendorSpecific = static_cast<AudioMasterOpcodesX> (35);
constexpr AudioMasterOpcodesX audioMasterSetIcon = static_cast<AudioMasterOpcodesX> (36);
// The host answers with a language number such as kVstLangEnglish, declared below.
constexpr AudioMasterOpcodesX audioMasterGetLanguage = static_cast<AudioMasterOpcodesX> (38);
constexpr AudioMasterOpcodesX audioMasterOpenWindow = static_cast<AudioMasterOpcodesX> (39);
constexpr AudioMasterOpcodesX audioMasterCloseWindow = static_cast<AudioMasterOpcodesX> (40);
constexpr AudioMasterOpcodesX audioMasterGetDirectory = static_cast<AudioMasterOpcodesX> (41);
constexpr AudioMasterOpcodesX audioMasterUpdateDisplay = static_cast<AudioMasterOpcodesX> (42);
constexpr AudioMasterOpcodesX audioMasterOpenFileSelector = static_cast<AudioMasterOpcodesX> (45);
constexpr AudioMasterOpcodesX audioMasterCloseFileSelector = static_cast<AudioMasterOpcodesX> (46);
constexpr AudioMasterOpcodesX audioMasterEditFile = static_cast<AudioMasterOpcodesX> (47);
constexpr AudioMasterOpcodesX audioMasterGetChunkFile = static_cast<AudioMasterOpcodesX> (48);
// The counterpart of audioMasterGetOutputSpeakerArrangement, but numbered 49 against its 31, so
// one cannot be derived from the other.
constexpr AudioMasterOpcodesX audioMasterGetInputSpeakerArrangement = static_cast<AudioMasterOpcodesX> (49);

// Opcodes for the plug-in's dispatcher start here. Some repeat numbers used above, 31 for instance
// being both effConnectInput and audioMasterGetOutputSpeakerArrangement, and FST's two types keep
// the groups apart.
constexpr t_fstPluginOpcode effEditDraw = static_cast<t_fstPluginOpcode> (16);
constexpr t_fstPluginOpcode effEditMouse = static_cast<t_fstPluginOpcode> (17);
constexpr t_fstPluginOpcode effEditTop = static_cast<t_fstPluginOpcode> (20);
constexpr t_fstPluginOpcode effEditSleep = static_cast<t_fstPluginOpcode> (21);
constexpr t_fstPluginOpcode effConnectInput = static_cast<t_fstPluginOpcode> (31);
constexpr t_fstPluginOpcode effConnectOutput = static_cast<t_fstPluginOpcode> (32);
constexpr t_fstPluginOpcode effSetBypass = static_cast<t_fstPluginOpcode> (44);
// The dispatcher's result is the answer here, in samples. In VST 2, 0 means the plug-in gives no
// information and 1 means it has no tail, so a plug-in without a tail returns 1.
constexpr t_fstPluginOpcode effGetTailSize = static_cast<t_fstPluginOpcode> (52);
constexpr t_fstPluginOpcode effIdle = static_cast<t_fstPluginOpcode> (53);
constexpr t_fstPluginOpcode effKeysRequired = static_cast<t_fstPluginOpcode> (57);
// A pair around a program change: the host sends 67 before it and 68 after it, so a plug-in can
// treat what happens in between as one change.
constexpr t_fstPluginOpcode effBeginSetProgram = static_cast<t_fstPluginOpcode> (67);
constexpr t_fstPluginOpcode effEndSetProgram = static_cast<t_fstPluginOpcode> (68);
constexpr t_fstPluginOpcode effGetNumMidiInputChannels = static_cast<t_fstPluginOpcode> (78);
constexpr t_fstPluginOpcode effGetNumMidiOutputChannels = static_cast<t_fstPluginOpcode> (79);

// Separate bits, meant to be combined with |: an active stereo pin has 1 | 2 = 3. As plain ints,
// the combination goes into VstPinProperties::flags without a cast.
constexpr int kVstPinIsActive = 1;
constexpr int kVstPinIsStereo = 2;
constexpr int kVstPinUseSpeaker = 4;

// The arrangements run without a gap from 2 to 27. The number is only a code, so a channel count
// cannot be computed from it.
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoSurround =
    static_cast<t_fstSpeakerArrangementType> (2);
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoCenter = static_cast<t_fstSpeakerArrangementType> (3);
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoSide = static_cast<t_fstSpeakerArrangementType> (4);
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoCLfe = static_cast<t_fstSpeakerArrangementType> (5);
constexpr t_fstSpeakerArrangementType kSpeakerArr30Cine = static_cast<t_fstSpeakerArrangementType> (6);
constexpr t_fstSpeakerArrangementType kSpeakerArr30Music = static_cast<t_fstSpeakerArrangementType> (7);
constexpr t_fstSpeakerArrangementType kSpeakerArr31Cine = static_cast<t_fstSpeakerArrangementType> (8);
constexpr t_fstSpeakerArrangementType kSpeakerArr31Music = static_cast<t_fstSpeakerArrangementType> (9);
constexpr t_fstSpeakerArrangementType kSpeakerArr40Cine = static_cast<t_fstSpeakerArrangementType> (10);
constexpr t_fstSpeakerArrangementType kSpeakerArr40Music = static_cast<t_fstSpeakerArrangementType> (11);
constexpr t_fstSpeakerArrangementType kSpeakerArr41Cine = static_cast<t_fstSpeakerArrangementType> (12);
constexpr t_fstSpeakerArrangementType kSpeakerArr41Music = static_cast<t_fstSpeakerArrangementType> (13);
constexpr t_fstSpeakerArrangementType kSpeakerArr50 = static_cast<t_fstSpeakerArrangementType> (14);
// The digits in the name give the channels: 5.1 is 5 + 1 = 6, while the value is 15.
constexpr t_fstSpeakerArrangementType kSpeakerArr51 = static_cast<t_fstSpeakerArrangementType> (15);
constexpr t_fstSpeakerArrangementType kSpeakerArr60Cine = static_cast<t_fstSpeakerArrangementType> (16);
constexpr t_fstSpeakerArrangementType kSpeakerArr60Music = static_cast<t_fstSpeakerArrangementType> (17);
constexpr t_fstSpeakerArrangementType kSpeakerArr61Cine = static_cast<t_fstSpeakerArrangementType> (18);
constexpr t_fstSpeakerArrangementType kSpeakerArr61Music = static_cast<t_fstSpeakerArrangementType> (19);
constexpr t_fstSpeakerArrangementType kSpeakerArr70Cine = static_cast<t_fstSpeakerArrangementType> (20);
constexpr t_fstSpeakerArrangementType kSpeakerArr70Music = static_cast<t_fstSpeakerArrangementType> (21);
constexpr t_fstSpeakerArrangementType kSpeakerArr71Cine = static_cast<t_fstSpeakerArrangementType> (22);
constexpr t_fstSpeakerArrangementType kSpeakerArr71Music = static_cast<t_fstSpeakerArrangementType> (23);
constexpr t_fstSpeakerArrangementType kSpeakerArr80Cine = static_cast<t_fstSpeakerArrangementType> (24);
constexpr t_fstSpeakerArrangementType kSpeakerArr80Music = static_cast<t_fstSpeakerArrangementType> (25);
// 8.1 means nine channels, one more than VstSpeakerArrangement declares. A record that lists them
// all needs 8 + 9 * 112 = 1016 bytes rather than sizeof.
constexpr t_fstSpeakerArrangementType kSpeakerArr81Cine = static_cast<t_fstSpeakerArrangementType> (26);
constexpr t_fstSpeakerArrangementType kSpeakerArr81Music = static_cast<t_fstSpeakerArrangementType> (27);
// From here the values name one speaker, for VstSpeakerProperties::type, although they share the
// arrangements' C++ type. The compiler cannot catch a mix-up: kSpeakerC and
// kSpeakerArrStereoCenter are both 3 and compare equal, and both as cases of one switch would not
// compile.
constexpr t_fstSpeakerArrangementType kSpeakerC = static_cast<t_fstSpeakerArrangementType> (3);
constexpr t_fstSpeakerArrangementType kSpeakerLfe = static_cast<t_fstSpeakerArrangementType> (4);
constexpr t_fstSpeakerArrangementType kSpeakerLs = static_cast<t_fstSpeakerArrangementType> (5);
constexpr t_fstSpeakerArrangementType kSpeakerRs = static_cast<t_fstSpeakerArrangementType> (6);
constexpr t_fstSpeakerArrangementType kSpeakerLc = static_cast<t_fstSpeakerArrangementType> (7);
constexpr t_fstSpeakerArrangementType kSpeakerRc = static_cast<t_fstSpeakerArrangementType> (8);
constexpr t_fstSpeakerArrangementType kSpeakerS = static_cast<t_fstSpeakerArrangementType> (9);
constexpr t_fstSpeakerArrangementType kSpeakerSl = static_cast<t_fstSpeakerArrangementType> (10);
constexpr t_fstSpeakerArrangementType kSpeakerSr = static_cast<t_fstSpeakerArrangementType> (11);
constexpr t_fstSpeakerArrangementType kSpeakerTm = static_cast<t_fstSpeakerArrangementType> (12);
constexpr t_fstSpeakerArrangementType kSpeakerTfl = static_cast<t_fstSpeakerArrangementType> (13);
constexpr t_fstSpeakerArrangementType kSpeakerTfc = static_cast<t_fstSpeakerArrangementType> (14);
constexpr t_fstSpeakerArrangementType kSpeakerTfr = static_cast<t_fstSpeakerArrangementType> (15);
constexpr t_fstSpeakerArrangementType kSpeakerTrl = static_cast<t_fstSpeakerArrangementType> (16);
constexpr t_fstSpeakerArrangementType kSpeakerTrc = static_cast<t_fstSpeakerArrangementType> (17);
constexpr t_fstSpeakerArrangementType kSpeakerTrr = static_cast<t_fstSpeakerArrangementType> (18);
constexpr t_fstSpeakerArrangementType kSpeakerLfe2 = static_cast<t_fstSpeakerArrangementType> (19);

// 24 frames a second is code 0, so a cleared VstTimeInfo looks like a valid 24-frame setting. The
// flags field, not this value, has to tell whether the SMPTE fields were filled.
constexpr VstSmpteFrameRate kVstSmpte24fps = static_cast<VstSmpteFrameRate> (0);
constexpr VstSmpteFrameRate kVstSmpte25fps = static_cast<VstSmpteFrameRate> (1);
constexpr VstSmpteFrameRate kVstSmpte2997fps = static_cast<VstSmpteFrameRate> (2);
constexpr VstSmpteFrameRate kVstSmpte30fps = static_cast<VstSmpteFrameRate> (3);
// Drop-frame timecode runs at the same speed as kVstSmpte2997fps but skips some frame numbers, so
// the two need separate codes even though their frames last equally long.
constexpr VstSmpteFrameRate kVstSmpte2997dfps = static_cast<VstSmpteFrameRate> (4);
constexpr VstSmpteFrameRate kVstSmpte30dfps = static_cast<VstSmpteFrameRate> (5);
constexpr VstSmpteFrameRate kVstSmpteFilm16mm = static_cast<VstSmpteFrameRate> (6);
constexpr VstSmpteFrameRate kVstSmpteFilm35mm = static_cast<VstSmpteFrameRate> (7);
// The codes jump from 7 to 10. A table indexed by code therefore needs entries for 8 and 9, or a
// lookup that rejects them.
constexpr VstSmpteFrameRate kVstSmpte239fps = static_cast<VstSmpteFrameRate> (10);
constexpr VstSmpteFrameRate kVstSmpte249fps = static_cast<VstSmpteFrameRate> (11);
constexpr VstSmpteFrameRate kVstSmpte599fps = static_cast<VstSmpteFrameRate> (12);
constexpr VstSmpteFrameRate kVstSmpte60fps = static_cast<VstSmpteFrameRate> (13);

// Bits 6 and 7 of a flags field, which can both be set: 64 | 128 = 192. Test each with & rather
// than comparing the whole value.
constexpr int kVstAutomationWriting = 64;
constexpr int kVstAutomationReading = 128;
// Zero is a state and not a bit. Testing for it with & gives zero for every value, so it has to be
// compared with ==.
constexpr int kVstAutomationUnsupported = 0;
constexpr int kVstProcessLevelUser = 1;
constexpr int kVstLangEnglish = 1;

// The size counts the terminating zero, so at most 63 characters of text fit.
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;

// The interface's layouts (64-bit), FST's records included where it has them right.
static_assert (sizeof (AEffect) == 192);
// These checks run while compiling and cost nothing at run time. They hold for 8-byte pointers
// only: with 4-byte pointers the record would be smaller than 192 bytes and the build would stop
// here.
static_assert (offsetof (AEffect, dispatcher) == 8 && offsetof (AEffect, numPrograms) == 40);
static_assert (offsetof (AEffect, flags) == 56 && offsetof (AEffect, resvd1) == 64 &&
               offsetof (AEffect, resvd2) == 72);
static_assert (offsetof (AEffect, initialDelay) == 80 && offsetof (AEffect, realQualities) == 84);
static_assert (offsetof (AEffect, offQualities) == 88 && offsetof (AEffect, ioRatio) == 92);
static_assert (offsetof (AEffect, object) == 96 && offsetof (AEffect, user) == 104);
static_assert (offsetof (AEffect, uniqueID) == 112 && offsetof (AEffect, version) == 116);
static_assert (offsetof (AEffect, processReplacing) == 120 &&
               offsetof (AEffect, processDoubleReplacing) == 128);
// The reserved bytes must begin right after processDoubleReplacing, 128 + 8 = 136. A new field
// would have to be taken out of future so that the total stays 192.
static_assert (offsetof (AEffect, future) == 136);

// The header ends at 16 in all three event records, which is what lets a receiver read type
// through a VstEvent pointer before it knows the kind.
static_assert (sizeof (VstEvent) == 32 && offsetof (VstEvent, flags) == 12 &&
               offsetof (VstEvent, data) == 16);
static_assert (sizeof (VstEvents) == 32 && offsetof (VstEvents, reserved) == 8 &&
               offsetof (VstEvents, events) == 16);

// The same size as VstEvent above, so a MIDI event can be copied through either type without
// losing bytes.
static_assert (sizeof (VstMidiEvent) == 32);
static_assert (offsetof (VstMidiEvent, deltaFrames) == 8 && offsetof (VstMidiEvent, flags) == 12);
static_assert (offsetof (VstMidiEvent, noteLength) == 16 && offsetof (VstMidiEvent, noteOffset) == 20);
static_assert (offsetof (VstMidiEvent, midiData) == 24 && offsetof (VstMidiEvent, detune) == 28);
static_assert (offsetof (VstMidiEvent, noteOffVelocity) == 29 && offsetof (VstMidiEvent, reserved1) == 30);
static_assert (offsetof (VstMidiEvent, reserved2) == 31);

// Four bytes of padding follow dumpBytes, which puts resvd1 at 24 and not 20, and the three
// pointer-sized fields then end at 48.
static_assert (sizeof (VstMidiSysexEvent) == 48 && offsetof (VstMidiSysexEvent, dumpBytes) == 16);
static_assert (offsetof (VstMidiSysexEvent, resvd1) == 24 && offsetof (VstMidiSysexEvent, sysexDump) == 32);
static_assert (offsetof (VstMidiSysexEvent, resvd2) == 40);

// The size is checked as well as the offsets because an extra field at the end would leave every
// offset right and still reach past a host's 88 bytes.
static_assert (sizeof (VstTimeInfo) == 88);
static_assert (offsetof (VstTimeInfo, cycleEndPos) == 56 && offsetof (VstTimeInfo, timeSigNumerator) == 64);
static_assert (offsetof (VstTimeInfo, timeSigDenominator) == 68 && offsetof (VstTimeInfo, smpteOffset) == 72);
static_assert (offsetof (VstTimeInfo, smpteFrameRate) == 76 &&
               offsetof (VstTimeInfo, samplesToNextClock) == 80);
static_assert (offsetof (VstTimeInfo, flags) == 84);

static_assert (sizeof (VstPinProperties) == 128 && offsetof (VstPinProperties, flags) == 64);
static_assert (offsetof (VstPinProperties, arrangementType) == 68 &&
               offsetof (VstPinProperties, shortLabel) == 72);
// shortLabel ends where future begins, with no gap between them, 72 + 8 = 80.
static_assert (offsetof (VstPinProperties, future) == 80);

// This record is FST's own, so its check guards against a change in the installed headers. Its
// size also fixes the distance between speakers: speakers[1] lies at 8 + 112 = 120.
static_assert (sizeof (VstSpeakerProperties) == 112 && offsetof (VstSpeakerProperties, elevation) == 4);
static_assert (offsetof (VstSpeakerProperties, radius) == 8 &&
               offsetof (VstSpeakerProperties, reserved) == 12);
static_assert (offsetof (VstSpeakerProperties, name) == 16 && offsetof (VstSpeakerProperties, type) == 80);

static_assert (sizeof (VstSpeakerArrangement) == 904 && offsetof (VstSpeakerArrangement, numChannels) == 4);
static_assert (offsetof (VstSpeakerArrangement, speakers) == 8);

// FST's editor rectangle, four two-byte fields in the order top, left, bottom, right. Left comes
// second, unlike in many rectangle types, so fill it by name; the width is right - left and the
// height bottom - top.
static_assert (sizeof (ERect) == 8 && offsetof (ERect, left) == 2 && offsetof (ERect, bottom) == 4);
static_assert (offsetof (ERect, right) == 6);
