#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace VantLib
{

/** The colour field of the skin editor: one colour over a checkerboard, with its hexadecimal value
    in an editable label. The user changes it by typing a value, by pasting one (right-click menu)
    or with a colour picker that opens in a popup menu; every user change sends a change message.
    The box never touches the skin store. Message thread only.
*/
class ColourSelectorBox : public juce::Component, private juce::ChangeListener, public juce::ChangeBroadcaster
{
public:
    enum MenuItem
    {
        copyItem = 1,
        pasteItem = 2,
        openSelectorItem = 3
    };

    /** showAlpha: the picker of a left click offers the alpha channel. */
    ColourSelectorBox (juce::Colour colour, const juce::Identifier& colourId, bool showAlpha);
    ~ColourSelectorBox() override;

    /** Shows a colour (on the first call even when it is unchanged); with notify, a change sends a
        change message. */
    void setColour (juce::Colour newColour, bool notify);
    juce::Colour getColour() const noexcept { return colour; }

    const juce::Identifier& getColourId() const noexcept { return colourId; }
    juce::Label& getLabel() noexcept { return label; }

    /** Opens the picker in a popup menu, with or without its alpha slider. */
    void openColourSelector (bool showAlphaChannel);

    /** The picker of the last opening, or null. */
    juce::ColourSelector* getSelector() const noexcept { return selector.get(); }

    /** What the right-click menu does with a chosen item (0: dismissed, nothing). */
    void handleMenuResult (int result);

    /** The text a copy puts on the clipboard: lower-case hexadecimal ARGB without leading zeros. */
    static juce::String toClipboardText (juce::Colour colour);

    /** The colour a typed text gives: trimmed, one leading "#" dropped, six digits made opaque,
        read as hexadecimal (anything else in it is skipped). */
    static juce::Colour parseTypedText (const juce::String& text);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void labelTextChanged();
    void showContextMenu();

    std::unique_ptr<juce::ColourSelector> selector;
    bool selectorShowsAlpha = false;
    juce::Colour colour;
    const juce::Identifier colourId;
    const bool showAlpha;
    juce::Label label;
    bool forceUpdate = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSelectorBox)
};

} // namespace VantLib
