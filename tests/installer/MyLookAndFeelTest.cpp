/*
 * Checks a JUCE look by its colours and typeface, by the bounds of the alert windows it builds and
 * by the pixels painted for them. The layout test and the test without an icon build a second
 * window from a plain LookAndFeel_V3 and compare with it, so they state differences from JUCE
 * rather than fixed positions. DefaultLook keeps the tested look installed as the desktop's
 * default during a test. Windows are declared after it, so they are destroyed while their look
 * still exists.
 */
#include "installer/MyLookAndFeel.h"

#include "support/ComponentSnapshot.h"

#include <gtest/gtest.h>

namespace
{
/** Makes the look the desktop's default while it lives, as the application does. */
struct DefaultLook
{
    DefaultLook() { juce::Desktop::getInstance().setDefaultLookAndFeel (&look); }
    // The destructor body runs before the member is destroyed, so the desktop lets go of the look
    // while it still exists.
    ~DefaultLook() { juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr); }

    std::unique_ptr<juce::AlertWindow> create (juce::MessageBoxIconType icon, const juce::String& message,
                                               const juce::StringArray& buttons)
    {
        // StringArray gives an empty string for an index past its end, so a single button needs no
        // case of its own: {"OK"} passes "OK" and two empty names with a count of 1.
        return std::unique_ptr<juce::AlertWindow> (look.createAlertWindow ("Something went wrong", message,
                                                                           buttons[0], buttons[1], buttons[2],
                                                                           icon, buttons.size(), nullptr));
    }

    MyLookAndFeel look;
};

const auto isInk = tovi::test::isDarkerThan (0.35f);

// The lower limit of the pixel searches, so that captions and outlines of buttons are not taken
// for text. A window without text buttons gives its full height.
int firstButtonTop (const juce::AlertWindow& window)
{
    for (auto* child : window.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            return child->getY();

    return window.getHeight();
}

TEST (MyLookAndFeel, SetsBlackOnWhiteAlertColoursAndTheEmbeddedDisplayTypeface)
{
    MyLookAndFeel look;

    const std::pair<int, juce::uint32> colours[] = {
        {juce::AlertWindow::backgroundColourId, 0xffffffff},
        {juce::AlertWindow::outlineColourId, 0xff000000},
        {juce::AlertWindow::textColourId, 0xff000000},
        {juce::ComboBox::outlineColourId, 0xff000000},
    };

    for (const auto& [id, argb] : colours)
        EXPECT_EQ (look.findColour (id), juce::Colour (argb)) << id;

    ASSERT_NE (look.getDisplayTypeface(), nullptr);
    EXPECT_EQ (look.getDisplayTypeface()->getName(), "DejaVu Sans");
    EXPECT_EQ (look.getDisplayTypeface()->getStyle(), "Bold Oblique");
}

TEST (MyLookAndFeel, AlertWindowsAreJucesGrownOnEverySideWithTheButtonsLower)
{
    DefaultLook defaultLook;
    juce::LookAndFeel_V3 base;

    for (const auto& buttons :
         {juce::StringArray ({"OK"}), juce::StringArray ({"Retry", "Ignore", "Cancel Installation"})})
    {
        auto window = defaultLook.create (juce::MessageBoxIconType::InfoIcon, "Message", buttons);

        // JUCE's own window from the same arguments, laid out by the same look.
        std::unique_ptr<juce::AlertWindow> plain (
            base.createAlertWindow ("Something went wrong", "Message", buttons[0], buttons[1], buttons[2],
                                    juce::MessageBoxIconType::InfoIcon, buttons.size(), nullptr));

        // Growing by 25 on every side moves the corner by (-25, -25) and adds 50 to both sizes: a
        // plain window of 300 x 150 at (100, 100) has to become 350 x 200 at (75, 75).
        EXPECT_EQ (window->getBounds(), plain->getBounds().expanded (25));
        ASSERT_EQ (window->getNumButtons(), buttons.size());

        for (int i = 0; i < window->getNumChildComponents(); ++i)
        {
            if (dynamic_cast<juce::TextButton*> (window->getChildComponent (i)) != nullptr)
            {
                // Child bounds are relative to the window, whose corner moved by (-25, -25). The
                // shift of (25, 40) therefore keeps a button's place across the screen and puts it
                // 15 pixels lower.
                EXPECT_EQ (window->getChildComponent (i)->getBounds(),
                           plain->getChildComponent (i)->getBounds().translated (25, 40));
            }
        }

        EXPECT_FALSE (window->isDropShadowEnabled());
    }

    EXPECT_EQ (defaultLook.look.getAlertBoxWindowFlags(), juce::ComponentPeer::windowAppearsOnTaskbar);
}

TEST (MyLookAndFeel, InformationBoxShowsABoldITopLeftAndTheMessageFromY30)
{
    DefaultLook defaultLook;
    auto window = defaultLook.create (juce::MessageBoxIconType::InfoIcon, "Can't locate resources", {"OK"});
    const auto picture = tovi::test::takeSnapshot (*window, "information box");
    const auto w = window->getWidth();
    const auto h = window->getHeight();

    // A black frame around a white inside.
    EXPECT_TRUE (isInk (picture.getPixelAt (0, h / 2)));
    EXPECT_TRUE (isInk (picture.getPixelAt (w / 2, h - 1)));
    EXPECT_TRUE (tovi::test::isColour (juce::Colours::white) (picture.getPixelAt (w - 5, h / 2)));

    // The icon: the size is min (130, inner height + 20); its square reaches past the corner.
    const auto iconSize = juce::jmin (130, h - 2 + 20);
    const auto squareEnd = iconSize - iconSize / 10;
    const auto buttonTop = firstButtonTop (*window);
    // With an icon size of 130 the square ends at 117. The search starts at 2 to skip the frame
    // and stops at the buttons if they come first.
    const auto icon =
        tovi::test::findPixels (picture, {2, 2, squareEnd - 2, juce::jmin (squareEnd, buttonTop) - 2}, isInk);
    ASSERT_FALSE (icon.isEmpty());
    EXPECT_NEAR (icon.getCentreX(), iconSize / 2 - iconSize / 10, 8);
    EXPECT_GT (icon.getHeight(), iconSize / 3) << "a large character, not a drawn symbol";

    // The title and the message start right of the icon at y = 30 (the top of the first line's
    // capitals a few pixels lower).
    const juce::Rectangle<int> column (iconSize / 2 + 20, 2, w - iconSize / 2 - 24, buttonTop - 2);
    // For an icon size of 130 the column begins at x = 85, left of the text's expected start at
    // 131 to 134, so an icon reaching too far right fails the checks below.
    const auto text = tovi::test::findPixels (picture, column, isInk);
    ASSERT_FALSE (text.isEmpty());
    EXPECT_GE (text.getX(), iconSize + 1);
    EXPECT_LE (text.getX(), iconSize + 4);
    EXPECT_GE (text.getY(), 30);
    EXPECT_LE (text.getY(), 38);
}

TEST (MyLookAndFeel, BoxWithoutIconLaysItsMessageOutFromTheLeftEdgeAtY30)
{
    DefaultLook defaultLook;
    const juce::String message = "Search for previously installed *";
    auto window = defaultLook.create (juce::MessageBoxIconType::NoIcon, message, {"Cancel"});
    const auto picture = tovi::test::takeSnapshot (*window, "box without icon");

    // The window's text layout is centred at the top of the rectangle it is drawn into: JUCE's
    // text area from (10, 10), this look's rectangle from (1, 30) across the window.
    juce::LookAndFeel_V3 base;
    std::unique_ptr<juce::AlertWindow> plain (base.createAlertWindow (
        "Something went wrong", message, "Cancel", {}, {}, juce::MessageBoxIconType::NoIcon, 1, nullptr));
    // Without its own look the plain window would be painted by the desktop's default, which is
    // the look under test.
    plain->setLookAndFeel (&base);
    const auto plainPicture = tovi::test::takeSnapshot (*plain, "juce box without icon");

    const auto text =
        tovi::test::findPixels (picture, {3, 3, window->getWidth() - 6, firstButtonTop (*window) - 3}, isInk);
    const auto plainText = tovi::test::findPixels (
        plainPicture, {3, 3, plain->getWidth() - 6, firstButtonTop (*plain) - 3}, isInk);
    plain->setLookAndFeel (nullptr);

    ASSERT_FALSE (text.isEmpty());
    ASSERT_FALSE (plainText.isEmpty());
    // Both expected centres come to the middle of the window: 10 + 380 / 2 = 200 for a width of
    // 400, and 1 + 448 / 2 = 225 for 450.
    EXPECT_NEAR (plainText.getCentreX(), 10 + (plain->getWidth() - 20) / 2, 1);
    EXPECT_NEAR (text.getCentreX(), 1 + (window->getWidth() - 2) / 2, 1);
    // Compares the distance from the top of each text rectangle: text found at y = 14 in JUCE's
    // window has to be found at y = 34 here.
    EXPECT_EQ (text.getY() - 30, plainText.getY() - 10);
    EXPECT_EQ (text.getWidth(), plainText.getWidth());
}

} // namespace
