#include "editor/Tovi3AudioProcessorWithEditor.h"

#include "editor/Tovi3AudioProcessorEditorPresetPanel.h"
#include "editor/Tovi3AudioProcessorEditorScaleWrapper.h"

juce::AudioProcessorEditor* Tovi3AudioProcessorWithEditor::createEditor()
{
    return new Tovi3AudioProcessorEditorScaleWrapper (this);
}

juce::Component* Tovi3AudioProcessorWithEditor::createOptionalPresetPanel()
{
    return new Tovi3AudioProcessorEditor::PresetPanel (*this);
}
