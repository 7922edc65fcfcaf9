// The filter-kind menu and the type list: which kinds each band is offered where, the type an
// item carries, what a choice writes, the menu items' and the kind button's drawing, and the icons.

#include "gui/equalizer/BandPanelTestSupport.h"

#include "gui/equalizer/BasicFilterPopUpCustomComponent.h"
#include "gui/equalizer/FilterKindIcons.h"

#include "support/ComponentSnapshot.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using namespace tovi::test::equalizer_editor;
using tovi::test::widgets::pixelsOf;
using VantLib::Equalizer::filterTypeField;
using VantLib::Equalizer::GUI::BasicFilterPopUpCustomComponent;
using VantLib::Equalizer::GUI::createFilterKindIcon;
using widgets::ProcessorEvents;

namespace
{
/** One item as read from a built menu: "<title>=<id>", "*" when selected. */
juce::String describeTypeMenuItem (const juce::PopupMenu::Item& item)
{
    // Kind items carry a custom component and take their title from its kind; type list items are
    // plain and use their own text. Only a custom item can show "*", so a type list never marks
    // the band's current type.
    auto* custom = dynamic_cast<BasicFilterPopUpCustomComponent*> (item.customComponent.get());
    const auto title =
        custom != nullptr ? BasicFilterPopUpCustomComponent::getKindText (custom->getKind()) : item.text;
    return title + "=" + juce::String (item.itemID) + (custom != nullptr && custom->isSelected() ? "*" : "");
}

// Titles of the top level and of the "other" submenu, kept apart because the tests check which
// level a kind is placed on as well as its order.
struct TypeMenuContents
{
    juce::StringArray main, other;
};

TypeMenuContents readTypeMenu (const juce::PopupMenu& menu)
{
    TypeMenuContents contents;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // A submenu is recognised by its pointer and read one level deep. Its own entry is checked
        // here instead of being added to the main list, and separators are left out.
        if (item.subMenu != nullptr)
        {
            EXPECT_EQ (item.text, "other");
            EXPECT_TRUE (item.isEnabled);

            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                contents.other.add (describeTypeMenuItem (sub.getItem()));
        }
        else if (! item.isSeparator)
        {
            contents.main.add (describeTypeMenuItem (item));
        }
    }

    return contents;
}

// The flag picks the menu: true builds the kinds, as here, and false the single types of the
// band's present kind, as in the next helper, which has no use for a submenu and returns the top
// level alone.
TypeMenuContents kindMenuOf (EqualizerEditor& editor, int band)
{
    return readTypeMenu (FilterBandParameterPanel::createFilterTypeMenu (true, editor.processor.core, band));
}

juce::StringArray typeListOf (EqualizerEditor& editor, int band)
{
    return readTypeMenu (FilterBandParameterPanel::createFilterTypeMenu (false, editor.processor.core, band))
        .main;
}
} // namespace

// The kinds at the top level depend on where the band lies among the active ones. In each row the
// two lists together hold the same nine entries, "none" and the eight kinds, so a kind missing
// from the first has to turn up under "other".
TEST (EqualizerFilterTypeMenu, theLowestMiddleAndHighestBandsAreOfferedTheirKindsAndTheRestIsOther)
{
    struct Case
    {
        int band;
        const char* main;
        const char* other;
    };

    const Case cases[] = {
        {0, "Low Cut (High Pass)=2|Low Shelf=6|Bell/Band Shelf=10*",
         "none=-1|High Shelf=7|High Cut (Low Pass)=1|Band Pass=3|Band Stop=5|All Pass=9"},
        {1, "Low Shelf=6|Bell/Band Shelf=10*|High Shelf=7|Band Stop=5",
         "none=-1|Low Cut (High Pass)=2|High Cut (Low Pass)=1|Band Pass=3|All Pass=9"},
        {2, "Bell/Band Shelf=10*|High Shelf=7|High Cut (Low Pass)=1",
         "none=-1|Low Cut (High Pass)=2|Low Shelf=6|Band Pass=3|Band Stop=5|All Pass=9"},
        {3, "Low Shelf=6|Bell/Band Shelf=10|High Shelf=7|Band Stop=5",
         "none=-1|Low Cut (High Pass)=2|High Cut (Low Pass)=1|Band Pass=3|All Pass=9"},
    };

    // The three bells make band 0 the lowest, band 1 the middle and band 2 the highest. Band 3 is
    // left unset: it is offered the middle set, with no item marked.
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 100.0);
    editor.processor.setBand (1, standardBell, 1000.0);
    editor.processor.setBand (2, standardBell, 10000.0);

    for (const auto& c : cases)
    {
        const auto menu = kindMenuOf (editor, c.band);
        EXPECT_EQ (menu.main.joinIntoString ("|"), c.main) << "band " << c.band;
        EXPECT_EQ (menu.other.joinIntoString ("|"), c.other) << "band " << c.band;
    }
}

// Checks which concrete type stands behind a kind item. With a Bessel band, Low Cut carries 60 and
// Band Pass 57, but the shelves fall back to the standard 6 and 7. The separate type list then
// shows each offered type of the band's own kind.
TEST (EqualizerFilterTypeMenu, itemsCarryTheFirstOfferedTypeOfTheBandsFamilyElseOfAnyFamily)
{
    struct Case
    {
        int type;
        const char* kinds;
        const char* list;
    };

    const Case cases[] = {
        // Bessel: low cut 60, no Bessel shelf or all pass, so the standard ones.
        {besselLowCut,
         "Low Cut (High Pass)=60*|Low Shelf=6|Bell/Band Shelf=10|High Shelf=7|High Cut (Low Pass)=55|Band "
         "Pass=57|"
         "Band Stop=58|All Pass=9",
         "Standard Low Cut=2|Butterworth Low Cut=21|Bessel Low Cut=60|Legendre Low Cut=68"},
        // A kept type lists its kind's offered types and marks its kind.
        {butterworthLowCutKept,
         "Low Cut (High Pass)=21*|Low Shelf=22|Bell/Band Shelf=20|High Shelf=23|High Cut (Low Pass)=14|"
         "Band Pass=16|Band Stop=17|All Pass=9",
         "Standard Low Cut=2|Butterworth Low Cut=21|Bessel Low Cut=60|Legendre Low Cut=68"},
        {butterworthBandPass, nullptr,
         "Standard Band Pass1=3|Standard Band Pass2=4|Butterworth Band Pass=16|Bessel Band Pass=57|"
         "Legendre Band Pass=66"},
        {0, nullptr, ""},
    };

    for (const auto& c : cases)
    {
        EqualizerEditor editor;
        editor.processor.setBand (0, c.type, 1000.0);
        editor.processor.band (0).setBypass (true); // neither lowest nor highest: the middle set

        // A null entry skips the kind menu, so those rows check just the type list. Type 0 has no
        // kind, and its list is empty.
        if (c.kinds != nullptr)
        {
            const auto menu = kindMenuOf (editor, 0);
            // The split between the levels does not matter here, so both are joined and "none" is
            // dropped before sorting.
            juce::StringArray all (menu.main);
            all.addArray (menu.other);
            all.removeString ("none=-1");

            // Sorted by kind as the table lists them.
            juce::StringArray byKind;

            // The "=" in the prefix makes the whole title match, so no kind can pick up an item
            // whose title merely begins with its name. Kinds 1 to 8 run from Low Cut to All Pass
            // in the order of the expected strings.
            for (int kind = 1; kind <= 8; ++kind)
                for (const auto& item : all)
                    if (item.startsWith (VantLib::Equalizer::getKindGroupName (kind) + "="))
                        byKind.add (item);

            EXPECT_EQ (byKind.joinIntoString ("|"), c.kinds) << "type " << c.type;
        }

        EXPECT_EQ (typeListOf (editor, 0).joinIntoString ("|"), c.list) << "type " << c.type;
    }
}

// Covers the whole path of a choice: opening the menu starts the panel's hold timer, and any
// result, accepted or not, has to stop it. Only a type that is on offer, or "none", writes a
// value.
TEST (EqualizerFilterTypeMenu, aChoiceWritesTypeOver200WithoutAGestureAndStopsTheHoldTimer)
{
    struct Case
    {
        int result;
        const char* written;
    };

    // The written value is the type over 200, so 16 gives 0.08; -1 stands for "none" and is
    // written as type 0. An empty string means that no event at all is recorded.
    const Case cases[] = {
        {-1, "0.0000"}, // "none"
        {16, "0.0800"}, // "Butterworth Band Pass"
        {0, ""},        // dismissed
        {8, ""},        // kept for stored bands only: never offered
        {74, ""},       // no such type
        {1000, ""},     // no such item
        {-2, ""},
    };

    for (const auto& c : cases)
    {
        EqualizerEditor editor;
        editor.processor.setBand (0, standardBell, 1000.0);
        auto* panel = openPanel (editor, 0);
        ASSERT_NE (panel, nullptr);
        ProcessorEvents type (editor.processor, editor.processor.parameterIndex (0, filterTypeField));

        FilterBandParameterPanel::showFilterTypeMenu (false, editor.base, &panel->getFilterKindButton(),
                                                      *panel);
        EXPECT_TRUE (editor.base.panelHoldTimer.isTimerRunning()) << c.result;
        // Dismissing does not call back at once. The result comes through the message queue, so
        // the messages have to be delivered before the timer is checked.
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_FALSE (editor.base.panelHoldTimer.isTimerRunning()) << "dismissing delivers result 0";

        // The dismissal has just stopped the timer, so it is started again; otherwise the next
        // check would pass without the callback doing anything.
        editor.base.panelHoldTimer.startTimer (FilterBandParameterPanel::menuHoldMs);
        FilterBandParameterPanel::filterTypeChosen (c.result, &editor.base, {0});
        EXPECT_FALSE (editor.base.panelHoldTimer.isTimerRunning()) << c.result;
        // The recorder has been running since before the menu opened, so this also shows that the
        // dismissal wrote nothing. A gesture would appear as "begin" or "end" beside the value.
        EXPECT_EQ (type.events.joinIntoString (" "), c.written) << c.result;
    }
}

TEST (EqualizerFilterTypeMenu, aResultAfterTheBaseIsGoneOrForABandOutsideTheCoreDoesNothing)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0);
    ProcessorEvents type (editor.processor, editor.processor.parameterIndex (0, filterTypeField));

    FilterBandParameterPanel::filterTypeChosen (16, nullptr, {0});
    // Valid bands run from 0 to numEditorBands - 1, so this index is the first one past the end
    // and the next call tries the one before the start. Type 16 is a valid choice, which leaves
    // the band as the sole reason for doing nothing.
    FilterBandParameterPanel::filterTypeChosen (16, &editor.base, {numEditorBands});
    FilterBandParameterPanel::filterTypeChosen (16, &editor.base, {-1});
    EXPECT_EQ (type.events.size(), 0);

    // A menu whose base went while it was open.
    auto* panel = openPanel (editor, 0);
    ASSERT_NE (panel, nullptr);
    // An empty SafePointer returns null, just as one does after its component has been deleted, so
    // it stands in for a base that went away.
    juce::Component::SafePointer<Base> gone;
    FilterBandParameterPanel::filterTypeChosen (16, gone.getComponent(), {0});
    EXPECT_EQ (type.events.size(), 0);
}

// Draws the items off screen on light and dark backgrounds and checks them by counting pixels of
// known colours: the icon's ink, the red text and the selection outline.
TEST (EqualizerFilterTypeMenu, aKindItemIs250By40WithItsIconFittedLeftAndItsOutlineWhenSelected)
{
    struct Case
    {
        int kind;
        bool selected;
        juce::Colour background;
    };

    for (const auto& c : {Case{3, true, juce::Colours::white}, Case{5, false, juce::Colours::black},
                          Case{-1, false, juce::Colours::white}})
    {
        BasicFilterPopUpCustomComponent item (c.kind, c.selected);
        int w = 0, h = 0;
        item.getIdealSize (w, h);
        EXPECT_EQ (w, 250);
        EXPECT_EQ (h, 40);
        item.setSize (w, h);
        item.setColour (juce::PopupMenu::backgroundColourId, c.background);
        item.setColour (juce::PopupMenu::textColourId, juce::Colours::red);

        const auto picture = takeSnapshot (item, "kind item " + juce::String (c.kind));
        // The icon has to contrast with the menu's background, so black is looked for on white and
        // white on black.
        const auto ink = c.background == juce::Colours::white ? juce::Colours::black : juce::Colours::white;

        // 285 x 105 fitted into 100 x 30: 81 x 30, centred in (5, 5, 100, 30).
        const juce::Rectangle<int> iconArea (5, 5, 100, 30);
        // The scale is the smaller of 100 / 285 and 30 / 105, which is 0.286 and gives a width of
        // 81.4. Centring leaves 9.3 on each side, so the icon spans about 14.3 to 95.7; the
        // rectangle takes the whole pixels inside that, 15 to 94.
        const juce::Rectangle<int> fitted (15, 5, 80, 30);
        const int inIcon = pixelsOf (picture, ink, iconArea, 60);
        // Equal counts for the whole icon area and for the fitted part mean that no ink lies in
        // the margins beside it.
        EXPECT_EQ (pixelsOf (picture, ink, fitted, 60), inIcon)
            << "kind " << c.kind << ": nothing outside the fit";
        // Real kinds must show a fair amount of ink, while "none" must stay at or below the
        // threshold because it has no icon.
        EXPECT_EQ (inIcon > 50, c.kind > 0) << "kind " << c.kind;
        EXPECT_GT (pixelsOf (picture, juce::Colours::red, {105, 5, 140, 30}, 80), 10) << "the title text";

        // The pixel lies near the left edge at half the item's height, outside both icon and text.
        // The alpha test matters for the unselected item on white: the pixel has to stay
        // transparent, since a white fill would have full red and count as an outline.
        const auto outline = picture.getPixelAt (2, 20);
        EXPECT_EQ (outline.getAlpha() > 0 && outline.getRed() > 0x80, c.selected) << "kind " << c.kind;
    }

    EXPECT_EQ (BasicFilterPopUpCustomComponent::getKindText (-1), "none");
    EXPECT_EQ (BasicFilterPopUpCustomComponent::getKindText (6), "Band Pass");
    // Kind 0 has an empty title, unlike -1, which is the "none" entry.
    EXPECT_EQ (BasicFilterPopUpCustomComponent::getKindText (0), "");
}

TEST (EqualizerFilterTypeMenu, everyKindHasABlackAndAWhiteIconOf285By105AndNoOtherKindHasOne)
{
    // The range goes past both ends of the valid kinds, so -1, 0 and 9 have to return null while 1
    // to 8 return an icon in each colour.
    for (int kind = -1; kind <= 9; ++kind)
        for (const bool dark : {false, true})
        {
            auto icon = createFilterKindIcon (kind, dark);
            ASSERT_EQ (icon != nullptr, kind >= 1 && kind <= 8) << kind;

            if (icon == nullptr)
                continue;

            EXPECT_EQ (icon->getDrawableBounds().toNearestInt(), juce::Rectangle<int> (0, 0, 285, 105))
                << kind;

            // The image starts out cleared to transparent, so the corner pixel checked at the end
            // shows whether the icon paints a background of its own.
            juce::Image image (juce::Image::ARGB, 285, 105, true);
            {
                // The inner scope ends the Graphics object before the pixels are read, so its
                // drawing has been completed in the image by then.
                juce::Graphics g (image);
                icon->drawAt (g, 0.0f, 0.0f, 1.0f);
            }

            const auto ink = dark ? juce::Colours::white : juce::Colours::black;
            EXPECT_GT (pixelsOf (image, ink, 10), 500) << "kind " << kind << (dark ? " white" : " black");
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "a transparent background";
        }
}
