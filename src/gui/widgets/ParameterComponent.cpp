/*
 * Lays a control and its caption out inside one border. The setters store their part and rerun
 * resized(), which copes with a missing control, so they can be called in any order.
 */
#include "gui/widgets/ParameterComponent.h"

namespace VantLib
{

ParameterComponent::ParameterComponent (juce::AudioProcessorParameter* parameterToShow)
    : parameter (parameterToShow)
{
    setParameterIndex (parameter != nullptr ? parameter->getParameterIndex() : -1);
}

ParameterComponent::~ParameterComponent() = default;

void ParameterComponent::setControl (std::unique_ptr<ParameterControlAbstract> newControl)
{
    // This destroys the previous control, and a JUCE component leaves its parent when it is
    // destroyed.
    control = std::move (newControl);

    if (control != nullptr)
        addAndMakeVisible (*control);

    // The caption stays in front of the control.
    addChildComponent (captionLabel);
    resized();
}

void ParameterComponent::setBorder (juce::BorderSize<int> newBorder)
{
    border = newBorder;
    resized();
}

void ParameterComponent::setCaption (const juce::String& newCaption)
{
    caption = newCaption;
    captionLabel.setText (caption, juce::dontSendNotification);
    resized();
}

void ParameterComponent::resized()
{
    const auto area = border.subtractedFrom (getLocalBounds());
    const auto captionHeight = juce::jmin (area.getHeight(), maximumCaptionHeight);

    if (control != nullptr)
        control->setBounds (area);

    // In a row 60 high with a bottom border of 5, a caption of 20 spans y = 35 to 55 and so ends
    // level with the control.
    captionLabel.setBounds (area.getX(), getHeight() - border.getBottom() - captionHeight, area.getWidth(),
                            captionHeight);
    captionLabel.setVisible (caption.isNotEmpty());
}

} // namespace VantLib
