#pragma once

#include "framework/VantAudioProcessor.h"
#include "gui/widgets/ParameterPanel.h"

/** The parameter rows of the compressor's or the gate's drop-in, in the drop-in's order, of which
    the RMS window never shows. DropIn is a drop-in with an rmsWindow parameter; the drop-in and
    the processor that owns its parameters must outlive the panel. */
template <typename DropIn>
class DynamicsDropInPanel : public VantLib::ParameterPanel
{
public:
    DynamicsDropInPanel (DropIn& dropInToShow, VantLib::VantAudioProcessor& processorToUse)
        : VantLib::ParameterPanel (&processorToUse)
        , dropIn (dropInToShow)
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
