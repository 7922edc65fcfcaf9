#pragma once

#include "gui/widgets/ParameterControlAbstract.h"
#include "gui/widgets/PluginParameterAssociated.h"

#include <memory>

namespace VantLib
{

/** One row of a parameter panel: the control chosen for a parameter, inside a border, with an
    optional caption drawn over the bottom of the control (shown only while it has text).
*/
class ParameterComponent : public juce::Component, public PluginParameterAssociated
{
public:
    /** The parameter is not owned; it may be null. */
    explicit ParameterComponent (juce::AudioProcessorParameter* parameterToShow);
    ~ParameterComponent() override;

    /** Replaces the row's control and shows it. */
    void setControl (std::unique_ptr<ParameterControlAbstract> newControl);
    ParameterControlAbstract* getControl() const noexcept { return control.get(); }

    juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }

    void setBorder (juce::BorderSize<int> newBorder);
    void setCaption (const juce::String& newCaption);
    const juce::String& getCaption() const noexcept { return caption; }
    juce::Label& getCaptionLabel() noexcept { return captionLabel; }

    void resized() override;

    static constexpr int maximumCaptionHeight = 20;

private:
    std::unique_ptr<ParameterControlAbstract> control;
    juce::BorderSize<int> border;
    juce::AudioProcessorParameter* const parameter;
    juce::String caption;
    juce::Label captionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterComponent)
};

} // namespace VantLib
