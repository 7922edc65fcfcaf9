#pragma once

#include "reverb/Tovi3AudioProcessor.h"

/** The reverb processor as the plug-in ships it: with its editor (the scaling wrapper around the
    reverb editor), which the host owns and deletes, and the editor's preset options. A VST 2 host
    may ask whether the editor's impulse view is ready (EditorReadyQuery). */
class Tovi3AudioProcessorWithEditor : public Tovi3AudioProcessor
{
public:
    using Tovi3AudioProcessor::Tovi3AudioProcessor;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** The preset options under the preset list; the preset box owns them. */
    juce::Component* createOptionalPresetPanel() override;

    /** Answers EditorReadyQuery (message thread only); hands every other call on. */
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;
};
