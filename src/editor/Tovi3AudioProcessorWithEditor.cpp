/*
 * Connects the reverb processor to its user interface: it makes the editor and the preset options,
 * and answers one query about the open editor.
 */
#include "editor/Tovi3AudioProcessorWithEditor.h"

#include "editor/EditorReadyQuery.h"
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

juce::pointer_sized_int Tovi3AudioProcessorWithEditor::handleVstManufacturerSpecific (
    juce::int32 index, juce::pointer_sized_int value, void* ptr, float opt)
{
    // Both numbers have to match; any other call goes to the base class unchanged.
    if (index != EditorReadyQuery::index || value != EditorReadyQuery::value)
        return Tovi3AudioProcessor::handleVstManufacturerSpecific (index, value, ptr, opt);

    // Without an open editor the cast gives null and the answer is 0, as it is while the published
    // impulse has no samples.
    auto* wrapper = dynamic_cast<Tovi3AudioProcessorEditorScaleWrapper*> (getActiveEditor());
    return wrapper != nullptr && wrapper->getContent()->getImpulseRenderer().getPublished().numSamples > 0
               ? 1
               : 0;
}
