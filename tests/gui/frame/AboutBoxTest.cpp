/*
 * Puts the about box into an overlay switcher over a product, shows it and sends it clicks through
 * a desktop window. Drawing is judged from snapshots, at points computed from the 920 x 668 area.
 * Clicks are judged by what they leave behind: text queued in the product's errors, a command
 * recorded in place of a launched browser, or a change of the current overlay. The update check
 * gets a fetcher that answers from memory. Each test shows the box before it measures or clicks,
 * because the coordinates rely on its final place.
 */
#include "OverlayTestSupport.h"

#include "gui/WidgetTestSupport.h"
#include "gui/frame/AboutBox.h"
#include "gui/frame/ProductAddresses.h"
#include "gui/frame/VersionCheckerNonModal.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using tovi::test::widgets::pixelsOf;
using VantLib::AboutBox;

namespace
{
/** The product first, so that it outlives the overlays' relay, as a processor outlives its editor. */
struct ProductFirst
{
    FrameProduct product;
};

/** The overlays with an about box over a product, in the area the frame gives it. */
struct AboutOverlays : public ProductFirst, public Overlays
{
    // The text goes into the product before the box is built, so the box can depend on it from its
    // constructor on. The launcher is replaced by one that records the command and reports
    // success, so no browser is started.
    explicit AboutOverlays (const juce::String& acknowledgements)
    {
        product.acknowledgements = acknowledgements;
        logo.setRectangle (juce::Parallelogram<float> ({0.0f, 0.0f, 200.0f, 100.0f}));
        logo.setFill (juce::Colours::red);
        about = std::make_unique<AboutBox> (switcher, logo, product);
        addChildComponent (*about);
        switcher.addItem (about.get(), this, area, false);
        about->setDesktopLauncher (VantLib::Platform::DesktopLauncher (
            [this] (const juce::StringArray& command)
            {
                launched.add (command.joinIntoString (" "));
                return true;
            }));
    }

    ~AboutOverlays() override { dismissAlertWindows(); }

    void show()
    {
        switcher.showComponent (about.get());
        settle (switcher);
    }

    /** A point of the about box, in this component's coordinates. */
    juce::Point<float> at (juce::Point<int> position) { return (area.getPosition() + position).toFloat(); }

    // Child bounds are relative to the box, while clicks need this component's coordinates: the
    // web site button's centre (460, 593) becomes (510, 643) with the area's offset of 50.
    juce::Point<float> centreOf (juce::Component& aboutChild)
    {
        return at (aboutChild.getBounds().getCentre());
    }

    const juce::Rectangle<int> area{50, 50, 920, 668};
    juce::DrawableRectangle logo;
    std::unique_ptr<AboutBox> about;
    juce::StringArray launched;
};

const juce::String acknowledgementsText = "Thanks to\nthe JUCE team\nand to zita-convolver.";
} // namespace

TEST (AboutBox, drawsLogoAndTextOnItsGradientWithTheButtonsInTheLowerThird)
{
    AboutOverlays overlays (acknowledgementsText);
    DesktopHost host (overlays);
    overlays.show();
    auto& about = *overlays.about;
    ASSERT_EQ (about.getBounds(), overlays.area);

    // All three buttons are centred in the width of 920: (920 - 230) / 2 = 345 and (920 - 460) / 2
    // = 230.
    struct Case
    {
        juce::Component& button;
        juce::Rectangle<int> bounds;
    };

    // 920 x 668: a 32nd of the height is 20 pixels; 19, 23 and 27 of them are 396, 480 and 563.
    for (const auto& c : {Case{about.getAcknowledgementsButton(), {345, 396, 230, 40}},
                          Case{about.getCheckForUpdatesButton(), {230, 480, 460, 60}},
                          Case{about.getWebSiteButton(), {230, 563, 460, 60}}})
    {
        EXPECT_EQ (c.button.getBounds(), c.bounds) << c.button.getName();
        EXPECT_TRUE (c.button.isVisible());
        EXPECT_FALSE (c.button.getWantsKeyboardFocus());
        EXPECT_FALSE (c.button.getMouseClickGrabsKeyboardFocus());
    }

    EXPECT_EQ (about.getCheckForUpdatesButton().getButtonText(), "Check For Updates");
    EXPECT_EQ (about.getWebSiteButton().getButtonText(), VantLib::ProductAddresses::webSite);
    EXPECT_EQ (about.getAboutText(),
               overlays.product.getVersionText() + "\n" + AboutBox::getNoticeLine() + "\n\n");

    const auto picture = takeSnapshot (about, "about");

    // From 0xE660BCFF at the top to 0xE66048FF at the bottom, linearly.
    const juce::Colour top (0xe660bcff), bottom (0xe66048ff);

    // Column 2 is left of the logo and the centred text. Green alone differs between the two
    // colours, running from 188 to 72, so the middle row 334 should have 130.
    for (const int y : {2, 334, 665})
        EXPECT_TRUE (
            coloursNear (picture.getPixelAt (2, y), top.interpolatedWith (bottom, (float) y / 668.0f), 2))
            << y;

    // The logo (200 x 100) within (115, 0, 690, 222.7), centred with its proportions: 445 wide.
    EXPECT_EQ (picture.getPixelAt (460, 111), juce::Colours::red);
    // The height of 222.7 limits the 2:1 logo to 445.3 pixels, which puts its left edge at 460 -
    // 222.7 = 237.3: x = 225 is outside and 240 inside, and y = 240 lies below it.
    EXPECT_NE (picture.getPixelAt (225, 111), juce::Colours::red);
    EXPECT_EQ (picture.getPixelAt (240, 111), juce::Colours::red);
    EXPECT_NE (picture.getPixelAt (460, 240), juce::Colours::red);

    // White text between a quarter of the height and the buttons, centred.
    const auto text = findPixels (picture, {1, 167, 918, 228}, isColour (juce::Colours::white, 60));
    // The searched strip starts at 668 / 4 = 167 and stops at 395, just above the first button at
    // 396, so no button caption can be taken for the text.
    ASSERT_FALSE (text.isEmpty());
    EXPECT_NEAR (text.getCentreX(), 460, 4);

    // The acknowledgements button draws its own white frame and caption.
    EXPECT_TRUE (coloursNear (picture.getPixelAt (345, 416), juce::Colours::white, 1));
    EXPECT_TRUE (coloursNear (picture.getPixelAt (574, 416), juce::Colours::white, 1));
    EXPECT_GT (pixelsOf (picture, juce::Colours::white, {400, 400, 120, 32}, 60), 40);
}

TEST (AboutBox, aProductWithoutAcknowledgementsGetsNoSuchButton)
{
    AboutOverlays overlays ({});
    DesktopHost host (overlays);
    overlays.show();
    auto& about = *overlays.about;

    // An index of -1 means the button is not a child; the object still exists, so its getter can
    // be called. The other two buttons keep their places instead of closing the gap.
    EXPECT_EQ (about.getIndexOfChildComponent (&about.getAcknowledgementsButton()), -1);
    EXPECT_EQ (about.getCheckForUpdatesButton().getBounds(), juce::Rectangle<int> (230, 480, 460, 60));
    EXPECT_EQ (about.getWebSiteButton().getBounds(), juce::Rectangle<int> (230, 563, 460, 60));

    const auto picture = takeSnapshot (about, "without acknowledgements");
    EXPECT_EQ (pixelsOf (picture, juce::Colours::white, {345, 396, 230, 40}, 60), 0);
}

TEST (AboutBox, twoClicksOnAcknowledgementsQueueTheTextTwiceForTheMessageBox)
{
    AboutOverlays overlays (acknowledgementsText);
    DesktopHost host (overlays);
    overlays.show();

    for (int i = 0; i < 2; ++i)
        host.click (overlays.centreOf (overlays.about->getAcknowledgementsButton()));

    EXPECT_EQ (overlays.product.getErrors().getLines(),
               juce::StringArray (acknowledgementsText, acknowledgementsText));

    // The relay is connected after both clicks, so both texts were still queued when they were
    // counted above. Connecting it hands the first to the message box. A text with line breaks
    // stays one entry of the queue.
    overlays.relay.connect (overlays.product.getErrors(), overlays.product.getMessages());
    settle (overlays.switcher);
    EXPECT_EQ (overlays.switcher.getCurrentComponent(), &overlays.messageBox);
    EXPECT_EQ (overlays.messageBox.getTextView().getText(), acknowledgementsText);
    EXPECT_EQ (overlays.messageBox.getButton1().getButtonText(), "Continue");
    EXPECT_EQ (overlays.product.getErrors().getLines(), juce::StringArray (acknowledgementsText))
        << "the second waits until the first is answered";
}

TEST (AboutBox, aClickOnItsBackgroundHidesItAndOneOnAButtonDoesNot)
{
    AboutOverlays overlays (acknowledgementsText);
    DesktopHost host (overlays);
    overlays.show();

    host.click (overlays.centreOf (overlays.about->getWebSiteButton()));
    EXPECT_EQ (overlays.switcher.getCurrentComponent(), overlays.about.get());
    EXPECT_EQ (overlays.launched,
               juce::StringArray (juce::String ("xdg-open ") + VantLib::ProductAddresses::webSite));

    // (460, 640) lies within the box's 668 rows but below the web site button, which ends at 623.
    // The switcher drops its current component at once, while visibility is checked after it has
    // settled.
    host.click (overlays.at ({460, 640}));
    EXPECT_EQ (overlays.switcher.getCurrentComponent(), nullptr);
    settle (overlays.switcher);
    EXPECT_FALSE (overlays.about->isVisible());
}

TEST (AboutBox, checkForUpdatesStartsTheProcessorsCheckWithTheBoxAsParent)
{
    AboutOverlays overlays ({});
    DesktopHost host (overlays);
    overlays.show();
    juce::StringArray requests;
    auto& checker = VantLib::VersionCheckerNonModal::forProcessor (overlays.product);
    checker.setFetcher (
        [&requests] (const juce::String& address, int, int)
        {
            requests.add (address);
            return VantLib::HttpsFetcher::Reply{200, "noUpdate", false};
        });

    host.click (overlays.centreOf (overlays.about->getCheckForUpdatesButton()));
    EXPECT_NE (findAlertWindow ("Check for Updates..."), nullptr);
    EXPECT_EQ (checker.getProgressWindow(), findAlertWindow ("Check for Updates..."));

    // Called by hand instead of waiting for the timer. The list of requests is read after
    // isRequestRunning has turned false, when the fetcher has finished with it.
    checker.timerCallback();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! checker.isRequestRunning(); }, 20000));
    EXPECT_EQ (requests.size(), 1);
    EXPECT_EQ (findAlertWindow ("Check for Updates..."), nullptr);
    EXPECT_NE (findAlertWindow ("Update Check"), nullptr);
    EXPECT_EQ (overlays.switcher.getCurrentComponent(), overlays.about.get()) << "the box stays";
}
