#include "gui/widgets/ScalableContainer.h"
#include "gui/widgets/WaitComponent.h"

#include "WidgetTestSupport.h"

#include "skins/SkinColourIds.h"

#include <thread>

using namespace tovi::test;
using namespace tovi::test::widgets;
using namespace VantLib;
namespace Ids = VantLib::SkinColourIds;

namespace
{
/** A content that fills itself and counts its layouts. */
struct Content : public juce::Component
{
    Content() { setSize (500, 300); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkorange); }
    void resized() override { ++layouts; }

    int layouts = 0;
};

/** Counts how often a component is shown or hidden. */
struct VisibilityCounter : public juce::ComponentListener
{
    explicit VisibilityCounter (juce::Component& componentToWatch)
        : component (componentToWatch)
    {
        component.addComponentListener (this);
    }

    ~VisibilityCounter() override { component.removeComponentListener (this); }

    void componentVisibilityChanged (juce::Component&) override { ++changes; }

    juce::Component& component;
    int changes = 0;
};
} // namespace

TEST (ScalableContainer, takesItsContentsSizeAndShowsItUnscaledAtFirst)
{
    Content content;
    ScalableContainer container (content);

    EXPECT_EQ (container.getLocalBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    EXPECT_EQ (content.getParentComponent(), &container);
    EXPECT_TRUE (content.isVisible());
    EXPECT_EQ (container.getScaleFactor(), 1.0f);
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    EXPECT_TRUE (content.getTransform().isIdentity());
}

TEST (ScalableContainer, laysTheContentOutAtTheUnscaledSizeAndDrawsItScaled)
{
    Content content;
    ScalableContainer container (content);

    container.setScaleFactor (2.0f);
    container.setSize (1000, 600);

    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    EXPECT_EQ (content.getTransform(), juce::AffineTransform::scale (2.0f));

    const auto picture = takeSnapshot (container, "scale 2");
    EXPECT_EQ (countPixels (picture, picture.getBounds(), isColour (juce::Colours::darkorange)), 1000 * 600);

    // A size that the factor does not divide is cut down.
    container.setScaleFactor (3.0f);
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 333, 200));
}

TEST (ScalableContainer, aHostsAnswerToAZoomAFewPixelsOffOrAsBeforeKeepsTheZoomedSizeAndTheNextSizeIsLaidOut)
{
    struct Case
    {
        juce::Point<int> answer, contentSize;
    };

    // The content at 1020 x 768, zoomed to 75 %: 765 x 576 asked for. After the host's answer, a
    // user's drag to 762 x 574, within the tolerance too, lays the content out to the pixel.
    const Case cases[] = {
        {{1020, 768}, {1020, 768}},    // a host that keeps the size from before the zoom
        {{766, 580}, {1020, 768}},     // within the tolerance: the zoom's size stays
        {{765 - 8, 576}, {1020, 768}}, // at the tolerance's edge
        {{765 - 9, 576}, {1008, 768}}, // beyond it, the content follows
        {{800, 600}, {1066, 800}},
    };

    for (const auto& c : cases)
    {
        Content content;
        content.setSize (1020, 768);
        ScalableContainer container (content);

        {
            // As a zoom is applied: the content sees only the new size at the new factor.
            const ScalableContainer::ContentSizeHold hold (container);
            container.setScaleFactor (0.75f, true);
            container.setSize (765, 576);
        }

        ASSERT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));

        container.setSize (c.answer.x, c.answer.y);
        EXPECT_EQ (juce::Point<int> (content.getWidth(), content.getHeight()), c.contentSize)
            << c.answer.toString();

        container.setSize (762, 574);
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1016, 765)) << c.answer.toString();
    }
}

TEST (ScalableContainer, theHostsAnswerEndsTheToleranceOnceTheMessageThatBroughtItIsDone)
{
    struct Case
    {
        const char* name;
        bool answerWithinTheZoom; ///< a host that answers within the resize the zoom asks for
        juce::Point<int> answer;
    };

    // The content at 1020 x 768, zoomed to 75 %: 765 x 576 asked for.
    const Case cases[] = {
        {"exact, within the zoom", true, {765, 576}},
        {"exact, later", false, {765, 576}},
        {"a few pixels off, later", false, {766, 580}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Content content;
        content.setSize (1020, 768);
        ScalableContainer container (content);

        {
            const ScalableContainer::ContentSizeHold hold (container);
            container.setScaleFactor (0.75f, true);
            container.setSize (765, 576);

            if (c.answerWithinTheZoom)
                container.hostAnswered();
        }

        if (! c.answerWithinTheZoom)
        {
            // The window holding the container takes its size first, as a test host may do.
            container.hostAnswered();
            container.setSize (c.answer.x, c.answer.y);
        }

        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
        ASSERT_TRUE (drainPendingMessages());
        EXPECT_FALSE (container.isAwaitingHostAnswer());

        // A user's drag to a size within the tolerance is laid out to the pixel.
        container.setSize (762, 574);
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1016, 765));
    }
}

TEST (ScalableContainer, aSizeAFewPixelsOffWithoutAZoomAskedOfTheHostIsLaidOutToThePixel)
{
    // Hosts that give the editor a window slightly off its size, from the start or after a zoom
    // the editor made without asking them.
    const juce::Point<int> sizes[] = {{1014, 768}, {1026, 774}, {1012, 760}};

    for (const auto zoomFirst : {false, true})
    {
        for (const auto size : sizes)
        {
            Content content;
            content.setSize (zoomFirst ? 1360 : 1020, zoomFirst ? 1024 : 768);
            ScalableContainer container (content);

            if (zoomFirst)
            {
                container.setScaleFactor (0.75f);
                container.setSize (1020, 768);
                ASSERT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1360, 1024));
            }

            container.setSize (size.x, size.y);

            const auto scale = zoomFirst ? 0.75 : 1.0;
            EXPECT_EQ (content.getBounds(),
                       juce::Rectangle<int> (0, 0, (int) (size.x / scale), (int) (size.y / scale)))
                << size.toString() << (zoomFirst ? " after a zoom" : "");
        }
    }
}

TEST (ScalableContainer, aFactorOfZeroOrLessLeavesTheContentAsItWas)
{
    for (const auto factor : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE (factor);
        Content content;
        ScalableContainer container (content);
        container.setScaleFactor (2.0f);
        container.setSize (1000, 600);

        container.setScaleFactor (factor);
        container.setSize (800, 400);

        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
        EXPECT_EQ (content.getTransform(), juce::AffineTransform::scale (2.0f));
    }
}

TEST (ScalableContainer, anOwnedContentGoesWithTheContainer)
{
    juce::Component::SafePointer<juce::Component> watcher;
    {
        ScalableContainer container (std::make_unique<Content>());
        watcher = container.getContent();
        ASSERT_NE (watcher.getComponent(), nullptr);
    }

    EXPECT_EQ (watcher.getComponent(), nullptr);

    Content shown;
    {
        ScalableContainer container (shown);
    }

    EXPECT_EQ (shown.getParentComponent(), nullptr) << "a content owned elsewhere stays, detached";
}

TEST (WaitComponent, startsHiddenWithAHundredPixelSpinnerInItsCentre)
{
    SkinStore store;
    WaitComponent wait;
    wait.setSize (300, 201);

    EXPECT_FALSE (wait.isVisible());
    EXPECT_EQ (wait.getSpinner().getBounds(), juce::Rectangle<int> (100, 50, 100, 100));
    EXPECT_EQ (wait.getSpinner().findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));

    const auto picture = takeSnapshot (wait, "spinner");
    const auto text = store->getColour (Ids::FlatDesign__Text, {}, false);
    EXPECT_GT (pixelsOf (picture, text, wait.getSpinner().getBounds()), 100);
    EXPECT_EQ (pixelsOf (picture, text, picture.getBounds()),
               pixelsOf (picture, text, wait.getSpinner().getBounds()))
        << "nothing outside the spinner";
}

TEST (WaitComponent, twoHidesFromAWorkerThreadHideOnceAndStopTheSpinner)
{
    SkinStore store;
    WaitComponent wait;
    wait.setSize (300, 200);
    wait.setVisible (true);
    wait.getSpinner().startTimer (40);
    wait.getSpinner().timerCallback();

    VisibilityCounter visibility (wait);

    std::thread loader (
        [&]
        {
            wait.triggerAsyncUpdate();
            wait.triggerAsyncUpdate();
        });
    loader.join();

    ASSERT_TRUE (drainPendingMessages());
    EXPECT_FALSE (wait.isVisible());
    EXPECT_EQ (visibility.changes, 1);
    EXPECT_FALSE (wait.getSpinner().isTimerRunning());
    EXPECT_EQ (wait.getSpinner().angle, 0.0f);
    EXPECT_TRUE (wait.getSpinner().iconTransform.isIdentity());

    // A hide while hidden changes nothing that shows.
    wait.triggerAsyncUpdate();
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (visibility.changes, 1);
}

TEST (WaitComponent, aSkinChangeWhileHiddenStillRecoloursTheSpinner)
{
    SkinStore store;
    WaitComponent wait;
    wait.setSize (200, 200);
    ASSERT_FALSE (wait.isVisible());

    const juce::Colour newText (0xff3070f0);
    setSkinColour (store, Ids::FlatDesign__Text, newText);

    EXPECT_EQ (wait.getSpinner().findColour (juce::TextButton::textColourOffId), newText);
    const auto picture = takeSnapshot (wait, "changed skin");
    EXPECT_GT (pixelsOf (picture, newText, wait.getSpinner().getBounds()), 100);
}

TEST (WaitComponent, aHidePendingWhenTheIndicatorGoesIsDropped)
{
    SkinStore store;
    auto wait = std::make_unique<WaitComponent>();
    wait->setVisible (true);

    std::thread loader ([&] { wait->triggerAsyncUpdate(); });
    loader.join();
    wait.reset();

    EXPECT_TRUE (drainPendingMessages());
}
