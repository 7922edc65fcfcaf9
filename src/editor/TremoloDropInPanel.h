#pragma once

#include "framework/VantAudioProcessor.h"
#include "gui/widgets/ParameterPanel.h"
#include "parameters/TremoloPluginDropIn.h"
#include "shared/ScopedChangeListener.h"

/** The rows of the tremolo's parameters. With "Sync" on, the rate follows a note value: "Note"
    and "Offset" show in place of "Frequency". The drop-in and the processor that owns its
    parameters must outlive the panel. */
class TremoloDropInPanel : public VantLib::ParameterPanel
{
public:
    TremoloDropInPanel (VantLib::TremoloPluginDropIn& dropInToShow,
                        VantLib::VantAudioProcessor& processorToUse);
    ~TremoloDropInPanel() override;

private:
    void applySync();

    VantLib::ScopedChangeListener listener{"TremoloDropInPanel"};
    VantLib::TremoloPluginDropIn& dropIn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TremoloDropInPanel)
};
