#pragma once

#include "gui/widgets/ParameterPanel.h"

/** The parameter rows of the compressor's or the gate's drop-in, in the drop-in's order, of which
    the RMS window never shows. DropIn is a drop-in with an rmsWindow parameter; the drop-in must
    outlive the panel. */
template <typename DropIn>
class DynamicsDropInPanel : public VantLib::ParameterPanel
{
public:
    explicit DynamicsDropInPanel (DropIn& dropInToShow)
        : dropIn (dropInToShow)
    {
        for (auto* parameter : dropIn.getParameters())
            addParameter (parameter);
    }

    void updateVisibility() override
    {
        if (auto* row = getRowFor (dropIn.rmsWindow); row != nullptr && row->isVisible())
        {
            row->setVisible (false);
            triggerAsyncUpdate();
        }
    }

private:
    DropIn& dropIn;

    JUCE_DECLARE_NON_COPYABLE (DynamicsDropInPanel)
};
