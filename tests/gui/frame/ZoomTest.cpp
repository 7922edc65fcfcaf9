/*
 * Exercises how ScaleHelper reads the stored "ScaleFactor" property, builds the zoom sub-menu from
 * it and carries a chosen factor through to the container, the editor and the host-facing window.
 * The probes are nested as in a host: a wrapper window holds a ScalableContainer, which holds the
 * editor. The wrapper logs the sizes it is given, so a test can compare the sequence of requests
 * and not just the final size. Tests first empty that log with takeSizes(), once the window is in
 * place, and then zoom. Each test builds its own product, so a stored factor does not carry over
 * from one test to another.
 */
#include "OverlayTestSupport.h"

#include "gui/WidgetTestSupport.h"
#include "gui/frame/ScaleHelper.h"

#include <cmath>
#include <limits>

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using VantLib::ScaleHelper;

namespace
{
/** An editor of 900 x 600 whose constrainer, when it has one, asks for the given minimum. */
struct ZoomProbeEditor : public VantLib::VantAudioProcessorEditor
{
    ZoomProbeEditor (juce::AudioProcessor* processorToUse, bool hasConstrainer, int minimumWidth = 400,
                     int minimumHeight = 300)
        : VantLib::VantAudioProcessorEditor (processorToUse)
        , constrained (hasConstrainer)
    {
        constrainer.setMinimumSize (minimumWidth, minimumHeight);
        setSize (900, 600);

        // Only a zoom step's restart is looked at here, not the look at the setting on opening.
        getOpenGLSettingTimer().stopTimer();
    }

    // A null result stands for an editor without limits; the size tests use it to show that the
    // limit to the display is then not applied.
    juce::ComponentBoundsConstrainer* getConstrainer() override
    {
        return constrained ? &constrainer : nullptr;
    }

    void layoutContent() override {}

    const bool constrained;
    juce::ComponentBoundsConstrainer constrainer;
};

/** The host-facing window: a container over the content, filling it; records every size. */
struct ZoomProbeWrapper : public juce::AudioProcessorEditor
{
    ZoomProbeWrapper (juce::AudioProcessor& processorToUse, std::unique_ptr<juce::Component> content)
        : juce::AudioProcessorEditor (processorToUse)
        , container (std::move (content))
    {
        // The window copies its size from the container, so the content has to be sized before it
        // is handed to this constructor.
        addAndMakeVisible (container);
        setSize (container.getWidth(), container.getHeight());
        // The setSize() above has already come through resized(), so the log is emptied to begin
        // with the first size asked for after construction.
        sizes.clear();
    }

    void resized() override
    {
        sizes.push_back ({getWidth(), getHeight()});
        // The container follows each new window size, which is what lets a resize by the zoom
        // reach the content.
        container.setBounds (getLocalBounds());
    }

    /** The first two sizes asked for since the last call. */
    std::vector<juce::Point<int>> takeSizes()
    {
        // The log is emptied before the copy is cut to two, so sizes past the second are dropped
        // and do not turn up in the next call. The minimum keeps resize() from padding a shorter
        // list: one logged size comes back as one entry.
        auto taken = sizes;
        sizes.clear();
        taken.resize (juce::jmin<size_t> (taken.size(), 2));
        return taken;
    }

    // Takes over ownership of the content, so a raw pointer to the editor kept by a test is good
    // only while the wrapper lives.
    VantLib::ScalableContainer container;
    std::vector<juce::Point<int>> sizes;
};

// The reference points into the product and must not outlive it; the product has to have its
// properties file by then, as the pointer is followed unchecked.
juce::PropertiesFile& propertiesOf (FrameProduct& product)
{
    return *product.pluginProperties.propertiesFile;
}

void pretendWaveLab (TestProcessor& processor)
{
    // The provider captures nothing, so it can be called long after this function has returned.
    // Only the host type is set; the rest of the identity keeps its defaults.
    processor.setHostIdentityProvider (
        []
        {
            VantLib::HostIdentity identity;
            identity.hostType.type = juce::PluginHostType::SteinbergWavelabGeneric;
            return identity;
        });
}

/** The entries of the "Zoom" sub-menu: text, with "*" when ticked; and whether it is enabled. */
struct ZoomMenu
{
    juce::StringArray entries;
    bool enabled = false;
    juce::PopupMenu menu;
};

// The menu is built anew on each call from the state at that moment, so a test that changes the
// factor has to call this again to see the ticks move.
ZoomMenu makeZoomMenu (VantLib::VantAudioProcessorEditor* editor)
{
    ZoomMenu result;
    ScaleHelper::createScalePopup (result.menu, editor);

    for (juce::PopupMenu::MenuItemIterator item (result.menu); item.next();)
    {
        auto& zoom = item.getItem();
        EXPECT_EQ (zoom.text, "Zoom");
        EXPECT_NE (zoom.subMenu, nullptr);
        result.enabled = zoom.isEnabled;

        for (juce::PopupMenu::MenuItemIterator entry (*zoom.subMenu); entry.next();)
        {
            auto& e = entry.getItem();
            EXPECT_TRUE (e.isEnabled);
            // Folding the tick into the text lets one array comparison check wording, order and
            // ticks together.
            result.entries.add (e.text + (e.isTicked ? "*" : ""));
        }
    }

    return result;
}

/** Runs the action of a "Zoom" entry as choosing it does. */
void chooseZoomEntry (ZoomMenu& zoomMenu, const juce::String& text)
{
    // The action is called directly instead of showing the menu, so its effects can be checked in
    // the next statement. The text is given without the "*", which makeZoomMenu() adds only to its
    // own copies; a text that matches no entry runs nothing.
    for (juce::PopupMenu::MenuItemIterator item (zoomMenu.menu); item.next();)
        for (juce::PopupMenu::MenuItemIterator entry (*item.getItem().subMenu); entry.next();)
            if (entry.getItem().text == text)
                entry.getItem().action();
}

juce::Rectangle<int> userArea()
{
    // The user area leaves out what the desktop reserves, such as a task bar, so its corners can
    // differ from those of the screen.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
}

} // namespace

TEST (Zoom, theStoredFactorReadsAsOneWhenUnusableAndWithinHalfToDouble)
{
    struct Case
    {
        juce::var stored;
        float expected;
    };

    // Values that make no sense as a factor read as 1, while a positive finite one is clamped: 0.3
    // becomes 0.5 and 1.0e9 becomes 2. Infinity belongs to the first kind, so it gives 1 and not
    // 2.
    const Case cases[] = {
        {0.0, 1.0f},
        {-1.0, 1.0f},
        {std::numeric_limits<double>::quiet_NaN(), 1.0f},
        {std::numeric_limits<double>::infinity(), 1.0f},
        {1.0e9, 2.0f},
        {"abc", 1.0f},
        {0.3, 0.5f},
        {1.3, 1.3f},
        {1.25, 1.25f},
        {0.75, 0.75f},
    };

    FrameProduct product;
    auto& properties = propertiesOf (product);
    // This has to come before the loop, which writes the key and then overwrites it from case to
    // case in the same product.
    EXPECT_EQ (ScaleHelper::getStoredScaleFactor (properties), 1.0f) << "absent";

    for (const auto& c : cases)
    {
        properties.setValue ("ScaleFactor", c.stored);
        EXPECT_EQ (ScaleHelper::getStoredScaleFactor (properties), c.expected) << c.stored.toString();
    }
}

TEST (Zoom, theMenuTicksOnlyTheLevelStoredExactly)
{
    struct Case
    {
        juce::var stored; // void: absent
        juce::StringArray entries;
    };

    // A factor between two levels, such as 1.3, ticks nothing instead of being rounded to 125%. An
    // absent value ticks 100%, and the text "2" is read as a number and ticks 200%.
    const Case cases[] = {
        {{}, juce::StringArray ("50%", "75%", "100%*", "125%", "150%", "200%")},
        {1.25, juce::StringArray ("50%", "75%", "100%", "125%*", "150%", "200%")},
        {1.3, juce::StringArray ("50%", "75%", "100%", "125%", "150%", "200%")},
        {0.5, juce::StringArray ("50%*", "75%", "100%", "125%", "150%", "200%")},
        {"2", juce::StringArray ("50%", "75%", "100%", "125%", "150%", "200%*")},
    };

    for (const auto& c : cases)
    {
        FrameProduct product;

        // Storing a void value would create the key, so the absent case must not call setValue()
        // at all.
        if (! c.stored.isVoid())
            propertiesOf (product).setValue ("ScaleFactor", c.stored);

        ZoomProbeEditor editor (&product, true);
        const auto zoomMenu = makeZoomMenu (&editor);
        EXPECT_TRUE (zoomMenu.enabled);
        EXPECT_EQ (zoomMenu.entries, c.entries) << c.stored.toString();
    }
}

TEST (Zoom, withoutPropertiesTheMenuIsEmptyAndDisabled)
{
    // There are two ways to have no properties: a processor that offers none, and no processor at
    // all.
    TestProcessor withoutProperties;
    ZoomProbeEditor editor (&withoutProperties, true);
    ZoomProbeEditor withoutProcessor (nullptr, true);

    for (auto* e : {&editor, &withoutProcessor})
    {
        const auto zoomMenu = makeZoomMenu (e);
        EXPECT_FALSE (zoomMenu.enabled);
        EXPECT_TRUE (zoomMenu.entries.isEmpty());
    }
}

TEST (Zoom, choosingAnEntryStoresItAndAsksTheHostForTheZoomedSizeOnce)
{
    FrameProduct product;
    // The wrapper's container becomes the owner on the next line; this pointer is kept only to
    // look at the editor.
    auto* editor = new ZoomProbeEditor (&product, true);
    ZoomProbeWrapper wrapper (product, std::unique_ptr<juce::Component> (editor));
    DesktopHost host (wrapper);
    auto zoomMenu = makeZoomMenu (editor);
    // Drops the sizes that came from putting the window on the desktop, so that what follows is
    // due to the choice alone.
    wrapper.takeSizes();

    // The choice runs from the menu's action through the stored property and the container to the
    // window: 900 x 600 at 1.25 makes 1125 x 750.
    chooseZoomEntry (zoomMenu, "125%");

    // A size one pixel off asked first, as this once did, may be where a host's window ends.
    EXPECT_EQ (wrapper.takeSizes(), (std::vector<juce::Point<int>>{{1125, 750}}));
    EXPECT_EQ (propertiesOf (product).getDoubleValue ("ScaleFactor"), 1.25);
    EXPECT_EQ (wrapper.container.getScaleFactor(), 1.25f);
    // Zooming is a transform and not a new size: the editor is still laid out at 900 x 600 while
    // the window around it grows.
    EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (1.25f));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 600));
    // Index 3 is the fourth level, after 50%, 75% and 100%. The menu made earlier would still show
    // the old tick.
    EXPECT_EQ (makeZoomMenu (editor).entries[3], "125%*");
    EXPECT_TRUE (editor->isOpenGLRestartPending()) << "OpenGL comes back once the window has its size";
}

TEST (Zoom, aZoomTheScreenCannotHoldDrawsTheEditorAtTheLargestFactorThatFitsAndKeepsItsSize)
{
    using Size = juce::Point<int>;

    struct Case
    {
        float factor;
        Size fromBottomRight; ///< where the wrapper's top-left corner is, from the area's corner
        float shownFactor;    ///< 0: the largest that fits
    };

    // The editor is 900 x 600 (at least 400 x 300).
    const Case cases[] = {
        {2.0f, {1000, 500}, 0.0f},   // the height limits: 500 / 600
        {2.0f, {600, 900}, 0.0f},    // the width limits: 600 / 900
        {1.5f, {1000, 600}, 0.0f},   // both short, the height more
        {2.0f, {300, 200}, 0.5f},    // never below the smallest zoom
        {1.25f, {1200, 800}, 1.25f}, // room enough
    };

    // The smaller ratio decides: 1000 / 900 = 1.11 and 500 / 600 = 0.83 give 0.83. In the fourth
    // case both ratios are 0.33, which is raised to 0.5, so the window of 450 x 300 reaches beyond
    // its room. In the last both are 1.33, so 1.25 is left as it is.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.factor) + " from " + c.fromBottomRight.toString());
        FrameProduct product;
        auto* editor = new ZoomProbeEditor (&product, true);
        ZoomProbeWrapper wrapper (product, std::unique_ptr<juce::Component> (editor));
        DesktopHost host (wrapper);
        const auto area = userArea();
        // The room runs from the window's top-left corner to the bottom-right corner of the user
        // area, so a corner placed 1000 and 500 pixels before it leaves exactly 1000 x 500.
        const Size topLeft (area.getRight() - c.fromBottomRight.x, area.getBottom() - c.fromBottomRight.y);

        // On a small display the corner would fall outside the area. The skip leaves the whole
        // test, so the cases after this one are not run either.
        if (topLeft.x < area.getX() || topLeft.y < area.getY())
            GTEST_SKIP() << "display too small: " << area.toString();

        // The window has to be in place before the zoom, because the room depends on where its
        // corner is.
        wrapper.setTopLeftPosition (topLeft.x, topLeft.y);
        wrapper.takeSizes();

        // The fourth argument asks for the limit to the display, the last one for the OpenGL
        // restart, which is not wanted here.
        ScaleHelper::setScaleFactor (&propertiesOf (product), c.factor, &wrapper.container, true, false);

        // The largest factor at which 900 x 600 fits the room, computed in double precision.
        const auto fits = juce::jmin (c.fromBottomRight.x / 900.0, c.fromBottomRight.y / 600.0);
        const auto expected = c.shownFactor > 0.0f ? (double) c.shownFactor : fits;
        const auto shown = (double) wrapper.container.getScaleFactor();
        EXPECT_NEAR (shown, expected, 1.0e-6);

        // The editor keeps its size and is drawn at the factor; the wrapper holds exactly that.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 600));
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale ((float) shown));
        // The window has whole pixels, so one pixel is allowed for rounding; 500 / 600 gives 750 x
        // 500.
        EXPECT_NEAR (wrapper.getWidth(), 900.0 * expected, 1.0);
        EXPECT_NEAR (wrapper.getHeight(), 600.0 * expected, 1.0);

        if (c.shownFactor == 0.0f)
        {
            // No tolerance here: rounding must not push the window past the area, not even by one
            // pixel.
            EXPECT_LE (wrapper.getWidth(), c.fromBottomRight.x);
            EXPECT_LE (wrapper.getHeight(), c.fromBottomRight.y);
        }

        // The stored value is the request and not what is shown: with 2.0 drawn at 0.83 the
        // property stays 2 and the menu ticks 200%.
        EXPECT_FLOAT_EQ ((float) propertiesOf (product).getDoubleValue ("ScaleFactor"), c.factor)
            << "the chosen zoom is stored";
        EXPECT_TRUE (
            makeZoomMenu (editor).entries.contains (juce::String (juce::roundToInt (c.factor * 100)) + "%*"));
    }
}

TEST (Zoom, theWrapperTakesTheContentTimesTheFactorAndTheEditorsMinimum)
{
    using Size = juce::Point<int>;

    struct Case
    {
        const char* name;
        float factor;
        bool limitToDisplay, waveLab, hasEditor, hasConstrainer;
        Size editorMinimum;
        Size size;
    };

    // The wrapper's top-left corner is at (100, 24), where every size here fits the display.
    const Case cases[] = {
        {"elsewhere", 1.25f, false, false, true, true, {400, 300}, {1125, 750}},
        {"in WaveLab", 1.25f, false, true, true, true, {400, 300}, {1125, 750}},
        {"within the display", 1.25f, true, false, true, true, {400, 300}, {1125, 750}},
        {"no constrainer: no display limit", 2.0f, true, false, true, false, {}, {1800, 1200}},
        {"no editor: no display limit", 2.0f, true, false, false, false, {}, {1800, 1200}},
        {"half", 0.5f, false, false, true, true, {400, 300}, {450, 300}},
        {"half of the minimum", 0.5f, false, false, true, true, {960, 740}, {480, 370}},
        {"no editor: at least 100 x 100", 0.1f, false, false, false, false, {}, {100, 100}},
    };

    const Size topLeft{100, 24};

    // The size is the content times the factor, but at least the editor's minimum times the
    // factor: {960, 740} at 0.5 gives 480 x 370, more than the content's 450 x 300. Without an
    // editor the floor is 100 x 100, which replaces 90 x 60 at 0.1.
    for (const auto& c : cases)
    {
        FrameProduct product;

        if (c.waveLab)
            pretendWaveLab (product);

        std::unique_ptr<juce::Component> content;

        if (c.hasEditor)
            content = std::make_unique<ZoomProbeEditor> (&product, c.hasConstrainer, c.editorMinimum.x,
                                                         c.editorMinimum.y);
        else
            content = std::make_unique<juce::Component>();

        // A plain component starts out empty, unlike the probe editor, which sizes itself, so both
        // kinds get their size before the wrapper copies it.
        content->setSize (900, 600);
        ZoomProbeWrapper wrapper (product, std::move (content));
        DesktopHost host (wrapper);
        wrapper.setTopLeftPosition (topLeft.x, topLeft.y);
        wrapper.takeSizes();

        ScaleHelper::setScaleFactor (&propertiesOf (product), c.factor, &wrapper.container, c.limitToDisplay,
                                     false);

        // First one pixel wider in WaveLab, so that it notices; elsewhere only the size.
        const auto asked =
            c.waveLab ? std::vector<Size>{Size (c.size.x + 1, c.size.y), c.size} : std::vector<Size>{c.size};
        EXPECT_EQ (wrapper.takeSizes(), asked) << c.name;
        // Even 0.1 is applied and stored unchanged; the range from 0.5 to 2 is enforced when the
        // stored value is read.
        EXPECT_EQ (wrapper.container.getScaleFactor(), c.factor) << c.name;
        EXPECT_FLOAT_EQ ((float) propertiesOf (product).getDoubleValue ("ScaleFactor"), c.factor) << c.name;

        // The content now belongs to the container, so it is fetched from there; for the plain
        // component the cast gives null and there is no OpenGL state to check.
        if (auto* editor = dynamic_cast<ZoomProbeEditor*> (wrapper.container.getContent()))
        {
            EXPECT_FALSE (editor->isOpenGLRestartPending()) << "not asked to restart OpenGL";
        }
    }
}

TEST (Zoom, withoutAWrapperOrAContainerTheFactorIsOnlyStoredAndScaled)
{
    FrameProduct product;
    auto& properties = propertiesOf (product);

    ScaleHelper::setScaleFactor (&properties, 1.5f, nullptr, true, true);
    EXPECT_EQ (properties.getDoubleValue ("ScaleFactor"), 1.5);

    juce::Component plainParent;
    auto* editor = new ZoomProbeEditor (&product, true);
    // The parent is a plain component and not a plug-in window, so no size may be asked for:
    // parent and container must both stay as they are.
    VantLib::ScalableContainer container{std::unique_ptr<juce::Component> (editor)};
    plainParent.setSize (300, 200);
    plainParent.addAndMakeVisible (container);
    container.setSize (900, 600);

    ScaleHelper::setScaleFactor (&properties, 0.75f, &container, true, false);
    EXPECT_EQ (properties.getDoubleValue ("ScaleFactor"), 0.75);
    EXPECT_EQ (plainParent.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_EQ (container.getBounds(), juce::Rectangle<int> (0, 0, 900, 600));
    EXPECT_EQ (container.getScaleFactor(), 0.75f);
    // With the container's size fixed, the editor changes instead: 900 / 0.75 = 1200 and 600 /
    // 0.75 = 800, which drawn at 0.75 fill the container exactly.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1200, 800));

    ScaleHelper::setScaleFactor (nullptr, 1.25f, &container, true, false);
    EXPECT_EQ (properties.getDoubleValue ("ScaleFactor"), 0.75) << "nothing stored without properties";
    EXPECT_EQ (container.getScaleFactor(), 1.25f);
}
