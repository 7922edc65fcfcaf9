#pragma once

#include "gui/widgets/ParameterComponent.h"

#include <unordered_map>

namespace VantLib
{
class VantAudioProcessor;

/** Shows host parameters as a grid of uniform rows, each with the control that suits its
    parameter: a toggle for a switch, a choice button for a choice of at most five items, a
    rotary slider for anything else. The rows flow left to right over a fixed number of lines;
    hidden rows take no room. A derived panel shows or hides rows in updateVisibility() and then
    calls triggerAsyncUpdate() for a new layout. The toggles and choice buttons hold the change
    gestures of their clicks through the panel's processor.
*/
class ParameterPanel : public juce::Component, public juce::AsyncUpdater
{
public:
    static constexpr int maximumItemsOfChoiceButton = 5;

    /** processorToUse owns the parameters shown and must outlive the panel; without one, each
        click of a toggle or choice button is a change gesture of its own. */
    explicit ParameterPanel (VantAudioProcessor* processorToUse = nullptr);
    ~ParameterPanel() override;

    /** Adds a row for the parameter before the row at insertPosition (a negative or too large
        position appends) and returns it; the panel owns it. A null parameter gets an empty row. */
    ParameterComponent* addParameter (juce::AudioProcessorParameter* parameter, int insertPosition = -1);

    /** Shows or hides rows; nothing here. */
    virtual void updateVisibility() {}

    /** The first row made for the parameter, or null. */
    ParameterComponent* getRowFor (juce::AudioProcessorParameter* parameter) const;
    const juce::OwnedArray<ParameterComponent>& getRows() const noexcept { return rows; }

    /** Gap between rows and lines, and free margin around the grid, in pixels. */
    void setSpacing (int newSpacing) noexcept { spacing = newSpacing; }
    void setBorder (int newBorder) noexcept { border = newBorder; }

    /** Optional growth weights by row index (hidden rows keep theirs); rows without one share the
        room equally. */
    void setWeights (const juce::Array<float>& newWeights) { weights = newWeights; }

    /** The number of lines the rows are spread over; less than 1 counts as 1. */
    void setLines (int newLines) noexcept { lines = newLines; }

    void resized() override;
    void handleAsyncUpdate() override;

protected:
    int spacing = 5;
    int border = 0;
    juce::Array<float> weights;
    int lines = 1;
    juce::OwnedArray<ParameterComponent> rows;
    std::unordered_map<juce::AudioProcessorParameter*, ParameterComponent*> rowByParameter;

private:
    std::unique_ptr<ParameterControlAbstract> createControlFor (juce::AudioProcessorParameter* parameter);

    VantAudioProcessor* const processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterPanel)
};

} // namespace VantLib
