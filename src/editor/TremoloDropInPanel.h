#pragma once

#include "gui/widgets/ParameterPanel.h"
#include "parameters/TremoloPluginDropIn.h"
#include "shared/ScopedChangeListener.h"

/** The rows of the tremolo's parameters. With "Sync" on, the rate follows a note value: "Note"
    and "Offset" show in place of "Frequency". The drop-in must outlive the panel. */
class TremoloDropInPanel : public VantLib::ParameterPanel
{
public:
    explicit TremoloDropInPanel (VantLib::TremoloPluginDropIn& dropInToShow);
    ~TremoloDropInPanel() override;

private:
    void applySync();

    VantLib::ScopedChangeListener listener{"TremoloDropInPanel"};
    VantLib::TremoloPluginDropIn& dropIn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TremoloDropInPanel)
};
