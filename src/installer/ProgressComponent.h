#pragma once

#include "installer/MainContentComponent.h"

/** The progress of a loop over the rows: a bar growing from the left, the percentage and the
    current status line. */
class MainContentComponent::ProgressComponent : public juce::Component
{
public:
    ProgressComponent();
    ~ProgressComponent() override;

    void paint (juce::Graphics&) override;

    float progress = 1.0f; ///< the done fraction, 0 to 1
    juce::String statusText;

private:
    JUCE_DECLARE_NON_COPYABLE (ProgressComponent)
};
