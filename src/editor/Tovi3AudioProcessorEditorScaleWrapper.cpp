/*
 * Paints the background behind the zoomed editor.
 */
#include "editor/Tovi3AudioProcessorEditorScaleWrapper.h"

Tovi3AudioProcessorEditorScaleWrapper::Tovi3AudioProcessorEditorScaleWrapper (
    juce::AudioProcessor* processorToUse)
    : ScaleAbleAudioProcessEditorWrapper (processorToUse)
{
    // Promises JUCE that paint covers every pixel, so the fill there must stay.
    setOpaque (true);
}

Tovi3AudioProcessorEditorScaleWrapper::~Tovi3AudioProcessorEditorScaleWrapper() = default;

void Tovi3AudioProcessorEditorScaleWrapper::paint (juce::Graphics& g)
{
    // Below the gradient's end the last colour continues: at a height of 600, from y = 200 down.
    g.setGradientFill (juce::ColourGradient (surfaceTop.getColour(), 0.0f, 0.0f, surfaceBottom.getColour(),
                                             0.0f, (float) (getHeight() / 3), false));
    g.fillAll();
}
