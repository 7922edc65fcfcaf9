/*
 * Sizes and paints the program's alert windows and loads the embedded display typeface.
 * createAlertWindow lets the V3 base class lay the window out, then enlarges it and shifts its
 * buttons. When the window is painted, drawAlertBox fills in outline, background, icon and text,
 * using the colours set in the constructor and the letter that iconCharacter picks for the alert
 * type.
 */
#include "installer/MyLookAndFeel.h"

#include "InstallerData.h"

namespace
{
// An empty result means no icon: drawAlertBox then draws none and reserves no room for it.
juce::String iconCharacter (juce::MessageBoxIconType iconType)
{
    switch (iconType)
    {
        case juce::MessageBoxIconType::InfoIcon:
            return "i";
        case juce::MessageBoxIconType::WarningIcon:
            return "!";
        case juce::MessageBoxIconType::QuestionIcon:
            return "?";
        case juce::MessageBoxIconType::NoIcon:
            break;
    }

    return {};
}
} // namespace

MyLookAndFeel::MyLookAndFeel()
    : displayTypeface (juce::Typeface::createSystemTypefaceFor (
          InstallerData::DejaVuSansBoldOblique_ttf, (size_t) InstallerData::DejaVuSansBoldOblique_ttfSize))
{
    // drawAlertBox asks the window for these colours by id, so a colour set on a single alert
    // window takes precedence over them.
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xffffffff));
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff000000));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff000000));
}

MyLookAndFeel::~MyLookAndFeel() = default;

juce::AlertWindow* MyLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2,
                                                     const juce::String& button3,
                                                     juce::MessageBoxIconType iconType, int numButtons,
                                                     juce::Component* associatedComponent)
{
    auto* window = juce::LookAndFeel_V3::createAlertWindow (title, message, button1, button2, button3,
                                                            iconType, numButtons, associatedComponent);

    window->setBounds (window->getBounds().expanded (25));

    // Growing the window moved its origin 25 left and 25 up, and children are placed relative to
    // that origin. Moving a button 25 right therefore keeps its place on the screen, while 40 down
    // puts it 15 lower than before.
    for (auto* child : window->getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            child->setTopLeftPosition (child->getPosition().translated (25, 40));

    return window;
}

void MyLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                  const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const auto w = alert.getWidth();
    const auto h = alert.getHeight();

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (juce::Rectangle<int> (0, 0, w, h).toFloat(), 4.0f, 2.0f);

    // The fill starts one pixel inside the window, so the inner half of the two-pixel outline
    // stays visible. The clip keeps the icon from painting over that outline.
    const juce::Rectangle<int> inner (1, 1, juce::jmax (0, w - 2), juce::jmax (0, h - 2));
    g.reduceClipRegion (inner);

    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (inner.toFloat(), 4.0f);

    // A window 200 high has an inner height of 198, which gives min (130, 218) = 130. With three
    // buttons and a text area 40 high, the next limit lowers that to 90.
    auto iconSize = juce::jmin (130, inner.getHeight() + 20);

    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    auto iconSpace = 0;

    if (const auto character = iconCharacter (alert.getAlertType()); character.isNotEmpty())
    {
        juce::GlyphArrangement glyphs;
        // For an icon size of 130 the letter is 117 high and its box starts at -13, -13, partly
        // outside the window. The text then starts at x = 131.
        glyphs.addFittedText (juce::Font ((float) iconSize * 0.9f, juce::Font::bold), character,
                              (float) (-iconSize / 10), (float) (-iconSize / 10), (float) iconSize,
                              (float) iconSize, juce::Justification::centred, 0, 0.0f);

        juce::Path icon;
        glyphs.createPath (icon);
        g.setColour (alert.findColour (juce::AlertWindow::textColourId));
        g.fillPath (icon);

        iconSpace = iconSize;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (iconSpace + 1, 30, juce::jmax (0, w - 2),
                                              juce::jmax (h, 2) - getAlertWindowButtonHeight() - 22)
                            .toFloat());
}

int MyLookAndFeel::getAlertBoxWindowFlags()
{
    return juce::ComponentPeer::windowAppearsOnTaskbar;
}
