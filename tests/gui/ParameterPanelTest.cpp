/*
 * Checks a panel that turns parameters into rows with a fitting control and lays those rows out in
 * a grid. Adding a parameter creates a row at once, while its position comes from a layout that
 * depends on the number of lines, the border, the weights and which rows are visible. Setting the
 * panel's size lays it out directly; after hiding a row the tests request an update and drain the
 * messages before reading bounds. Expected positions are worked out from the panel's size and a
 * gap of 5 pixels, with a tolerance of one pixel for rounding.
 */
#include "gui/widgets/ParameterPanel.h"
#include "gui/widgets/ParameterChoiceButton.h"
#include "gui/widgets/ParameterSlider.h"
#include "gui/widgets/ParameterToggle.h"

#include "WidgetTestSupport.h"

#include "parameters/AudioProcessorParameterDB.h"
#include "support/CheckedAccess.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace tovi::test;
using namespace tovi::test::widgets;
using namespace VantLib;

namespace
{
// The texts count from 1, so three items are "Item 1" to "Item 3". The tests here care about the
// number of items, not their names.
juce::StringArray itemsNamed (int count)
{
    juce::StringArray items;

    for (int i = 0; i < count; ++i)
        items.add ("Item " + juce::String (i + 1));

    return items;
}

/** Six float parameters, shown by six rows of one panel. */
struct SixRows
{
    SixRows()
    {
        for (int i = 0; i < 6; ++i)
        {
            // Each parameter is allocated on its own, so the pointer handed to the panel stays
            // valid when the vector grows and moves its elements.
            parameters.push_back (std::make_unique<AudioParameterFloatWithChangeBroadcoaster> (
                juce::ParameterID ("P" + juce::String (i), 1), "Parameter " + juce::String (i),
                juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
            panel.addParameter (parameters.back().get());
        }
    }

    juce::Rectangle<int> rowBounds (int row) const
    {
        // The row number counts hidden rows too, so it keeps meaning the same parameter when
        // another row is hidden.
        return tovi::test::objectAt (panel.getRows(), row).getBounds();
    }

    // Members are destroyed in reverse order: the panel with its rows goes first, then the
    // parameters they point to, and the store last.
    SkinStore store;
    std::vector<std::unique_ptr<AudioParameterFloatWithChangeBroadcoaster>> parameters;
    ParameterPanel panel;
};

/** Where a flex layout of one line puts items that all have a width of 1 and grow by their
    weights: the free room is shared in proportion to the weights. */
std::vector<float> widthsOfWeightedLine (const std::vector<float>& weights, float lineWidth, float spacing)
{
    float totalWeight = 0.0f;

    for (auto w : weights)
        totalWeight += w;

    // Each item takes its starting width of 1 and one gap out of the line before the rest is
    // shared. With weights 1, 1, 3, 1, 1 on 325 pixels and a gap of 5, 325 - 5 * 6 = 295 remain: a
    // weight of 1 gives 1 + 295 / 7 = 43.1 and the weight of 3 gives 1 + 885 / 7 = 127.4.
    const auto freeRoom = lineWidth - (float) weights.size() * (1.0f + spacing);
    std::vector<float> widths;

    for (auto w : weights)
        widths.push_back (1.0f + freeRoom * w / totalWeight);

    return widths;
}
} // namespace

TEST (ParameterPanel, choosesTheControlByTheParametersType)
{
    SkinStore store;
    AudioParameterBoolWithChangeBroadcoaster toggle (juce::ParameterID ("B", 1), "Switch", false);
    AudioParameterChoiceWithChangeBroadcoaster five (juce::ParameterID ("C5", 1), "Five", itemsNamed (5), 0);
    AudioParameterChoiceWithChangeBroadcoaster six (juce::ParameterID ("C6", 1), "Six", itemsNamed (6), 0);
    AudioParameterIntWithChangeBroadcoaster whole (juce::ParameterID ("I", 1), "Whole", 1, 8, 1);
    AudioParameterFloatWithChangeBroadcoaster real (juce::ParameterID ("F", 1), "Real", {0.0f, 1.0f}, 0.5f);
    AudioProcessorParameterDB level ("Level", -48.0, 12.0, 0.0);

    ParameterPanel panel;

    // The lambda also adds the row, so the order of the calls below decides the row numbers that
    // are used at the end of the test.
    const auto controlOf = [&] (juce::AudioProcessorParameter* parameter)
    { return panel.addParameter (parameter)->getControl(); };

    EXPECT_NE (dynamic_cast<ParameterToggle*> (controlOf (&toggle)), nullptr);
    // Five items are the largest list tested that still gets a button; with six the control
    // becomes a slider.
    EXPECT_NE (dynamic_cast<ParameterChoiceButton*> (controlOf (&five)), nullptr);
    EXPECT_NE (dynamic_cast<ParameterSlider*> (controlOf (&six)), nullptr);
    EXPECT_NE (dynamic_cast<ParameterSlider*> (controlOf (&whole)), nullptr);
    EXPECT_NE (dynamic_cast<ParameterSlider*> (controlOf (&real)), nullptr);
    EXPECT_NE (dynamic_cast<ParameterSlider*> (controlOf (&level)), nullptr);

    // The rows stand in the order of the calls: the five-item choice was added second and the
    // level last.
    EXPECT_EQ (tovi::test::objectAt (panel.getRows(), 1).getControl()->getControlName(), "Five");
    EXPECT_EQ (tovi::test::objectAt (panel.getRows(), 5).getControl()->getControlName(), "Level");
}

TEST (ParameterPanel, sixRowsOnTwoLinesFillTheGridInThreeColumns)
{
    SixRows six;
    six.panel.setLines (2);
    six.panel.setSize (320, 200);
    takeSnapshot (six.panel, "six rows");

    // Inner width 330: three columns of floor((330 - 5 - 15) / 3) = 103, growing by a third of
    // the pixel left over; the two lines share the height.
    for (int row = 0; row < 6; ++row)
    {
        SCOPED_TRACE (row);
        const auto bounds = six.rowBounds (row);
        const auto column = row % 3, line = row / 3;

        EXPECT_NEAR (bounds.getX(), column * (103.33 + 5.0), 1.0);
        EXPECT_NEAR (bounds.getWidth(), 103.33, 1.0);
        EXPECT_NEAR (bounds.getY(), line * 102.5, 1.0);
        EXPECT_NEAR (bounds.getHeight(), 97.5, 1.0);
    }

    EXPECT_EQ (six.rowBounds (0).getX(), 0);
    EXPECT_EQ (six.rowBounds (0).getY(), 0);
    EXPECT_NEAR (six.rowBounds (2).getRight(), 320, 1);
    EXPECT_NEAR (six.rowBounds (5).getBottom(), 200, 1);
}

TEST (ParameterPanel, theBorderIsKeptFreeAroundTheGrid)
{
    SixRows six;
    six.panel.setBorder (10);
    six.panel.setLines (2);
    six.panel.setSize (320, 200);

    // The border shifts the first row by 10 in both directions and takes the same amount from the
    // far edges, which leaves 310 and 190.
    EXPECT_EQ (six.rowBounds (0).getPosition(), juce::Point<int> (10, 10));
    EXPECT_NEAR (six.rowBounds (5).getRight(), 310, 1);
    EXPECT_NEAR (six.rowBounds (5).getBottom(), 190, 1);
}

TEST (ParameterPanel, hiddenRowsTakeNoRoomAndTheColumnsCountTheVisibleOnes)
{
    SixRows six;
    six.panel.setLines (2);
    six.panel.setSize (320, 200);

    tovi::test::objectAt (six.panel.getRows(), 2).setVisible (false);
    // The test asks for a new layout itself after hiding the row. It runs asynchronously, so the
    // bounds are old until the messages have been drained.
    six.panel.triggerAsyncUpdate();
    ASSERT_TRUE (drainPendingMessages());

    // Five visible rows still make ceil(5 / 2) = 3 columns: three on the first line, two that
    // grow into the second.
    const int firstLine[] = {0, 1, 3};

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR (six.rowBounds (firstLine[i]).getX(), i * 108.33, 1.0);
        EXPECT_EQ (six.rowBounds (firstLine[i]).getY(), 0);
    }

    // The second line has two rows for the full width: (320 - 5) / 2 = 157.5 for each, and the
    // second starts one gap further at 162.5.
    EXPECT_NEAR (six.rowBounds (4).getX(), 0, 1.0);
    EXPECT_NEAR (six.rowBounds (4).getWidth(), 157.5, 1.0);
    EXPECT_NEAR (six.rowBounds (5).getX(), 162.5, 1.0);
    EXPECT_NEAR (six.rowBounds (4).getY(), 102.5, 1.0);
}

TEST (ParameterPanel, weightsStayWithTheirRowsWhenARowIsHidden)
{
    SixRows six;
    // The weight of 3 belongs to row 3. If weights were handed out by position among the visible
    // rows, hiding row 2 would pass it on to row 4.
    six.panel.setWeights ({1.0f, 1.0f, 1.0f, 3.0f, 1.0f, 1.0f});
    six.panel.setLines (2);
    six.panel.setSize (320, 200);

    tovi::test::objectAt (six.panel.getRows(), 2).setVisible (false);
    six.panel.triggerAsyncUpdate();
    ASSERT_TRUE (drainPendingMessages());

    // Weighted rows start 1 pixel wide, so the five fit on one line of 325 pixels and share its
    // room by weight: row 3 keeps its weight of 3.
    const auto expected = widthsOfWeightedLine ({1.0f, 1.0f, 3.0f, 1.0f, 1.0f}, 325.0f, 5.0f);
    const int visible[] = {0, 1, 3, 4, 5};

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (visible[i]);
        EXPECT_NEAR (six.rowBounds (visible[i]).getWidth(), expected[(size_t) i], 1.0);
    }
}

TEST (ParameterPanel, theSameParameterTwiceGivesTwoRowsAndTheMapKeepsTheFirst)
{
    SkinStore store;
    AudioParameterFloatWithChangeBroadcoaster real (juce::ParameterID ("F", 1), "Real", {0.0f, 1.0f}, 0.5f);
    ParameterPanel panel;

    auto* first = panel.addParameter (&real);
    // Position 0 puts the second row in front of the first.
    auto* second = panel.addParameter (&real, 0);

    ASSERT_EQ (panel.getRows().size(), 2);
    EXPECT_EQ (panel.getRows()[0], second) << "inserted in front";
    EXPECT_EQ (panel.getRows()[1], first);
    // The lookup goes by which row was added first, not by which comes first in the list: the row
    // it finds is now at index 1.
    EXPECT_EQ (panel.getRowFor (&real), first);
}

TEST (ParameterPanel, insertPositionsOutsideTheRowsAppend)
{
    AudioParameterFloatWithChangeBroadcoaster extra (juce::ParameterID ("X", 1), "Extra", {0.0f, 1.0f}, 0.5f);
    SixRows six;

    // One position is below the first row and one far beyond the last; both mean the end of the
    // list.
    for (const auto position : {-5, 100})
    {
        auto* row = six.panel.addParameter (&extra, position);
        EXPECT_EQ (six.panel.getRows().getLast(), row) << position;
    }
}

TEST (ParameterPanel, aPanelWithoutRoomOrVisibleRowsLeavesItsRowsWhereTheyWere)
{
    struct Case
    {
        const char* what;
        int width, height, lines;
        bool hideAll;
    };

    const Case cases[] = {
        {"width 0", 0, 200, 2, false},
        {"no visible row", 320, 200, 2, true},
        {"lines 0 count as 1", 320, 200, 0, false},
        {"height 0", 320, 0, 2, false},
        {"a tiny panel", 3, 3, 2, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SixRows six;

        for (auto* row : six.panel.getRows())
        {
            // The odd bounds serve as a marker: if a row still has them afterwards, the layout did
            // not touch it. Visibility is set before the lines and the size, so that the layouts
            // those cause already see it.
            row->setBounds (7, 7, 7, 7);
            row->setVisible (! c.hideAll);
        }

        six.panel.setLines (c.lines);
        six.panel.setSize (c.width, c.height);

        // Without width or without a visible row there is nothing to divide the space by, and the
        // marker must survive. For height 0 and the tiny panel it is enough that the layout runs
        // to its end.
        if (c.width == 0 || c.hideAll)
        {
            for (auto* row : six.panel.getRows())
                EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (7, 7, 7, 7));
        }

        if (c.lines == 0)
        {
            // Six columns with five gaps between them share 320 pixels: (320 - 25) / 6 = 49.17, so
            // the last row starts near 270.8.
            EXPECT_NEAR (six.rowBounds (5).getX(), 5 * (49.17 + 5.0), 1.0) << "one line of six columns";
        }
    }
}

TEST (ParameterPanel, aRowShowsItsCaptionOverTheBottomOfTheControl)
{
    SkinStore store;
    AudioParameterFloatWithChangeBroadcoaster real (juce::ParameterID ("F", 1), "Real", {0.0f, 1.0f}, 0.5f);
    ParameterPanel panel;
    auto* row = panel.addParameter (&real);
    // The border is given as top, left, bottom, right. On a row of 100 x 80 that leaves the
    // control 100 - 3 - 5 = 92 by 80 - 2 - 4 = 74, starting at (3, 2).
    row->setBorder ({2, 3, 4, 5});
    row->setSize (100, 80);

    auto& caption = row->getCaptionLabel();
    EXPECT_FALSE (caption.isVisible());
    EXPECT_EQ (row->getControl()->getBounds(), juce::Rectangle<int> (3, 2, 92, 74));

    row->setCaption ("Sidechain");
    EXPECT_TRUE (caption.isVisible());
    // The caption covers the lowest 20 pixels of the control, from 2 + 74 - 20 = 56, and does not
    // make the control any smaller.
    EXPECT_EQ (caption.getBounds(), juce::Rectangle<int> (3, 56, 92, 20));

    const auto picture = takeSnapshot (*row, "caption");
    // More than half of the caption's area has to be red, which leaves room for the pixels that
    // the text covers.
    EXPECT_GT (pixelsOf (picture, juce::Colours::red, caption.getBounds()), 92 * 20 / 2);

    // The caption lets clicks through to the control.
    auto* underCaption = row->getComponentAt (caption.getBounds().getCentre());
    EXPECT_NE (underCaption, &caption);
    // The component found is one inside the control, such as its slider, so the test asks for an
    // ancestor instead of the control itself.
    EXPECT_TRUE (row->getControl()->isParentOf (underCaption));
}

TEST (ParameterPanel, aMissingParameterGivesAnEmptyRow)
{
    SkinStore store;
    ParameterPanel panel;
    auto* row = panel.addParameter (nullptr);

    EXPECT_EQ (row->getParameterIndex(), -1);
    // A row without a parameter exists, yet looking up a null parameter does not find it.
    EXPECT_EQ (panel.getRowFor (nullptr), nullptr);

    panel.setSize (100, 100);
    EXPECT_TRUE (isTransparent (takeSnapshot (panel, "missing parameter")));
}
