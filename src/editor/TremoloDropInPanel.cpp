/*
 * Builds a row for each parameter of the tremolo drop-in and switches the rate rows with the sync
 * parameter. The rows are added first, because the text settings and applySync address them by
 * parameter.
 */
#include "editor/TremoloDropInPanel.h"

#include "editor/DropInPanelRows.h"
#include "parameters/MilliSeconds.h"

TremoloDropInPanel::TremoloDropInPanel (VantLib::TremoloPluginDropIn& dropInToShow,
                                        VantLib::VantAudioProcessor& processorToUse)
    : VantLib::ParameterPanel (&processorToUse)
    , dropIn (dropInToShow)
{
    for (auto* parameter : dropIn.getParameters())
        addParameter (parameter);

    DropInPanelRows::showFrequencyText (*this, dropIn.frequency);
    DropInPanelRows::setPlainValueText (
        *this, dropIn.smoothing,
        [toText = VantLib::MilliSeconds<float>::createToTextLambda()] (double milliseconds)
        { return toText ((float) milliseconds, 0); });

    listener.addAndInvoke (dropIn.syncToBeat, [this] { applySync(); });
}

TremoloDropInPanel::~TremoloDropInPanel()
{
    // The callback captures this, so it is removed before the panel's rows go.
    listener.removeAllBroadcasters();
}

void TremoloDropInPanel::applySync()
{
    // Frequency gets the opposite flag of the other two rows, so a free rate and a note value are
    // not offered together.
    const auto synced = dropIn.syncToBeat->get();
    DropInPanelRows::setRowVisible (*this, dropIn.frequency, ! synced);
    DropInPanelRows::setRowVisible (*this, dropIn.syncTimeNote, synced);
    DropInPanelRows::setRowVisible (*this, dropIn.offset, synced);
}
