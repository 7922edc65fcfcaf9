/*
 * Checks the engine notice in two parts: the picture it draws, examined pixel by pixel in a
 * snapshot, and the condition under which a processor puts it on the desktop. The second part sets
 * up a failed kernel or an open editor, calls the timer callback by hand and counts the desktop
 * windows that bear the notice's name. Notices left over would be counted in the next case, so
 * each case deletes those it finds.
 */
#include "reverb/ChainTestSupport.h"
#include "reverb/EngineNotice.h"

#include "support/ComponentSnapshot.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour lightBlue (173, 216, 230);

/** The notice windows on the desktop. */
juce::Array<juce::Component*> findNotices()
{
    // Collects plain pointers first, so that the caller can delete the windows without disturbing
    // a walk over the desktop's own list.
    juce::Array<juce::Component*> notices;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "Please open Tovi3!")
            notices.add (c);

    return notices;
}
} // namespace

TEST (EngineNotice, pictureIsLightBlueWithDarkTextInsideItsMargins)
{
    const auto picture = EngineNotice::createImage ("Engine Error 2017110201");
    juce::ImageComponent component;
    component.setImage (picture);
    component.setBounds (0, 0, picture.getWidth(), picture.getHeight());
    const auto shot = tovi::test::takeSnapshot (component, "notice");

    // The coordinates and areas below are literals for this size, so a picture of another size
    // ends the test here.
    ASSERT_EQ (shot.getWidth(), 300);
    ASSERT_EQ (shot.getHeight(), 200);

    const juce::Rectangle<int> whole (0, 0, 300, 200), text (50, 50, 200, 100);
    const auto dark = tovi::test::isDarkerThan (0.3f);

    // The four corners and one point in the top margin, 30 pixels above the text's rectangle.
    for (const auto corner : {juce::Point<int> (0, 0), {299, 0}, {0, 199}, {299, 199}, {150, 20}})
        EXPECT_EQ (shot.getPixelAt (corner.x, corner.y), lightBlue) << corner.toString();

    EXPECT_GT (tovi::test::countPixels (shot, text, dark), 200);
    // Outside the text's rectangle (and its edge pixels) nothing but the background.
    const auto textArea = text.expanded (1);
    const auto background = tovi::test::isColour (lightBlue, 0);
    // Counts the background outside the text by subtraction. The grown text area is 202 x 102, so
    // all 60000 - 20604 = 39396 pixels around it must have exactly the background colour.
    EXPECT_EQ (tovi::test::countPixels (shot, whole, background) -
                   tovi::test::countPixels (shot, textArea, background),
               whole.getWidth() * whole.getHeight() - textArea.getWidth() * textArea.getHeight());
}

TEST (EngineNotice, showsOnlyWhenTheKernelFailedAndNoEditorIsOpen)
{
    struct Case
    {
        bool kernelFailed, editorOpen, shown;
    };

    const Case cases[] = {
        {false, false, false}, {true, true, false}, {false, true, false}, {true, false, true}};
    tovi::test::allowDesktopWindows();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("kernel failed ") + (c.kernelFailed ? "yes" : "no") + ", editor " +
                      (c.editorOpen ? "open" : "closed"));
        tovi::test::IdentityReverb reverb;

        if (c.kernelFailed)
        {
            // Marking the kernel invalid comes first, then one silent block is run so that the
            // processor meets the failed kernel while processing.
            reverb->getMainData().getTransitionProcessor().getCurrentKernel()->setValid (false);
            juce::AudioBuffer<float> block (2, 512);
            block.clear();
            reverb->runBlock (block);
        }

        if (c.editorOpen)
            reverb->editorOpened();

        // Called directly, so the test need not wait for a timer; the kernel and editor states
        // must be set before it.
        reverb->timerCallback();
        const auto notices = findNotices();

        EXPECT_EQ (notices.size(), c.shown ? 1 : 0);

        for (auto* notice : notices)
        {
            EXPECT_EQ (notice->getWidth(), 300);
            EXPECT_EQ (notice->getHeight(), 200);
            // Deleting a component also takes it off the desktop, so the next case starts from
            // none.
            delete notice;
        }

        if (c.editorOpen)
            reverb->editorClosed();
    }
}
