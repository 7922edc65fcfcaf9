/*
 * Arranges the visible children of a component in wrapping rows, steered by properties stored on
 * each child and by defaults in the layout. layoutChildrenInRows() collects the children once and
 * runs up to three passes over them. placeInRows() sets bounds and leaves the needed height in
 * resultHeight, shrinkRows() uses that height to squeeze rows that overflow the parent, and
 * alignJustifiedChildren() finally moves the children that carry a justification.
 */
#include "gui/widgets/QLayout.h"

#include <optional>
#include <vector>

namespace VantLib
{
namespace
{
// The mere presence of ignoreKey excludes a child, even if its value is false.
bool takesPart (const juce::Component& child)
{
    return child.isVisible() && ! child.getProperties().contains (QLayout::ignoreKey);
}

std::vector<juce::Component*> laidOutChildren (juce::Component& parent)
{
    std::vector<juce::Component*> children;

    for (auto* child : parent.getChildren())
        if (takesPart (*child))
            children.push_back (child);

    return children;
}

int intProperty (const juce::Component& child, const juce::Identifier& key, int fallback)
{
    if (const auto* value = child.getProperties().getVarPointer (key))
        return static_cast<int> (*value);

    return fallback;
}

juce::BorderSize<int> borderOf (const juce::Component& child, const juce::BorderSize<int>& defaults)
{
    return {intProperty (child, QLayout::borderTopKey, defaults.getTop()),
            intProperty (child, QLayout::borderLeftKey, defaults.getLeft()),
            intProperty (child, QLayout::borderBottomKey, defaults.getBottom()),
            intProperty (child, QLayout::borderRightKey, defaults.getRight())};
}

// The child's own property wins; without one, only a default of exactly 1 means shrinkable.
bool isShrinkable (const juce::Component& child, const QLayout& layout)
{
    if (const auto* value = child.getProperties().getVarPointer (QLayout::shrinkableKey))
        return static_cast<bool> (*value);

    return layout.defaultShrinkable == 1;
}

// The child's property comes first, then the layout default, then the current size. Only -1 means
// no default, so a default of 0 is a real size.
int sizeOf (const juce::Component& child, const juce::Identifier& key, int defaultSize, int current)
{
    if (child.getProperties().contains (key))
        return intProperty (child, key, current);

    return defaultSize != -1 ? defaultSize : current;
}

// Three children of 90 x 20 without borders in a parent 200 wide: the first lands at x 0, the
// second at 90 since 90 + 90 fits, and the third would reach 270, so it wraps to x 0, y 20.
// resultHeight becomes 20 + 20 = 40.
void placeInRows (QLayout& layout, juce::Component& parent, const std::vector<juce::Component*>& children)
{
    int cursor = 0;
    int rowY = 0;
    int rowHeight = 0;

    for (auto* child : children)
    {
        const auto w = sizeOf (*child, QLayout::widthKey, layout.defaultWidth, child->getWidth());
        const auto h = sizeOf (*child, QLayout::heightKey, layout.defaultHeight, child->getHeight());
        const auto border = borderOf (*child, layout.defaultBorder);
        int x = 0;
        int y = 0;

        if (cursor == 0)
        {
            y = rowY != 0 ? rowY : border.getTop();
            x = border.getLeft();
        }
        else if (cursor + border.getLeftAndRight() + w > parent.getWidth())
        {
            // The new row starts below the tallest child of the last one, bottom border included;
            // rowHeight is then cleared so that it measures the new row alone.
            y = rowY + rowHeight + border.getTop();
            rowHeight = 0;
            x = border.getLeft();
        }
        else
        {
            x = cursor + border.getLeft();
            // Later children share the y of the row, so the top border counts only for the child
            // that starts it.
            y = rowY;
        }

        child->setBounds (x, y, w, h);
        rowY = y;
        rowHeight = juce::jmax (rowHeight, border.getBottom() + h);
        cursor = x + w + border.getRight();
    }

    layout.resultHeight = rowY + rowHeight;
}

/** The y of the next visible child after child in child order, ignored or not; none at the end. */
std::optional<int> nextVisibleY (juce::Component& parent, juce::Component& child)
{
    const auto& all = parent.getChildren();

    for (auto index = all.indexOf (&child) + 1; index < all.size(); ++index)
        if (const auto* sibling = all.getUnchecked (index); sibling->isVisible())
            return sibling->getY();

    return std::nullopt;
}

void shrinkRows (const QLayout& layout, juce::Component& parent,
                 const std::vector<juce::Component*>& children)
{
    // Transforms of an earlier layout are cleared before the early return, so a parent that has
    // grown large enough shows its children unscaled again.
    for (auto* child : children)
        child->setTransform ({});

    const auto overflow = layout.resultHeight - parent.getHeight();

    if (overflow <= 0)
        return;

    // Each row counts once, with the height of its first shrinkable child: neighbours with the
    // same y are skipped.
    int shrinkableHeight = 0;
    std::optional<int> lastCountedY;

    for (auto* child : children)
    {
        if (! isShrinkable (*child, layout) || child->getY() == lastCountedY)
            continue;

        shrinkableHeight += child->getHeight();
        lastCountedY = child->getY();
    }

    if (shrinkableHeight <= 0)
        return;

    // With an overflow of 60 and 200 of shrinkable height, s is 0.7 and k 0.3, so a row 100 high
    // becomes 70 and the rows after it move up by 30. The floor of 0.01 keeps the scale positive
    // when the overflow exceeds what can shrink.
    const auto s = juce::jmax (1.0f - (float) overflow / (float) shrinkableHeight, 0.01f);
    const auto k = 1.0f - s;
    float offset = 0.0f;

    for (auto* child : children)
    {
        const auto bounds = child->getBounds().toFloat();
        const auto x = bounds.getX();
        const auto y = bounds.getY();
        const auto w = bounds.getWidth();
        const auto h = bounds.getHeight();

        if (! isShrinkable (*child, layout))
        {
            // A child that may not shrink keeps its size and only moves up by what the rows above
            // gave away.
            child->setTransform (juce::AffineTransform::translation (0.0f, -offset));
            continue;
        }

        if (layout.scaleBothAxes)
        {
            // Half of the width lost to scaling, which centres the child in its old place. In the
            // transforms, k * x and k * y cancel the pull of the scaling towards the origin: s * x
            // + k * x is x again.
            const auto c = layout.centreHorizontally ? k * w * 0.5f : 0.0f;

            if (layout.useBounds)
                child->setBounds ((int) (x + c), (int) (y - offset), (int) (w * s), (int) (h * s));
            else
                child->setTransform ({s, 0.0f, k * x + c, 0.0f, s, k * y - offset});
        }
        else
        {
            if (layout.useBounds)
                child->setBounds ((int) x, (int) (y - offset), (int) w, (int) (h * s));
            else
                child->setTransform ({1.0f, 0.0f, 0.0f, 0.0f, s, k * y - offset});
        }

        // The offset grows only after the last child of a row, so neighbours move up equally. The
        // comparison uses unshrunk positions: y was read before this child changed, and later
        // siblings have not been moved yet.
        const auto nextY = nextVisibleY (parent, *child);

        if (! nextY.has_value() || (float) *nextY != y)
            offset += h * k;
    }
}

// Replaces the row position with one relative to the whole parent and keeps the size. In a parent
// 200 wide, a child of 50 with side borders of 10 has 130 free: centred it gets x = 10 + 65 = 75,
// right-aligned x = 140, which leaves its border of 10. Without a flag for an axis it stays at the
// left or top border.
void alignJustifiedChildren (const QLayout& layout, juce::Component& parent,
                             const std::vector<juce::Component*>& children)
{
    for (auto* child : children)
    {
        const auto* flagsValue = child->getProperties().getVarPointer (QLayout::justificationKey);

        if (flagsValue == nullptr)
            continue;

        const auto flags = static_cast<int> (*flagsValue);
        const auto border = borderOf (*child, layout.defaultBorder);
        const auto w = child->getWidth();
        const auto h = child->getHeight();
        const auto freeWidth = parent.getWidth() - (border.getLeft() + w + border.getRight());
        const auto freeHeight = parent.getHeight() - (border.getTop() + h + border.getBottom());
        auto x = border.getLeft();
        auto y = border.getTop();

        if ((flags & juce::Justification::horizontallyCentred) != 0)
            x += freeWidth / 2;
        else if ((flags & juce::Justification::right) != 0)
            x += freeWidth;

        if ((flags & juce::Justification::verticallyCentred) != 0)
            y += freeHeight / 2;
        else if ((flags & juce::Justification::bottom) != 0)
            y += freeHeight;

        child->setBounds (x, y, w, h);
    }
}
} // namespace

// Stores the values that borderOf() reads in place of the layout's default border; they take
// effect at the next layout.
void QLayout::setBorder (juce::Component& component, juce::BorderSize<int> border)
{
    auto& properties = component.getProperties();
    properties.set (borderTopKey, border.getTop());
    properties.set (borderLeftKey, border.getLeft());
    properties.set (borderBottomKey, border.getBottom());
    properties.set (borderRightKey, border.getRight());
}

void layoutChildrenInRows (QLayout& layout, juce::Component* parent)
{
    if (parent == nullptr)
        return;

    const auto children = laidOutChildren (*parent);
    placeInRows (layout, *parent, children);

    // Must follow placeInRows(), which sets resultHeight; that value stays the unshrunk height
    // afterwards.
    if (layout.shrinkToFit)
        shrinkRows (layout, *parent, children);

    alignJustifiedChildren (layout, *parent, children);
}

} // namespace VantLib
