/*
 * Passes the editor on to its single child panel and gives that child the whole area on each
 * resize.
 */
#include "editor/Tovi3AudioProcessorEditorRoutingPanel.h"

Tovi3AudioProcessorEditor::RoutingPanel::RoutingPanel (Tovi3AudioProcessorEditor& owner)
    : irSetupPanel (owner)
{
    addAndMakeVisible (irSetupPanel);
}

void Tovi3AudioProcessorEditor::RoutingPanel::resized()
{
    irSetupPanel.setBounds (getLocalBounds());
}
