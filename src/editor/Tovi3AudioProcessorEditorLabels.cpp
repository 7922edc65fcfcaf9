/*
 * Creates a label, shows it in the parent and hands its ownership to the given array, so the
 * caller must not delete the returned pointer.
 */
#include "editor/Tovi3AudioProcessorEditor.h"

#include "gui/widgets/QLayout.h"

juce::Label* Tovi3AudioProcessorEditor::addLabel (juce::OwnedArray<juce::Component>& owners,
                                                  juce::Component& parent, const juce::String& text,
                                                  int width, int height)
{
    auto* label = new juce::Label ({}, text);
    parent.addAndMakeVisible (label);
    owners.add (label);

    // Giving just one size still stores both keys, the other as -1.
    if (width != -1 || height != -1)
    {
        label->getProperties().set (VantLib::QLayout::widthKey, width);
        label->getProperties().set (VantLib::QLayout::heightKey, height);
    }

    return label;
}
