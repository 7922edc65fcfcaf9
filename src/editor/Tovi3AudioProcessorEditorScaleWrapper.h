#pragma once

#include "editor/Tovi3AudioProcessorEditor.h"
#include "gui/frame/ScaleAbleAudioProcessEditorWrapper.h"
#include "skins/SkinColourReference.h"

/** The editor the host holds for the reverb: the reverb editor zoomed by the stored factor, over
    a background that runs from the surface's first skin colour at the top to its second a third
    of the way down. */
class Tovi3AudioProcessorEditorScaleWrapper
    : public VantLib::ScaleAbleAudioProcessEditorWrapper<Tovi3AudioProcessorEditor>
{
public:
    explicit Tovi3AudioProcessorEditorScaleWrapper (juce::AudioProcessor* processorToUse);
    ~Tovi3AudioProcessorEditorScaleWrapper() override;

    void paint (juce::Graphics& g) override;

private:
    VantLib::SkinColourReference surfaceTop{VantLib::SkinColourIds::FlatDesign__Surface_Gradient_1};
    VantLib::SkinColourReference surfaceBottom{VantLib::SkinColourIds::FlatDesign__Surface_Gradient_2};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tovi3AudioProcessorEditorScaleWrapper)
};
