/*
 * Adds the rows of the drop-in's parameters, then limits, skews and relabels some of them, which
 * is why those steps follow the addParameter loop. A listener on the sync parameter swaps the
 * delay time and delay note rows, while the timer carries the audio side's limit flag into the
 * note row's caption.
 */
#include "editor/RandomModulationDropInPanel.h"

#include "editor/DropInPanelRows.h"

RandomModulationDropInPanel::RandomModulationDropInPanel (VantLib::RandomModulationPluginDropIn& dropInToShow,
                                                          VantLib::VantAudioProcessor& processorToUse)
    : VantLib::ParameterPanel (&processorToUse)
    , dropIn (dropInToShow)
{
    for (auto* parameter : dropIn.getParameters())
        addParameter (parameter);

    if (auto* stages = DropInPanelRows::findSlider (*this, dropIn.numStages))
    {
        auto& slider = stages->getSlider();
        // The jmin keeps the lower end from passing the upper one: a minimum of 1 gives 1 to 4, a
        // minimum of 6 would give 4 to 4.
        slider.setRange (juce::jmin (slider.getMinimum(), (double) maximumStages), (double) maximumStages,
                         slider.getInterval());
    }

    for (auto* rate : {dropIn.amRate, dropIn.fmRate, dropIn.highCut})
        DropInPanelRows::showFrequencyText (*this, rate);

    for (auto* skewed : {dropIn.fmDepth, dropIn.fmRate})
        if (auto* slider = DropInPanelRows::findSlider (*this, skewed))
            slider->getSlider().setSkewFactor (fmSkew, false);

    listener.addAndInvoke (dropIn.feedbackSync, [this] { applySync(); });
    startTimer (pollIntervalMs);
}

RandomModulationDropInPanel::~RandomModulationDropInPanel()
{
    stopTimer();
    listener.removeAllBroadcasters();
}

void RandomModulationDropInPanel::applySync()
{
    const auto synced = dropIn.feedbackSync->get();
    DropInPanelRows::setRowVisible (*this, dropIn.feedbackDelayTime, ! synced);
    DropInPanelRows::setRowVisible (*this, dropIn.feedbackDelayNote, synced);
}

void RandomModulationDropInPanel::timerCallback()
{
    // Relaxed order is enough, as no other data is read on the strength of this flag.
    const auto reached = dropIn.delayLimitReached.load (std::memory_order_relaxed);

    if (reached == delayLimitShown)
        return;

    delayLimitShown = reached;

    if (auto* row = getRowFor (dropIn.feedbackDelayNote))
        row->setCaption (reached ? delayLimitText : "");
}
