#pragma once

#include "editor/Tovi3AudioProcessorEditorIRSetupPanel.h"

/** The content of the "Routing" frame: the impulse set-up, filling it. */
class Tovi3AudioProcessorEditor::RoutingPanel : public VantLib::FoldableComponentContent
{
public:
    explicit RoutingPanel (Tovi3AudioProcessorEditor& owner);

    void resized() override;

    IRSetupPanel& getSetupPanel() noexcept { return irSetupPanel; }

private:
    IRSetupPanel irSetupPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingPanel)
};
