#pragma once

/*  The VST 2 interface for JUCE's wrapper and hosting: Debian's FST headers (fst-dev) with two
    records at the size the interface gives them, which JUCE relies on:
    - VstPinProperties ends with 48 reserved bytes after the 8-byte short label. JUCE's wrapper
      writes the short label with its terminating zero (9 bytes), so "Output L" went one byte
      past a host's record of FST's size.
    - VstSpeakerArrangement holds 8 speakers (FST leaves the array open). JUCE's hosting
      allocates sizeof (VstSpeakerArrangement) for up to 8 channels and then fills the speakers.
*/

#define FST2VST 1
#define VstPinProperties FstPinPropertiesWithoutReserve
#define VstSpeakerArrangement FstSpeakerArrangementOpenEnded
#include <pluginterfaces/fst/fst.h>
#undef VstPinProperties
#undef VstSpeakerArrangement

typedef struct
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
} VstPinProperties;

typedef struct
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;
