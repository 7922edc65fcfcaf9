/*
 * Splits the visible components over two rows by giving each a width at which half of them,
 * rounded up, fill a row and the flex box wraps the rest.
 */
#include "editor/TwoLineLayout.h"

#include <cmath>

void layoutInTwoLines (const juce::Array<juce::Component*>& components, juce::Rectangle<int> area)
{
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));

    juce::FlexBox flexBox (juce::FlexBox::Direction::row, juce::FlexBox::Wrap::wrap,
                           juce::FlexBox::AlignContent::stretch, juce::FlexBox::AlignItems::stretch,
                           juce::FlexBox::JustifyContent::flexStart);
    int visible = 0;

    for (auto* component : components)
        if (component->isVisible())
            ++visible;

    // Leaves before perLine could become 0 and be used as a divisor.
    if (visible == 0)
        return;

    const auto perLine = (int) std::ceil ((double) visible * 0.5);
    // Five components in 320 px give perLine = 3 and a width of 305 / 3, rounded down to 101.
    // Three then take 3 * 106 = 318 px and fit, while a fourth wraps; flexGrow shares out what is
    // left of a row.
    const auto width = std::floor ((float) (area.getWidth() - 5 * perLine) / (float) perLine);

    for (auto* component : components)
    {
        if (! component->isVisible())
            continue;

        juce::FlexItem item (*component);
        item.flexGrow = 1.0f;
        item.flexShrink = 1.0f;
        item.width = width;
        item.margin = juce::FlexItem::Margin (5.0f, 0.0f, 0.0f, 5.0f);
        flexBox.items.add (item);
    }

    flexBox.performLayout (area);
}
