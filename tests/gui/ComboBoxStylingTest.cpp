/*
 * Checks that styleComboBoxesFromSkin copies skin colours onto the combo boxes and arrow buttons
 * directly inside a parent, and that the arrow button paints itself with those colours. The
 * styling tests build a panel of mixed children, style it from a skin store and compare the
 * colours set on each child with what the store holds. The last test sets the colours by hand and
 * looks for them in a snapshot.
 */
#include "gui/looks/ColourHelpers.h"
#include "gui/looks/FlatLookAndFeel.h"
#include "gui/widgets/TextButtonWithComboBoxArrow.h"

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace tovi::test;
namespace Ids = VantLib::SkinColourIds;

namespace
{
// The order matters: the expected arrays in the tests below are matched to these ids by index,
// with the text colour standing at both the arrow and the text position.
const int comboColourIds[] = {juce::ComboBox::backgroundColourId, juce::ComboBox::buttonColourId,
                              juce::ComboBox::arrowColourId, juce::ComboBox::textColourId,
                              juce::ComboBox::outlineColourId};

/** A panel with combo boxes among other children, one nested a level deeper. */
struct StylingPanel
{
    StylingPanel()
    {
        // addChildComponent does not make a child visible, so the styling has to reach hidden
        // components too.
        for (auto* child :
             std::initializer_list<juce::Component*>{&first, &label, &button, &menuButton, &inner, &second})
            parent.addChildComponent (child);

        // A combo box one level down, which shows whether the styling descends into children of
        // children. It must not.
        inner.addChildComponent (nested);
    }

    void style (VantLib::SkinDb::SkinStoreInternal& store, const juce::Identifier& background,
                const juce::Identifier& buttonColour, const juce::Identifier& text,
                const juce::Identifier& outline)
    {
        VantLib::styleComboBoxesFromSkin (store, parent, background, buttonColour, text, outline);
    }

    // The parents are declared first and therefore destroyed last, so each child can still detach
    // itself from a live parent.
    juce::Component parent, inner;
    juce::ComboBox first, second, nested;
    juce::Label label;
    juce::TextButton button;
    VantLib::TextButtonWithComboBoxArrow menuButton;
};

bool hasNoComboColours (const juce::Component& component)
{
    // isColourSpecified sees only colours set on the component itself. findColour would fall back
    // to the look and feel and return a colour even for an untouched component.
    for (const auto id : comboColourIds)
        if (component.isColourSpecified (id))
            return false;

    return true;
}
} // namespace

TEST (ComboBoxStyling, directComboBoxesAndMenuButtonsTakeTheSkinColoursOthersAreLeftAlone)
{
    SkinnedStore store;

    for (const auto* skin : {"Standard", "Earth Yellow"})
    {
        // The first round runs on the skin a new store starts with, and only the second selects
        // one. The panel is built anew each round, so no colour from the round before can hide a
        // missed update.
        if (juce::String (skin) != "Standard")
            store.select (skin);

        StylingPanel panel;
        panel.style (*store, Ids::FlatDesign_Combo_Box_Background, Ids::FlatDesign_Combo_Box_Button,
                     Ids::FlatDesign_Combo_Box_Text, Ids::FlatDesign_Combo_Box_Outline);

        const juce::Colour expected[] = {store.colourOf (Ids::FlatDesign_Combo_Box_Background),
                                         store.colourOf (Ids::FlatDesign_Combo_Box_Button),
                                         store.colourOf (Ids::FlatDesign_Combo_Box_Text),
                                         store.colourOf (Ids::FlatDesign_Combo_Box_Text),
                                         store.colourOf (Ids::FlatDesign_Combo_Box_Outline)};
        SCOPED_TRACE (skin);

        for (const auto* styled :
             std::initializer_list<juce::Component*>{&panel.first, &panel.second, &panel.menuButton})
            for (size_t i = 0; i < std::size (comboColourIds); ++i)
                EXPECT_EQ (styled->findColour (comboColourIds[i]), expected[i]) << i;

        // The plain TextButton is left out although the arrow button beside it is styled, and so
        // is the combo box inside inner.
        for (const auto* untouched : std::initializer_list<juce::Component*>{&panel.label, &panel.button,
                                                                             &panel.inner, &panel.nested})
            EXPECT_TRUE (hasNoComboColours (*untouched));
    }
}

TEST (ComboBoxStyling, idsTheStoreDoesNotHoldGiveWhiteBackgroundsAndBlackTextAndOutlines)
{
    SkinnedStore store;
    StylingPanel panel;
    // None of these names is a skin colour id, so the look-ups fail and the defaults show: white
    // for background and button, black for the rest.
    panel.style (*store, "NoBackground", "NoButton", "NoText", "NoOutline");

    const juce::uint32 expected[] = {0xffffffff, 0xffffffff, 0xff000000, 0xff000000, 0xff000000};

    for (const auto* styled : std::initializer_list<juce::Component*>{&panel.first, &panel.menuButton})
        for (size_t i = 0; i < std::size (comboColourIds); ++i)
            EXPECT_EQ (styled->findColour (comboColourIds[i]), juce::Colour (expected[i])) << i;
}

TEST (ComboBoxStyling, eachStyledComponentCountsOneUseOfEachLookUp)
{
    SkinnedStore store;
    const auto usesOf = [&] (const juce::Identifier& id) { return entryOf (*store, id).useCount; };
    // Counts are compared as differences, so uses made before the styling do not matter. Looking a
    // colour up once and sharing it among the components would lower the background count from 3
    // to 1 and fail the test.
    const auto backgroundBefore = usesOf (Ids::FlatDesign_Combo_Box_Background);
    const auto textBefore = usesOf (Ids::FlatDesign_Combo_Box_Text);

    StylingPanel panel;
    panel.style (*store, Ids::FlatDesign_Combo_Box_Background, Ids::FlatDesign_Combo_Box_Button,
                 Ids::FlatDesign_Combo_Box_Text, Ids::FlatDesign_Combo_Box_Outline);

    // Three styled components; the text colour is read for the text and for the arrow.
    EXPECT_EQ (usesOf (Ids::FlatDesign_Combo_Box_Background) - backgroundBefore, 3);
    EXPECT_EQ (usesOf (Ids::FlatDesign_Combo_Box_Text) - textBefore, 6);
}

TEST (ComboBoxStyling, aParentWithoutComboBoxesIsLeftUnchanged)
{
    SkinnedStore store;
    juce::Component parent;
    juce::Label label;
    juce::ToggleButton toggle;
    parent.addChildComponent (label);
    parent.addChildComponent (toggle);

    VantLib::styleComboBoxesFromSkin (*store, parent, Ids::FlatDesign_Combo_Box_Background,
                                      Ids::FlatDesign_Combo_Box_Button, Ids::FlatDesign_Combo_Box_Text,
                                      Ids::FlatDesign_Combo_Box_Outline);

    for (const auto* child : std::initializer_list<const juce::Component*>{&parent, &label, &toggle})
        EXPECT_TRUE (hasNoComboColours (*child));
}

TEST (TextButtonWithComboBoxArrow, isDrawnInTheComboBoxColoursWithTheArrowOnTheRight)
{
    SkinStore store;
    VantLib::FlatLookAndFeel look;
    VantLib::TextButtonWithComboBoxArrow button ("Preset");
    button.setLookAndFeel (&look);
    button.setSize (120, 24);
    // Blue, red and yellow are far enough apart for the pixel filters below to tell background,
    // arrow and text from one another. Yellow has as much red as the arrow, so the arrow filter
    // also demands little green.
    button.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff2560a3));
    button.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffff0000));
    button.setColour (juce::ComboBox::textColourId, juce::Colour (0xffffff00));

    const auto picture = takeSnapshot (button, "menu button");
    const auto arrow = findPixels (picture, picture.getBounds(),
                                   [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60; });
    const auto text = findPixels (picture, picture.getBounds(),
                                  [] (juce::Colour c)
                                  { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 80; });

    // The arrow in the square at the right end (96 to 120); the text left of it.
    ASSERT_FALSE (arrow.isEmpty());
    // The square is as wide as the button is high, so it starts at 120 - 24 = 96. The arrow has to
    // lie between 103 and 114.
    EXPECT_GE (arrow.getX(), 96 + 7);
    EXPECT_LE (arrow.getRight(), 96 + 17 + 1);
    // Checked first, because an empty area could meet the limit on its right edge without any text
    // having been drawn.
    ASSERT_FALSE (text.isEmpty());
    EXPECT_LT (text.getRight(), 96);
    EXPECT_TRUE (coloursNear (picture.getPixelAt (60, 12),
                              juce::Colour (0xff2560a3).withMultipliedSaturation (0.9f), 8));

    button.setEnabled (false);
    const auto disabled = takeSnapshot (button, "menu button disabled");
    EXPECT_EQ (countPixels (disabled, disabled.getBounds(),
                            [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60; }),
               0);
    // The button does not own the look, so it lets go of it before either is destroyed. Declaring
    // the look first also makes it outlive the button.
    button.setLookAndFeel (nullptr);
}
