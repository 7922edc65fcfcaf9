/*
 * Declares the random modulation's block in index order, sharing one logarithmic range between the
 * two rates and one percent range between the depths and feedback amounts.
 */
#include "parameters/RandomModulationPluginDropIn.h"

#include "modulation/TempoSyncTime.h"
#include "parameters/LogarithmicRange.h"

namespace VantLib
{

void RandomModulationPluginDropIn::createParameters()
{
    // Half way along this range is the geometric mean of the ends, about 4.47, not 20.25.
    const auto rateRange = LogarithmicRange::createRange (0.5f, 40.0f);
    const auto percent = linear (0.0f, 100.0f, 0.1f);

    numStages = addInt ("NUM_STAGES", "Stages", 1, 8, 1);
    amRate = addFloat ("AM_RATE", "AM Rate", rateRange, 0.7f, labelled ("RHz"));
    amDepth = addFloat ("AM_DEPTH", "AM Depth", percent, 0.1f, labelled ("%"));
    fmRate = addFloat ("FM_RATE", "FM Rate", rateRange, 0.7f, labelled ("RHz"));
    fmDepth = addFloat ("FM_DEPTH", "FM Depth", percent, 25.0f, labelled ("%"));
    feedbackSync = addBool ("FEEDBACK_SYNC", "Sync", false);
    feedbackDelayTime =
        addFloat ("FEEDBACK_DELAY_TIME", "Time", linear (0.0f, 2000.0f, 0.1f), 500.0f, labelled ("ms"));
    // The default is an index into the list of names, so the constant must match the order of that
    // list.
    feedbackDelayNote =
        addChoice ("FEEDBACK_DELAY_NOTE", "Note", getTempoSyncNoteNames(), TempoSyncTime::quarter);
    feedbackAmount = addFloat ("FEEDBACK_AMOUNT", "Feedback", percent, 0.0f, labelled ("%"));
    crossFeedbackAmount = addFloat ("CROSS_FEEDBACK_AMOUNT", "X-Feed", percent, 0.0f, labelled ("%"));
    // The default is the upper end, which maps to position 1.
    highCut = addFloat ("HIGHCUT", "High Cut", LogarithmicRange::createRange (5.0f, 24000.0f), 24000.0f,
                        labelled ("Hz"));
}

} // namespace VantLib
