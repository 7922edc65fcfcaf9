/*
 * Builds one row per parameter and flows the visible rows through a FlexBox. addParameter() picks
 * the control, gives the row to rows, which owns it, and records a raw pointer in rowByParameter
 * for getRowFor(). Adding a row does not lay it out: it gets its bounds at the next resized(),
 * which follows a size change or a triggerAsyncUpdate() by way of handleAsyncUpdate().
 */
#include "gui/widgets/ParameterPanel.h"

#include "gui/widgets/ParameterChoiceButton.h"
#include "gui/widgets/ParameterSlider.h"
#include "gui/widgets/ParameterToggle.h"

#include <cmath>

namespace VantLib
{

ParameterPanel::ParameterPanel (VantAudioProcessor* processorToUse)
    : processor (processorToUse)
{
    rowByParameter.max_load_factor (1.0f);
}

ParameterPanel::~ParameterPanel()
{
    // A pending layout is dropped first so that it cannot run on a panel being destroyed; the map
    // goes before the rows its pointers refer to.
    cancelPendingUpdate();
    rowByParameter.clear();
    rows.clear();
}

ParameterComponent* ParameterPanel::addParameter (juce::AudioProcessorParameter* parameter,
                                                  int insertPosition)
{
    auto row = std::make_unique<ParameterComponent> (parameter);
    row->setControl (createControlFor (parameter));

    auto& captionLabel = row->getCaptionLabel();
    captionLabel.setInterceptsMouseClicks (false, false);
    captionLabel.setJustificationType (juce::Justification::centredBottom);
    captionLabel.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    captionLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    addAndMakeVisible (*row);
    auto* added = rows.insert (insertPosition, row.release());

    // emplace() leaves an existing entry alone, so a parameter added twice keeps its first row
    // here.
    if (parameter != nullptr)
        rowByParameter.emplace (parameter, added);

    return added;
}

std::unique_ptr<ParameterControlAbstract>
ParameterPanel::createControlFor (juce::AudioProcessorParameter* parameter)
{
    if (auto* toggle = dynamic_cast<AudioParameterBoolWithChangeBroadcoaster*> (parameter))
    {
        auto control = std::make_unique<ParameterToggle> (toggle->getName (1024));
        control->init (toggle, processor);
        return control;
    }

    // A choice with six or more steps falls through to the slider, as does a null parameter, for
    // which both casts give null.
    if (auto* choice = dynamic_cast<AudioParameterChoiceWithChangeBroadcoaster*> (parameter);
        choice != nullptr && choice->getNumSteps() <= maximumItemsOfChoiceButton)
    {
        auto control = std::make_unique<ParameterChoiceButton> (choice->getName (1024));
        control->init (choice, processor);
        return control;
    }

    return std::make_unique<ParameterSlider> (parameter, false);
}

ParameterComponent* ParameterPanel::getRowFor (juce::AudioProcessorParameter* parameter) const
{
    const auto found = rowByParameter.find (parameter);
    return found != rowByParameter.end() ? found->second : nullptr;
}

void ParameterPanel::resized()
{
    if (getWidth() == 0)
        return;

    juce::Array<ParameterComponent*> visibleRows;
    juce::Array<int> rowIndices;

    for (int i = 0; i < rows.size(); ++i)
    {
        if (auto* row = rows.getUnchecked (i); row->isVisible())
        {
            visibleRows.add (row);
            rowIndices.add (i);
        }
    }

    if (visibleRows.isEmpty())
        return;

    // Each item has a gap on its left and top, so the box starts one gap outside the border. With
    // width 400, spacing 5 and border 0, innerWidth is 410 and the box runs from -5 to 400. Eight
    // visible rows on 2 lines give 4 columns of floor (385 / 4) = 96 pixels; 4 * (96 + 5) = 404
    // fits into 405 and the fifth row wraps.
    const auto innerWidth = juce::jmax (0, getWidth() + 2 * (spacing - border));
    const auto innerHeight = juce::jmax (0, getHeight() + 2 * (spacing - border));
    const auto columns = (int) std::ceil ((float) visibleRows.size() / (float) juce::jmax (1, lines));
    const auto baseWidth =
        juce::jmax (0.0f, std::floor ((float) (innerWidth - spacing - columns * spacing) / (float) columns));

    juce::FlexBox flexBox (juce::FlexBox::Direction::row, juce::FlexBox::Wrap::wrap,
                           juce::FlexBox::AlignContent::stretch, juce::FlexBox::AlignItems::stretch,
                           juce::FlexBox::JustifyContent::flexStart);

    for (int i = 0; i < visibleRows.size(); ++i)
    {
        // The index in rows, not the place among the visible ones, selects the weight. A weighted
        // row starts 1 pixel wide, so its width comes almost wholly from its share of the growth.
        const auto rowIndex = rowIndices[i];
        const auto hasWeight = rowIndex < weights.size();

        juce::FlexItem item (*visibleRows[i]);
        item.flexGrow = hasWeight ? weights[rowIndex] : 1.0f;
        item.width = hasWeight ? 1.0f : baseWidth;
        item.flexShrink = 1.0f;
        item.flexBasis = 0.0f;
        item.minWidth = 0.0f;
        item.minHeight = 0.0f;
        item.margin = juce::FlexItem::Margin ((float) spacing, 0.0f, 0.0f, (float) spacing);
        flexBox.items.add (item);
    }

    flexBox.performLayout (
        juce::Rectangle<int> (border - spacing, border - spacing, innerWidth - spacing, innerHeight - spacing)
            .toFloat());
}

void ParameterPanel::handleAsyncUpdate()
{
    resized();
}

} // namespace VantLib
