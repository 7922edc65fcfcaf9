/*
 * Opens the skin editor's window through SkinnerWindow::open and checks where it lands, how it is
 * scaled, what its tabs show and what remains once it is closed. The tests reach the window
 * through the static getOpenWindow, which gives null while none is open, and do not own it. An
 * opener gives the window its place and scale; where it stands in a block of its own, it is gone
 * before the window is examined. A window still open at the end of a test is deleted by the
 * fixture's TearDown.
 */
#include "SkinnerTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::skinner;

namespace
{
// The primary display's area without task bars. It need not start at (0, 0), so expected positions
// are built from its edges.
juce::Rectangle<int> skinnerWorkArea()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
}
} // namespace

TEST_F (SkinnerTest, theWindowIsADarkGreyAlwaysOnTopEditorWindowCentredOverItsOpenerInsideTheWorkArea)
{
    // The cases reach up to 700 x 575 from the work area's corner, so a smaller area would push
    // even the roomy case out of its place.
    const auto area = skinnerWorkArea();
    ASSERT_GE (area.getWidth(), 800);
    ASSERT_GE (area.getHeight(), 600);
    const auto at = [&area] (int x, int y, int w, int h)
    { return juce::Rectangle<int> (x, y, w, h) + area.getPosition(); };
    // Here x and y are distances back from the right and bottom edges: fromEnd (400, 450, 400,
    // 450) is a window lying exactly in the bottom right corner.
    const auto fromEnd = [&area] (int x, int y, int w, int h)
    { return juce::Rectangle<int> (area.getRight() - x, area.getBottom() - y, w, h); };

    struct Case
    {
        const char* what;
        juce::Rectangle<int> opener;
        juce::Rectangle<int> expected;
    };

    // The window's centre goes over the opener's, then the window is pushed inside the work area.
    // In the first case the opener's centre is (500, 350), less half of 400 x 450 gives (300,
    // 125). In the second the centre lies 50 from the right edge, so the window would stick out by
    // 150 and moves back. In the third the corner would be (-175, -200) and becomes (0, 0).
    for (const auto& c : std::vector<Case>{
             {"room all round", at (300, 200, 400, 300), at (300, 125, 400, 450)},
             {"near the right and bottom edges", fromEnd (80, 74, 60, 60), fromEnd (400, 450, 400, 450)},
             {"near the left and top edges", at (0, 0, 50, 50), at (0, 0, 400, 450)},
         })
    {
        SCOPED_TRACE (c.what);
        {
            // The window must not depend on its opener after opening, which is deleted at the end
            // of this block.
            Opener opener (c.opener);
            SkinnerWindow::open (client, &opener);
        }

        auto* window = SkinnerWindow::getOpenWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "Change GUI appearance");
        EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff555555));
        EXPECT_TRUE (window->isOnDesktop());
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (window->isAlwaysOnTop());
        EXPECT_TRUE (window->isUsingNativeTitleBar());
        EXPECT_TRUE (window->isResizable());

        // The title bar offers closing only, although the window can be resized.
        const auto flags = window->getDesktopWindowStyleFlags();
        EXPECT_NE (flags & juce::ComponentPeer::windowHasCloseButton, 0);
        EXPECT_EQ (flags & juce::ComponentPeer::windowHasMinimiseButton, 0);
        EXPECT_EQ (flags & juce::ComponentPeer::windowHasMaximiseButton, 0);

        EXPECT_EQ (window->getScale(), 1.0f);
        EXPECT_EQ (window->getDesktopScaleFactor(), 1.0f);
        EXPECT_EQ (window->getBounds(), c.expected);
        EXPECT_TRUE (area.contains (window->getScreenBounds()));

        auto* shown = dynamic_cast<SkinnerComponent*> (window->getContentComponent());
        ASSERT_NE (shown, nullptr);
        auto& editor = *shown;
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 400, 450)) << "the whole window";
        EXPECT_EQ (editor.getTabs().getTabNames(), juce::StringArray ("Presets", "Colours", "Transform"));
        EXPECT_EQ (editor.getTabs().getCurrentTabIndex(), 0);
        EXPECT_EQ (editor.getDescription().clientId, client.clientId);
    }
}

TEST_F (SkinnerTest, theWindowOfAScaledOpenerIsScaledAlike)
{
    // The scaled window spans 300 to 900 across and 188 to 863 down, so it needs this much room to
    // stay where centring puts it.
    ASSERT_TRUE (skinnerWorkArea().contains (juce::Rectangle<int> (0, 0, 900, 900)));
    Opener parent ({0, 0, 800, 700});
    juce::Component opener;
    opener.setBounds (300, 300, 200, 100);
    // The scale sits on the child alone, so the window has to find it from the opener's transform
    // and not from the desktop window around it.
    opener.setTransform (juce::AffineTransform::scale (1.5f));
    parent.addAndMakeVisible (opener);
    ASSERT_EQ (opener.getScreenBounds(), juce::Rectangle<int> (450, 450, 300, 150));

    SkinnerWindow::open (client, &opener);

    // 600 x 675 screen pixels at (450 + 150 - 300, 450 + 75 - 337), drawn at 1.5 times its size.
    auto* window = SkinnerWindow::getOpenWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getScale(), 1.5f);
    EXPECT_EQ (window->getDesktopScaleFactor(), 1.5f);
    // (200, 125.3, 400, 450) covered; the peer keeps the top on a whole screen pixel.
    const auto bounds = window->getBounds();
    // Size and x must match exactly, so y is set to 0 here and checked on its own below with a
    // pixel of tolerance. The height is 451 because 125.3 to 575.3 touches the pixels from 125 up
    // to 576.
    EXPECT_EQ (bounds.withY (0), juce::Rectangle<int> (200, 0, 400, 451));
    EXPECT_NEAR (bounds.getY(), 125, 1);
}

TEST_F (SkinnerTest, withoutAnOpenerNoWindowOpens)
{
    SkinnerWindow::open (client, nullptr);
    EXPECT_EQ (SkinnerWindow::getOpenWindow(), nullptr);
}

TEST_F (SkinnerTest, howeverTheWindowGoesItTakesItsEditorAndStoreHandleAlongAndEmptiesTheSlot)
{
    // This handle keeps the store alive throughout, so the count can be read after the window is
    // gone. The count before the first window is the baseline each way of closing must return to.
    SkinStore handle;
    const auto holders = handle.getReferenceCount();

    struct Case
    {
        const char* what;
        std::function<void (SkinnerWindow&)> close;
    };

    // Shutdown comes last: it takes JUCE's own objects with it.
    for (const auto& c :
         std::vector<Case>{
             {"the close button",
              [] (SkinnerWindow& window) { window.getPeer()->handleUserClosingWindow(); }},
             {"the appearance menu", [] (SkinnerWindow&) { SkinnerWindow::closeOpenWindow(); }},
             {"shutdown", [] (SkinnerWindow&) { juce::DeletedAtShutdown::deleteAll(); }},
         })
    {
        SCOPED_TRACE (c.what);
        {
            Opener opener ({100, 100, 200, 200});
            SkinnerWindow::open (client, &opener);
        }

        auto* window = SkinnerWindow::getOpenWindow();
        ASSERT_NE (window, nullptr);
        // A SafePointer turns null when its component is deleted, which proves the editor's end
        // without touching freed memory.
        const juce::Component::SafePointer<juce::Component> editor (window->getContentComponent());
        EXPECT_GT (handle.getReferenceCount(), holders);

        // After this call the window reference is dangling; the checks below use only the slot,
        // the safe pointer and the count.
        c.close (*window);

        EXPECT_EQ (SkinnerWindow::getOpenWindow(), nullptr);
        EXPECT_EQ (editor.getComponent(), nullptr);
        EXPECT_EQ (handle.getReferenceCount(), holders);
    }
}

TEST_F (SkinnerTest, theWindowsTabsAtTheirDefaultSizeShowTheirRows)
{
    // Three ids are counted as used before the window opens, matching the three rows expected on
    // the Colours tab.
    use ({Ids::FlatDesign__Text, Ids::FlatDesign__Default_Background, Ids::FlatDesign_Channel_1});
    {
        Opener opener ({100, 100, 200, 200});
        SkinnerWindow::open (client, &opener);
    }

    auto* window = SkinnerWindow::getOpenWindow();
    ASSERT_NE (window, nullptr);
    auto* shown = dynamic_cast<SkinnerComponent*> (window->getContentComponent());
    ASSERT_NE (shown, nullptr);
    auto& editor = *shown;

    struct Tab
    {
        const char* name;
        std::vector<juce::Rectangle<int>> rows;
    };

    // Rows 60 apart from y = 10: the seven of the Transform tab start at 10 to 370 and end at 400,
    // inside the 450 high window.
    const auto buttons = [] (int count)
    {
        std::vector<juce::Rectangle<int>> rows;

        for (int i = 0; i < count; ++i)
            rows.push_back ({10, 10 + 60 * i, 380, 30});

        return rows;
    };

    auto presets = buttons (1);
    presets.insert (
        presets.end(),
        {{10, 70, 380, 30}, {10, 113, 380, 30}, {10, 149, 380, 30}, {10, 185, 380, 30}, {10, 221, 380, 30}});

    for (const auto& tab : std::vector<Tab>{
             {"Presets", presets},
             {"Colours", {{203, 3, 194, 30}, {203, 39, 194, 30}, {203, 75, 194, 30}}},
             {"Transform", buttons (7)},
         })
    {
        SCOPED_TRACE (tab.name);
        editor.getTabs().setCurrentTabIndex (editor.getTabs().getTabNames().indexOf (tab.name));
        ASSERT_TRUE (deliverPendingMessages());

        EXPECT_EQ (shownRowBounds (editor), tab.rows);

        const auto picture = takeSnapshot (*window, tab.name);
        EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 400, 450));
        // No expected row reaches this corner on any of the tabs, so the plain background must
        // show there.
        EXPECT_EQ (picture.getPixelAt (395, 445), editorBackground) << "the editor fills the window";
        EXPECT_GT (countPixels (picture, {0, 0, 400, 30}, isDarkerThan (0.3f)), 100) << "the tab names";
        EXPECT_EQ (picture.getPixelAt (395, 5), juce::Colour (0xff555555)) << "the window's beside the tabs";

        for (const auto& row : tab.rows)
        {
            // The editor starts at the window's (0, 0), so its coordinates are also those of the
            // picture.
            const auto inWindow = inEditor (editor, row);
            EXPECT_GT (
                countPixels (picture, inWindow, [&] (juce::Colour c) { return c != editorBackground; }), 100)
                << "drawn at " << row.toString();
        }
    }
}
