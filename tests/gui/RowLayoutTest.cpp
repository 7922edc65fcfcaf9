/*
 * Checks how layoutChildrenInRows places the children of a parent component and what it reports in
 * QLayout::resultHeight. Each test that lays children out builds a Panel, sets options on a
 * QLayout and properties on single children, runs the layout and compares bounds or transforms
 * with numbers worked out by hand. Later tests turn on shrinkToFit, where rows lose height through
 * a transform or through their bounds. They therefore compare the shown bounds, which include the
 * transform, and not only getBounds.
 */
#include "gui/widgets/QLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace VantLib;

namespace
{
/** A parent of the given size with children of the given sizes, all visible. */
struct Panel
{
    Panel (int width, int height, std::vector<juce::Rectangle<int>> childSizes)
    {
        parent.setSize (width, height);

        for (const auto& size : childSizes)
        {
            // The parent keeps plain pointers to its children, so each child lives on the heap and
            // keeps its address while the vector grows.
            auto& child = *children.emplace_back (std::make_unique<juce::Component>());
            child.setBounds (size);
            parent.addAndMakeVisible (child);
        }
    }

    juce::Component& operator[] (size_t index) { return *children[index]; }

    /** Where the child shows on the parent, transform included. */
    juce::Rectangle<float> shownBounds (size_t index)
    {
        auto& child = *children[index];
        // getBounds leaves the transform out, so it is applied here. A child of height 100 at y
        // 100 with a vertical scale of 0.5 shows at y 50 with height 50.
        return child.getBounds().toFloat().transformedBy (child.getTransform());
    }

    // Declared before the children so that it is destroyed after them: each child can still detach
    // itself from a living parent.
    juce::Component parent;
    std::vector<std::unique_ptr<juce::Component>> children;
};
} // namespace

TEST (RowLayout, childrenFlowLeftToRightAndWrapWhenTheRowIsFull)
{
    // Two children take 80 of the 100 pixels; the third would end at 120 and so starts a new row.
    // The first row is as high as its tallest child, 25.
    Panel panel (100, 200, {{0, 0, 40, 10}, {0, 0, 40, 25}, {0, 0, 40, 15}});
    QLayout layout;

    layoutChildrenInRows (layout, &panel.parent);

    EXPECT_EQ (panel[0].getBounds(), juce::Rectangle<int> (0, 0, 40, 10));
    EXPECT_EQ (panel[1].getBounds(), juce::Rectangle<int> (40, 0, 40, 25));
    EXPECT_EQ (panel[2].getBounds(), juce::Rectangle<int> (0, 25, 40, 15)) << "below the tallest of the row";
    EXPECT_EQ (layout.resultHeight, 25 + 15);
}

TEST (RowLayout, marginsSizesAndIgnoredChildrenComeFromTheChildsProperties)
{
    // One change to a panel of two 40 x 20 children in a 100 x 200 parent, with the bounds and
    // height expected afterwards. prepare runs before the layout.
    struct Case
    {
        const char* what;
        std::function<void (Panel&, QLayout&)> prepare;
        juce::Rectangle<int> first;
        juce::Rectangle<int> second;
        int resultHeight;
    };

    const std::vector<Case> cases{
        {"top margin 5, bottom 5",
         [] (Panel& p, QLayout&) {
             // The border's order is top, left, bottom, right. The row becomes 5 + 20 + 5 = 30
             // high, and the second child moves down to y 5 too although it has no border of its
             // own.
             QLayout::setBorder (p[0], {5, 0, 5, 0});
         },
         {0, 5, 40, 20},
         {40, 5, 40, 20},
         30},
        {"default border for children without their own",
         [] (Panel& p, QLayout& l)
         {
             l.defaultBorder = {1, 2, 3, 4};
             // An explicit empty border beats the default. The first child spans 2 + 40 + 4 = 46,
             // where the second starts without a left margin; the first child's margins make the
             // row 1 + 20 + 3 = 24 high.
             QLayout::setBorder (p[1], {0, 0, 0, 0});
         },
         {2, 1, 40, 20},
         {46, 1, 40, 20},
         24},
        {"size properties win over the defaults",
         [] (Panel& p, QLayout& l)
         {
             l.defaultWidth = 30;
             l.defaultHeight = 12;
             // Only the second child has its own size, so the first takes the default 30 x 12 and
             // sets the row height, 12 against 7.
             p[1].getProperties().set (QLayout::widthKey, 50);
             p[1].getProperties().set (QLayout::heightKey, 7);
         },
         {0, 0, 30, 12},
         {30, 0, 50, 7},
         12},
        {"ignore set to false still ignores",
         [] (Panel& p, QLayout&)
         {
             // The presence of the property counts, not its value. The odd bounds show that the
             // child is not touched, and the second child takes the place at the origin.
             p[0].getProperties().set (QLayout::ignoreKey, false);
             p[0].setBounds (3, 4, 5, 6);
         },
         {3, 4, 5, 6},
         {0, 0, 40, 20},
         20},
        {"invisible children are left alone",
         [] (Panel& p, QLayout&)
         {
             p[0].setVisible (false);
             p[0].setBounds (3, 4, 5, 6);
         },
         {3, 4, 5, 6},
         {0, 0, 40, 20},
         20},
        {"a full row wraps with the next child's top margin",
         [] (Panel& p, QLayout&)
         {
             // 40 + 70 exceeds 100, so this child wraps. Its y is the first row's 20 plus its top
             // margin of 6, and the total is 26 + 20 = 46.
             p[1].setSize (70, 20);
             QLayout::setBorder (p[1], {6, 0, 0, 0});
         },
         {0, 0, 40, 20},
         {0, 26, 70, 20},
         46},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Panel panel (100, 200, {{0, 0, 40, 20}, {0, 0, 40, 20}});
        QLayout layout;
        c.prepare (panel, layout);

        layoutChildrenInRows (layout, &panel.parent);

        EXPECT_EQ (panel[0].getBounds(), c.first);
        EXPECT_EQ (panel[1].getBounds(), c.second);
        EXPECT_EQ (layout.resultHeight, c.resultHeight);
    }
}

TEST (RowLayout, shrinkToFitScalesTheShrinkableRowsAndMovesTheRestUp)
{
    // Rows of 100, 100 and 100 in a parent of 200: the first two shrink to half.
    Panel panel (100, 200, {{0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 100, 100}});
    QLayout layout;
    layout.shrinkToFit = true;
    layout.defaultShrinkable = 1;
    // Unlike the ignore property, this one is read by value: false overrides the default and keeps
    // the third row at full height.
    panel[2].getProperties().set (QLayout::shrinkableKey, false);

    layoutChildrenInRows (layout, &panel.parent);

    // The reported height is the one before shrinking, so a caller can still see that 300 did not
    // fit into 200.
    EXPECT_EQ (layout.resultHeight, 300);
    EXPECT_EQ (panel.shownBounds (0), juce::Rectangle<float> (0, 0, 100, 50));
    EXPECT_EQ (panel.shownBounds (1), juce::Rectangle<float> (0, 50, 100, 50));
    EXPECT_EQ (panel.shownBounds (2), juce::Rectangle<float> (0, 100, 100, 100));
    EXPECT_EQ (panel[1].getBounds(), juce::Rectangle<int> (0, 100, 100, 100))
        << "bounds stay, transforms shrink";
}

TEST (RowLayout, shrinkToFitByBoundsAndOnBothAxes)
{
    struct Case
    {
        const char* what;
        bool useBounds;
        bool bothAxes;
        bool centre;
        juce::Rectangle<float> second;
    };

    // Two rows of 100 in a height of 100 give a scale of 0.5. Centring happens within the child's
    // own 80 pixels, not the parent's width: (80 - 40) / 2 = 20. Bounds and transform must lead to
    // the same shown rectangle.
    const std::vector<Case> cases{
        {"bounds, heights only", true, false, false, {0, 50, 80, 50}},
        {"bounds, both axes", true, true, false, {0, 50, 40, 50}},
        {"bounds, both axes, centred", true, true, true, {20, 50, 40, 50}},
        {"transform, both axes, centred", false, true, true, {20, 50, 40, 50}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Panel panel (100, 100, {{0, 0, 80, 100}, {0, 0, 80, 100}});
        QLayout layout;
        layout.shrinkToFit = true;
        layout.defaultShrinkable = 1;
        layout.useBounds = c.useBounds;
        layout.scaleBothAxes = c.bothAxes;
        layout.centreHorizontally = c.centre;

        layoutChildrenInRows (layout, &panel.parent);

        EXPECT_EQ (panel.shownBounds (1), c.second);
    }
}

TEST (RowLayout, anOverflowBeyondTheShrinkableHeightShrinksToOnePercentNeverToZero)
{
    Panel panel (100, 10, {{0, 0, 100, 100}, {0, 0, 100, 100}});
    QLayout layout;
    layout.shrinkToFit = true;
    // Only the first row may shrink. The plain formula would give (100 - 190) / 100 = -0.9, so the
    // scale stops at 0.01 and the content still overflows.
    panel[0].getProperties().set (QLayout::shrinkableKey, true);

    layoutChildrenInRows (layout, &panel.parent);

    // Overflow 190 against a shrinkable height of 100.
    EXPECT_FLOAT_EQ (panel.shownBounds (0).getHeight(), 1.0f);
    EXPECT_FLOAT_EQ (panel.shownBounds (1).getY(), 100.0f - 99.0f)
        << "the fixed row moves up by what the first lost";
}

TEST (RowLayout, childrenOfOneRowCountOnceAndShrinkTogether)
{
    // The first two children fill the width of 100 exactly and share a row. Counting each child's
    // height would give 300 shrinkable pixels and a scale of 2/3 instead of 0.5.
    Panel panel (100, 100, {{0, 0, 50, 100}, {0, 0, 50, 100}, {0, 0, 100, 100}});
    QLayout layout;
    layout.shrinkToFit = true;
    layout.defaultShrinkable = 1;

    layoutChildrenInRows (layout, &panel.parent);

    // S = 100 + 100 (one per row), overflow 100: s = 0.5.
    EXPECT_EQ (panel.shownBounds (0), juce::Rectangle<float> (0, 0, 50, 50));
    EXPECT_EQ (panel.shownBounds (1), juce::Rectangle<float> (50, 0, 50, 50));
    EXPECT_EQ (panel.shownBounds (2), juce::Rectangle<float> (0, 50, 100, 50));
}

TEST (RowLayout, withoutShrinkToFitEarlierTransformsStay)
{
    Panel panel (100, 100, {{0, 0, 100, 150}});
    QLayout layout;
    layout.shrinkToFit = true;
    layout.defaultShrinkable = 1;
    layoutChildrenInRows (layout, &panel.parent);
    const auto shrunk = panel[0].getTransform();
    // Without a real transform here, the comparison after the next layout would prove nothing.
    ASSERT_FALSE (shrunk.isIdentity());

    layout.shrinkToFit = false;
    layoutChildrenInRows (layout, &panel.parent);
    EXPECT_EQ (panel[0].getTransform(), shrunk);

    layout.shrinkToFit = true;
    // The content of 150 now fits, so this layout has to undo the earlier scale of 2/3.
    panel.parent.setSize (100, 200);
    layoutChildrenInRows (layout, &panel.parent);
    EXPECT_TRUE (panel[0].getTransform().isIdentity()) << "a fitting layout resets them";
}

TEST (RowLayout, justifiedChildrenAreAlignedWithinTheWholeParent)
{
    struct Case
    {
        int flags;
        juce::BorderSize<int> border;
        juce::Point<int> expected;
    };

    // With border {1, 2, 3, 4}, bottomRight gives x = 200 - 4 - 50 = 146 and y = 100 - 3 - 20 =
    // 77. Centred wins over right when both flags are set. In the last case 149 / 2 truncates to
    // 74, and the left margin of 1 makes it 75.
    const std::vector<Case> cases{
        {juce::Justification::centred, {}, {75, 40}},
        {juce::Justification::bottomRight, {}, {150, 80}},
        {juce::Justification::topLeft, {}, {0, 0}},
        {juce::Justification::bottomRight, {1, 2, 3, 4}, {146, 77}},
        {juce::Justification::centred | juce::Justification::right, {}, {75, 40}},
        {juce::Justification::centred, {0, 1, 0, 0}, {75, 40}}, // (200 - 51) / 2 truncates
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.flags);
        // The first child flows normally at the origin. The justified one neither starts after it
        // nor avoids it, as the topLeft case at (0, 0) shows.
        Panel panel (200, 100, {{0, 0, 10, 10}, {0, 0, 50, 20}});
        QLayout layout;
        panel[1].getProperties().set (QLayout::justificationKey, c.flags);
        QLayout::setBorder (panel[1], c.border);

        layoutChildrenInRows (layout, &panel.parent);

        EXPECT_EQ (panel[1].getPosition(), c.expected);
        EXPECT_EQ (panel[1].getBounds().getWidth(), 50);
    }
}

TEST (RowLayout, aNullParentDoesNothing)
{
    QLayout layout;
    // A value the layout would overwrite if it reset its result before checking the parent.
    layout.resultHeight = 7;
    layoutChildrenInRows (layout, nullptr);
    EXPECT_EQ (layout.resultHeight, 7);
}
