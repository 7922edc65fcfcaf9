/*
 * Shows one colour as a checkerboard swatch with an editable hex label in its centre. Typing,
 * pasting and the popup selector all end in setColour, which updates the label, repaints and, for
 * these user edits, broadcasts a change. The popups are asynchronous: the menu's choice comes back
 * through handleMenuResult, the selector's colours through changeListenerCallback while it is
 * open.
 */
#include "gui/widgets/ColourSelectorBox.h"

namespace VantLib
{
namespace
{
constexpr int selectorLabelWidth = 90;
constexpr int labelHeight = 30;
constexpr int checkSize = 10;
constexpr int selectorMenuItemId = 1234;

/** The colour painted over an opaque background as the checkerboard shows it. */
juce::Colour overlaid (juce::Colour background, juce::Colour colour)
{
    // The sum is done in signed ints because under - over can be negative: over 200, under 100 and
    // alpha 128 give 200 + (-100 * 127) / 256 = 151. Alpha 255 returns over exactly.
    const auto alpha = (int) colour.getAlpha();
    const auto channel = [alpha] (int over, int under)
    { return (juce::uint8) (over + ((under - over) * (255 - alpha)) / 256); };
    return juce::Colour (channel (colour.getRed(), background.getRed()),
                         channel (colour.getGreen(), background.getGreen()),
                         channel (colour.getBlue(), background.getBlue()));
}

juce::Colour labelTextColourFor (juce::Colour colour)
{
    // A mostly transparent colour lets the light checks through, so it gets black text however
    // dark it is: alpha 128 (0.502) still counts as solid, 127 (0.498) does not.
    if (colour.getFloatAlpha() > 0.5f && colour.getPerceivedBrightness() < 0.5f)
        return juce::Colours::white;

    return juce::Colours::black;
}
} // namespace

ColourSelectorBox::ColourSelectorBox (juce::Colour initialColour, const juce::Identifier& id,
                                      bool shouldShowAlpha)
    : colourId (id)
    , showAlpha (shouldShowAlpha)
{
    setColour (initialColour, false);

    // The last argument keeps what was typed when the editor loses focus, instead of discarding
    // it.
    label.setEditable (true, true, false);
    addAndMakeVisible (label);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xffffffff));
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff000000));
    label.setJustificationType (juce::Justification::centred);
    label.onTextChange = [this] { labelTextChanged(); };
}

ColourSelectorBox::~ColourSelectorBox()
{
    label.onTextChange = nullptr;
}

void ColourSelectorBox::setColour (juce::Colour newColour, bool notify)
{
    if (newColour == colour && ! forceUpdate)
        return;

    colour = newColour;
    // Alpha is shown only when it is below 255: 0xFF102030 reads "102030", 0x80102030 reads
    // "80102030". Without a notification, this does not run labelTextChanged again.
    label.setText (colour.toDisplayString (colour.getAlpha() < 255), juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, labelTextColourFor (colour));
    repaint();

    if (notify)
        sendChangeMessage();

    forceUpdate = false;
}

juce::String ColourSelectorBox::toClipboardText (juce::Colour c)
{
    // Leading zeros are not padded: 0xFF102030 gives "ff102030", but 0x00102030 gives "102030".
    return juce::String::toHexString ((juce::int64) c.getARGB());
}

juce::Colour ColourSelectorBox::parseTypedText (const juce::String& text)
{
    auto digits = text.trim();

    if (digits.startsWithChar ('#'))
        digits = digits.substring (1);

    // Six digits mean an opaque colour: "#102030" becomes "FF102030". Other lengths are read as
    // they are, so "1234" gives 0x00001234 with alpha 0.
    if (digits.length() == 6)
        digits = "FF" + digits;

    return juce::Colour ((juce::uint32) digits.getHexValue32());
}

void ColourSelectorBox::labelTextChanged()
{
    const auto* editor = label.getCurrentTextEditor();
    setColour (parseTypedText (editor != nullptr ? editor->getText() : label.getText()), true);
}

void ColourSelectorBox::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        showContextMenu();
    else
        openColourSelector (showAlpha);
}

void ColourSelectorBox::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (label.getBounds().contains (e.getPosition()))
        label.showEditor();
}

void ColourSelectorBox::showContextMenu()
{
    juce::PopupMenu menu;
    menu.addItem (copyItem, "Copy");
    menu.addItem (pasteItem, "Paste");
    menu.addItem (openSelectorItem, "Open ARGB Selector");

    // The result can arrive after the box has been deleted, in which case it is dropped.
    juce::Component::SafePointer<ColourSelectorBox> box (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [box] (int result)
                        {
                            if (box != nullptr)
                                box->handleMenuResult (result);
                        });
}

void ColourSelectorBox::handleMenuResult (int result)
{
    switch (result)
    {
        case copyItem:
            juce::SystemClipboard::copyTextToClipboard (toClipboardText (colour));
            break;

        case pasteItem:
            // Unlike typed text, six pasted digits get no opaque alpha: "102030" is read as
            // 0x00102030, matching what copying writes.
            setColour (
                juce::Colour ((juce::uint32) juce::SystemClipboard::getTextFromClipboard().getHexValue32()),
                true);
            break;

        case openSelectorItem:
            // The menu offers alpha even when the box was built without it.
            openColourSelector (true);
            break;

        default:
            break;
    }
}

void ColourSelectorBox::openColourSelector (bool showAlphaChannel)
{
    auto selectorFlags = juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders |
                         juce::ColourSelector::showColourspace;

    if (showAlphaChannel)
        selectorFlags |= juce::ColourSelector::showAlphaChannel;

    // The menu refers to the selector without owning it, so a member keeps it alive while the menu
    // is open.
    selector = std::make_unique<juce::ColourSelector> (selectorFlags, 4, 7);
    selectorShowsAlpha = showAlphaChannel;
    selector->setSize (100, 50);
    selector->setCurrentColour (showAlphaChannel ? colour : colour.withAlpha ((juce::uint8) 255),
                                juce::dontSendNotification);
    selector->setName ("KeyColourSelector");
    selector->addChangeListener (this);

    juce::PopupMenu menu;
    menu.addCustomItem (selectorMenuItemId, *selector, 300, 500, false, nullptr, {});
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

void ColourSelectorBox::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (selector == nullptr || source != selector.get())
        return;

    const auto picked = selector->getCurrentColour();
    // Without an alpha slider the pick is made opaque; merely opening the selector leaves the
    // box's alpha alone.
    setColour (selectorShowsAlpha ? picked : picked.withAlpha ((juce::uint8) 255), true);
}

void ColourSelectorBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    const auto area =
        juce::Rectangle<int> (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2));
    // An opaque colour makes both checks equal, giving a flat fill inside the one-pixel black
    // border.
    g.fillCheckerBoard (area.toFloat(), (float) checkSize, (float) checkSize,
                        overlaid (juce::Colour (0xffdddddd), colour),
                        overlaid (juce::Colours::white, colour));
}

void ColourSelectorBox::resized()
{
    // In a box narrower than the label, the label overhangs both sides: width 50 gives x = -20.
    label.setBounds ((getWidth() - selectorLabelWidth) / 2, (getHeight() - labelHeight) / 2,
                     selectorLabelWidth, labelHeight);
}

} // namespace VantLib
