/*
 * Places the shown entries one after another along the flow, which runs down, or across when the
 * current category is horizontal, and then paints captions and blink frames from the bounds the
 * components were given. resized() runs the layout, which leaves contentWidth and contentHeight
 * for the arranger to read. Since the layout also looks at this component's current size to decide
 * on scroll bar room, its result depends on the size that was set before it runs.
 */
#include "gui/widgets/InViewPortComponent.h"

#include "gui/widgets/CategoryArrangerComponent.h"

#include <vector>

namespace VantLib
{
namespace
{
using Entry = CategoryArrangerComponent::Entry;

// Leaves out entries whose component is gone or hidden and keeps the arranger's order. Layout and
// painting both go through this filter, so a caption is drawn only for an entry that was placed.
std::vector<Entry*> shownEntries (const juce::OwnedArray<Entry>& entries)
{
    std::vector<Entry*> shown;

    for (auto* entry : entries)
        if (auto* component = entry->component.get(); component != nullptr && component->isVisible())
            shown.push_back (entry);

    return shown;
}

/** The room the line-ending entries after index take along the flow. */
int restAfter (const std::vector<Entry*>& shown, size_t index, bool horizontal)
{
    // Entries that do not end a line add nothing, because layOut() does not advance the flow for
    // them unless they stretch. In a vertical flow, a later line-ending entry of size 20 with
    // margins 2 and 2 adds 24.
    int rest = 0;

    for (auto later = index + 1; later < shown.size(); ++later)
    {
        const auto& entry = *shown[later];

        if (entry.newLine)
            rest +=
                entry.size + (horizontal ? entry.margins.getLeftAndRight() : entry.margins.getTopAndBottom());
    }

    return rest;
}
} // namespace

InViewPortComponent::InViewPortComponent (CategoryArrangerComponent& owner)
    : arranger (owner)
{
}

void InViewPortComponent::layOut()
{
    const auto* category = arranger.getCurrentCategory();
    const auto horizontal = category != nullptr && category->horizontal;
    const auto labelWidth =
        category != nullptr ? category->labelWidth : CategoryArrangerComponent::captionColumnWithoutCategory;
    const auto W = arranger.getWidth();
    const auto H = arranger.getHeight() - arranger.getTabBarHeight();
    const auto s = arranger.getViewport().getScrollBarThickness();

    // pos runs along the flow and cross runs across it within the current line; lineStart tells
    // whether the next entry opens a line and may need room for its caption.
    auto pos = arranger.getStartOffset();
    auto cross = 0;
    auto lineStart = true;
    auto usableWidth = W;
    auto usableHeight = H;

    const auto shown = shownEntries (arranger.getEntries());

    for (size_t index = 0; index < shown.size(); ++index)
    {
        const auto& entry = *shown[index];
        auto& component = *entry.component.get();
        const auto& m = entry.margins;

        // The room left by a scroll bar, as the previous layout's size asks for one.
        usableWidth = ! entry.stretch && getHeight() > H ? W - s : W;
        // Both limits are worked out anew for each entry, and a stretch entry sets them back to
        // the full size.
        usableHeight = ! entry.stretch && getWidth() > W ? H - s : H;

        const auto captionFirst = lineStart && entry.caption.isNotEmpty();
        const auto rest = entry.stretch ? restAfter (shown, index, horizontal) : 0;

        if (! horizontal)
        {
            // A stretch entry gets its size at most and shrinks, down to 0, to leave room for the
            // lines after it. With H = 400, rest = 50, pos = 100 and margins 5 and 5, its height
            // is at most 240.
            if (entry.stretch)
                component.setBounds (
                    m.getLeft(), pos + m.getTop(), juce::jmin (entry.maxSize, W - m.getLeftAndRight()),
                    juce::jmin (entry.size, juce::jmax (0, H - rest - pos - m.getTopAndBottom())));
            else if (captionFirst)
                component.setBounds (
                    labelWidth + m.getLeft(), pos + m.getTop(),
                    juce::jmin (entry.maxSize, usableWidth - labelWidth - m.getLeftAndRight()), entry.size);
            else
                component.setBounds (cross + m.getLeft(), pos + m.getTop(),
                                     juce::jmin (entry.maxSize, usableWidth - cross - m.getLeftAndRight()),
                                     entry.size);
        }
        else
        {
            // Same three cases with the axes swapped: size is now the width, maxSize limits the
            // height, and the caption band lies above the component instead of to its left.
            if (entry.stretch)
                component.setBounds (
                    pos + m.getLeft(), m.getTop(),
                    juce::jmin (entry.size, juce::jmax (0, W - rest - pos - m.getLeftAndRight())),
                    juce::jmin (entry.maxSize, H - m.getTopAndBottom()));
            else if (captionFirst)
                component.setBounds (
                    pos + m.getLeft(), m.getTop() + labelWidth, entry.size,
                    juce::jmin (entry.maxSize, usableHeight - labelWidth - m.getTopAndBottom()));
            else
                component.setBounds (pos + m.getLeft(), cross + m.getTop(), entry.size,
                                     juce::jmin (entry.maxSize, usableHeight - cross - m.getTopAndBottom()));
        }

        if (entry.stretch)
        {
            // Advances by the extent the component really received, so later entries close up
            // behind a stretch entry that had to shrink. This happens whether or not the entry
            // ends its line.
            pos += horizontal ? m.getLeftAndRight() + component.getWidth()
                              : m.getTopAndBottom() + component.getHeight();
            lineStart = entry.newLine;
        }
        else if (entry.newLine)
        {
            // Only the entry that ends a line moves the flow on here, by its own size and margins.
            pos += entry.size + (horizontal ? m.getLeftAndRight() : m.getTopAndBottom());
            cross = 0;
            lineStart = true;
        }
        else
        {
            // The next entry of this line starts past the far margin: in a vertical flow, a
            // component ending at x = 120 with a right margin of 4 gives cross = 124.
            cross = horizontal ? component.getBottom() + m.getBottom() : component.getRight() + m.getRight();
            lineStart = false;
        }
    }

    // Along the flow the extent is where pos stopped; across it, the room worked out for the last
    // shown entry, or the arranger's full size when nothing is shown.
    contentWidth = horizontal ? pos : usableWidth;
    contentHeight = horizontal ? usableHeight : pos;
}

void InViewPortComponent::resized()
{
    layOut();
}

void InViewPortComponent::paint (juce::Graphics& g)
{
    const auto* category = arranger.getCurrentCategory();
    const auto horizontal = category != nullptr && category->horizontal;
    const auto labelWidth =
        category != nullptr ? category->labelWidth : CategoryArrangerComponent::captionColumnWithoutCategory;
    const auto textColour = arranger.getBackgroundColour().getPerceivedBrightness() > 0.5f
                                ? juce::Colours::black
                                : juce::Colours::white;

    for (auto* entry : shownEntries (arranger.getEntries()))
    {
        const auto* component = entry->component.get();

        if (component == nullptr)
            continue;

        const auto bounds = component->getBounds();
        const auto colour = entry->enabled ? textColour : textColour.withAlpha ((juce::uint8) 0x80);

        if (entry->caption.isNotEmpty())
        {
            g.setColour (colour);
            const auto area =
                horizontal ? juce::Rectangle<int> (bounds.getX(), 0, bounds.getWidth(), labelWidth)
                           : juce::Rectangle<int> (3, bounds.getY(), labelWidth - 3, bounds.getHeight());
            g.drawFittedText (entry->caption, area, juce::Justification::centredRight, 2, 0.7f);
        }

        if (entry->blinkState)
        {
            g.setColour (colour);
            // Children are painted after their parent, so an opaque component covers the middle of
            // this rectangle and leaves a rim of 2 pixels.
            g.fillRect (bounds.expanded (2));
        }
    }
}

} // namespace VantLib
