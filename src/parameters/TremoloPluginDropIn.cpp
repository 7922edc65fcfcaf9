/*
 * Declares the tremolo's block in index order, with the free frequency and the note value as
 * separate parameters beside the sync switch.
 */
#include "parameters/TremoloPluginDropIn.h"

#include "modulation/TempoSyncTime.h"
#include "parameters/LogarithmicRange.h"

namespace VantLib
{

void TremoloPluginDropIn::createParameters()
{
    // The bytes are the degree sign in UTF-8; CharPointer_UTF8 names the encoding, since
    // juce::String expects plain ASCII from a bare literal.
    const juce::String degrees (juce::CharPointer_UTF8 ("\xc2\xb0"));

    syncToBeat = addBool ("SYNCTOBEAT", "Sync", false);
    frequency =
        addFloat ("FREQ", "Frequency", LogarithmicRange::createRange (0.01f, 40.0f), 0.5f, labelled ("Hz"));
    syncTimeNote = addChoice ("SYNCTIME_NOTE", "Note", getTempoSyncNoteNames(), TempoSyncTime::quarter);
    depth = addFloat ("DEPTH", "Depth", linear (0.0f, 100.0f, 0.1f), 50.0f, labelled ("%"));
    offset = addFloat ("OFFSET", "Offset", linear (0.0f, 360.0f, 1.0f), 0.0f, labelled (degrees));
    phaseDifference =
        addFloat ("THASEDIFF", "Stereo", linear (0.0f, 360.0f, 1.0f), 180.0f, labelled (degrees));
    logGain = addBool ("LOGGAIN", "Log. Gain", false);
    oscillatorType = addChoice ("OSCTYPE", "Type", {"Sin", "Sqr", "Saw up", "Saw down"}, 0);
    // The default lies exactly mid-scale: the square root of 0.001 times 1000 is 1.
    smoothing = addFloat ("SMOOTHING", "Smoothing", LogarithmicRange::createRange (0.001f, 1000.0f), 1.0f,
                          labelled ("ms"));
}

} // namespace VantLib
