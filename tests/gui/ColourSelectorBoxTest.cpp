/*
 * Checks a colour box that shows its colour as hex text and takes new colours from typing, the
 * clipboard and a picker. Text goes through the label's real editor, menu choices are passed
 * straight to the result handler, and mouse clicks go through a desktop window. The tests then
 * look at the stored colour and, in many cases, at the number of change messages that a separate
 * counter collects. Edits and picker changes arrive through the message queue, so it is drained
 * before the colour is read.
 */
#include "gui/widgets/ColourSelectorBox.h"

#include "WidgetTestSupport.h"

#include "support/ChangeCounter.h"

using namespace tovi::test;
using namespace tovi::test::widgets;
using namespace VantLib;

namespace
{
/** Types text into the box's label as a user would: opens its editor, types, presses Return. */
void type (ColourSelectorBox& box, const juce::String& text)
{
    auto& label = box.getLabel();
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_NE (editor, nullptr);
    // With the old text selected, the insertion replaces it instead of adding to it.
    editor->selectAll();
    editor->insertTextAtCaret (text);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The Return key is handled through a posted message, so the label takes over the text while
    // the queue is drained.
    ASSERT_TRUE (drainPendingMessages());
}

/** A colour painted over an opaque background, channel by channel as the checkerboard is. */
juce::Colour checkColour (juce::Colour background, juce::Colour colour)
{
    // Integer division drops the fractions, which matters because pixels are compared exactly. For
    // 0x80ff0000 over dddddd, red is 255 - 34 * 127 / 256 = 239 and green is 221 * 127 / 256 =
    // 109.
    const auto mix = [&] (int over, int under)
    { return (juce::uint8) (over + (under - over) * (255 - colour.getAlpha()) / 256); };
    return juce::Colour (mix (colour.getRed(), background.getRed()),
                         mix (colour.getGreen(), background.getGreen()),
                         mix (colour.getBlue(), background.getBlue()));
}
} // namespace

TEST (ColourSelectorBox, showsTheColourAsHexTextInBlackOrWhiteByAlphaAndBrightness)
{
    struct Case
    {
        juce::uint32 argb;
        const char* text;
        juce::Colour textColour;
    };

    // The same red gets white text at alpha 0x80 and black at 0x7f, which pins the switch between
    // those two values. Opaque 808080 still counts as bright. The alpha digits are left out of the
    // text when the colour is opaque.
    for (const auto& c : std::vector<Case>{{0x80ff0000, "80FF0000", juce::Colours::white},
                                           {0x7fff0000, "7FFF0000", juce::Colours::black},
                                           {0xffff0000, "FF0000", juce::Colours::white},
                                           {0xffffff00, "FFFF00", juce::Colours::black},
                                           {0xff000000, "000000", juce::Colours::white},
                                           {0x00000000, "00000000", juce::Colours::black},
                                           {0xff808080, "808080", juce::Colours::black}})
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) c.argb));
        ColourSelectorBox box (juce::Colour (c.argb), "FlatDesign__Text", false);

        EXPECT_EQ (box.getColour(), juce::Colour (c.argb));
        EXPECT_EQ (box.getLabel().getText(), c.text);
        EXPECT_EQ (box.getLabel().findColour (juce::Label::textColourId), c.textColour);
    }
}

TEST (ColourSelectorBox, theLabelIsCentredAndEditableAndDrawnOverChecks)
{
    ColourSelectorBox box (juce::Colour (0x80ff0000), "FlatDesign__Text", true);
    box.setSize (200, 50);

    EXPECT_EQ (box.getColourId(), juce::Identifier ("FlatDesign__Text"));
    // A label of 90 x 30 in the middle of 200 x 50 leaves 55 on the left and right and 10 above
    // and below.
    EXPECT_EQ (box.getLabel().getBounds(), juce::Rectangle<int> (55, 10, 90, 30));
    EXPECT_TRUE (box.getLabel().isEditableOnSingleClick());
    EXPECT_TRUE (box.getLabel().isEditableOnDoubleClick());
    EXPECT_EQ (box.getLabel().findColour (juce::Label::backgroundWhenEditingColourId),
               juce::Colour (0xffffffff));
    EXPECT_EQ (box.getLabel().findColour (juce::Label::textWhenEditingColourId), juce::Colour (0xff000000));

    // Transparent red shows the checks; the label's text is left out of the count.
    box.getLabel().setVisible (false);
    auto picture = takeSnapshot (box, "transparent red");
    const auto onGrey = checkColour (juce::Colour (0xffdddddd), juce::Colour (0x80ff0000));
    const auto onWhite = checkColour (juce::Colours::white, juce::Colour (0x80ff0000));
    EXPECT_EQ (picture.getPixelAt (0, 20), juce::Colours::black) << "a one-pixel black frame";
    // (5, 5) and (15, 15) share the grey and (15, 5) is white, which pins the alternation in both
    // directions and the shade it starts with.
    EXPECT_EQ (picture.getPixelAt (5, 5), onGrey);
    EXPECT_EQ (picture.getPixelAt (15, 5), onWhite);
    EXPECT_EQ (picture.getPixelAt (15, 15), onGrey);
    // Inside the frame are 198 x 48 = 9504 pixels, and with tolerance 0 each must be one of the
    // two mixed colours.
    EXPECT_EQ (pixelsOf (picture, onGrey, 0) + pixelsOf (picture, onWhite, 0), 198 * 48);

    box.setColour (juce::Colour (0xff2040a0), false);
    picture = takeSnapshot (box, "opaque blue");
    EXPECT_EQ (pixelsOf (picture, juce::Colour (0xff2040a0), 0), 198 * 48) << "a flat field";
    box.getLabel().setVisible (true);
    // Taken to run the painting with the text on; nothing in this picture is compared.
    takeSnapshot (box, "opaque blue with text");
}

TEST (ColourSelectorBox, typedTextSetsTheColourWithOneChangeMessage)
{
    struct Case
    {
        const char* typed;
        juce::uint32 expected;
    };

    // Outer blanks and one leading # are dropped. Six characters then give an opaque colour; other
    // lengths are read as a hex number with its own alpha, skipping what is not a hex digit. So
    // ##123456 keeps one #, counts seven characters and ends with alpha 0, while red is read as
    // ed.
    for (const auto& c : std::vector<Case>{{"123456", 0xff123456},
                                           {"#123456", 0xff123456},
                                           {"  abcdef ", 0xffabcdef},
                                           {"80FF0000", 0x80ff0000},
                                           {"#80FF0000", 0x80ff0000},
                                           {"12", 0x00000012},
                                           {"1234567", 0x01234567},
                                           {"red", 0x000000ed},
                                           {"xyz", 0x00000000},
                                           {"##123456", 0x00123456},
                                           {"00FF00", 0xff00ff00},
                                           {"0x00FF00", 0x0000ff00}})
    {
        SCOPED_TRACE (c.typed);
        // The start colour differs from the expected ones, so a change message is due in each
        // case, even for text without hex digits.
        ColourSelectorBox box (juce::Colour (0xff998877), "FlatDesign__Text", false);
        ChangeCounter changes (box);

        type (box, c.typed);

        EXPECT_EQ (box.getColour(), juce::Colour (c.expected));
        EXPECT_EQ (changes.dispatch(), 1);
        // 0xff000000 is the smallest opaque value, so the alpha digits are expected just for
        // colours below it.
        EXPECT_EQ (box.getLabel().getText(),
                   juce::Colour (c.expected).toDisplayString (c.expected < 0xff000000));
    }
}

TEST (ColourSelectorBox, theSameColourAgainSendsNothing)
{
    ColourSelectorBox box (juce::Colour (0xff123456), "FlatDesign__Text", false);
    ChangeCounter changes (box);

    // Asks for a message, but the colour is already set, so none may go out.
    box.setColour (juce::Colour (0xff123456), true);
    type (box, "123456");
    EXPECT_EQ (changes.dispatch(), 0);

    box.setColour (juce::Colour (0xff654321), false);
    EXPECT_EQ (changes.dispatch(), 0) << "the owner's own updates are silent";
    EXPECT_EQ (box.getLabel().getText(), "654321");
}

TEST (ColourSelectorBox, copyAndPasteGoThroughTheClipboardAsHexText)
{
    ColourSelectorBox box (juce::Colour (0x00000000), "FlatDesign__Text", false);
    ChangeCounter changes (box);

    box.handleMenuResult (ColourSelectorBox::copyItem);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "0");

    // Copying writes a bare hex number without leading zeros, so this colour gives seven digits
    // and transparent black gave a single 0.
    box.setColour (juce::Colour (0x0a0b0c0d), false);
    box.handleMenuResult (ColourSelectorBox::copyItem);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "a0b0c0d");

    // The system clipboard is shared with the rest of the desktop, so the text is set right before
    // it is pasted.
    juce::SystemClipboard::copyTextToClipboard ("ff00ff00");
    box.handleMenuResult (ColourSelectorBox::pasteItem);
    EXPECT_EQ (box.getColour(), juce::Colour (0xff00ff00));
    EXPECT_EQ (changes.dispatch(), 1);

    box.handleMenuResult (ColourSelectorBox::pasteItem);
    // dispatch() gives the total so far, so a second 1 means that no further message came.
    EXPECT_EQ (changes.dispatch(), 1) << "the same colour again";

    juce::SystemClipboard::copyTextToClipboard ("no colour here");
    box.handleMenuResult (ColourSelectorBox::pasteItem);
    // The hex digits in the text are c, e and e, which make 0x0cee with alpha 0.
    EXPECT_EQ (box.getColour(), juce::Colour (0x00000cee)) << "only its hex digits count";

    // JUCE reports 0 for a menu closed without a choice, so this must change nothing.
    box.handleMenuResult (0);
    EXPECT_EQ (box.getColour(), juce::Colour (0x00000cee));
    EXPECT_EQ (changes.dispatch(), 2);
}

TEST (ColourSelectorBox, pickerChangesArriveOpaqueUnlessTheAlphaSliderIsShown)
{
    allowDesktopWindows();

    for (const auto showAlpha : {false, true})
    {
        SCOPED_TRACE (showAlpha);
        ColourSelectorBox box (juce::Colour (0x80336699), "FlatDesign__Text", showAlpha);
        box.setSize (120, 40);
        DesktopHost host (box);
        ChangeCounter changes (box);

        host.click ({5.0f, 5.0f});
        ASSERT_NE (box.getSelector(), nullptr);
        EXPECT_EQ (box.getSelector()->getName(), "KeyColourSelector");
        // Without the alpha slider the picker starts from the opaque form of the colour, and the
        // alpha 0x40 set below is replaced by ff on the way back.
        EXPECT_EQ (box.getSelector()->getCurrentColour(),
                   showAlpha ? juce::Colour (0x80336699) : juce::Colour (0xff336699));
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the picker opens in a menu";

        // The picker is used after its menu was dismissed, so getSelector() must still return it.
        box.getSelector()->setCurrentColour (juce::Colour (0x40aabbcc));
        ASSERT_TRUE (drainPendingMessages());

        EXPECT_EQ (box.getColour(), showAlpha ? juce::Colour (0x40aabbcc) : juce::Colour (0xffaabbcc));
        EXPECT_EQ (changes.dispatch(), 1);
        // Clears what is still queued while the box and its window exist.
        ASSERT_TRUE (drainPendingMessages());
    }
}

TEST (ColourSelectorBox, aRightClickOffersCopyPasteAndTheFullPicker)
{
    allowDesktopWindows();
    ColourSelectorBox box (juce::Colour (0xff336699), "FlatDesign__Text", false);
    box.setSize (120, 40);
    DesktopHost host (box);

    host.click ({5.0f, 5.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (box.getSelector(), nullptr) << "no picker yet";
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (box.getColour(), juce::Colour (0xff336699)) << "a dismissed menu changes nothing";

    // The choice is passed in directly, as the real menu is closed by now. The box was made
    // without the alpha slider, yet a colour picked this way keeps its alpha of 0x40.
    box.handleMenuResult (ColourSelectorBox::openSelectorItem);
    ASSERT_NE (box.getSelector(), nullptr);
    box.getSelector()->setCurrentColour (juce::Colour (0x40aabbcc));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (box.getColour(), juce::Colour (0x40aabbcc)) << "the menu's picker offers alpha";
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (drainPendingMessages());
}

TEST (ColourSelectorBox, aDoubleClickOnTheLabelOpensItsEditor)
{
    allowDesktopWindows();
    ColourSelectorBox box (juce::Colour (0xff336699), "FlatDesign__Text", false);
    box.setSize (200, 50);
    DesktopHost host (box);

    // The middle of the box, inside the label, which spans x 55 to 145 and y 10 to 40.
    host.doubleClick ({100.0f, 25.0f});
    EXPECT_NE (box.getLabel().getCurrentTextEditor(), nullptr);
    // Closes whatever menu the clicks may have opened before the box goes.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (drainPendingMessages());
}
