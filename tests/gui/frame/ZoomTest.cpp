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
        addAndMakeVisible (container);
        setSize (container.getWidth(), container.getHeight());
        sizes.clear();
    }

    void resized() override
    {
        sizes.push_back ({getWidth(), getHeight()});
        container.setBounds (getLocalBounds());
    }

    /** The first two sizes asked for since the last call. */
    std::vector<juce::Point<int>> takeSizes()
    {
        auto taken = sizes;
        sizes.clear();
        taken.resize (juce::jmin<size_t> (taken.size(), 2));
        return taken;
    }

    VantLib::ScalableContainer container;
    std::vector<juce::Point<int>> sizes;
};

juce::PropertiesFile& propertiesOf (FrameProduct& product)
{
    return *product.pluginProperties.propertiesFile;
}

void pretendWaveLab (TestProcessor& processor)
{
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
            result.entries.add (e.text + (e.isTicked ? "*" : ""));
        }
    }

    return result;
}

/** Runs the action of a "Zoom" entry as choosing it does. */
void chooseZoomEntry (ZoomMenu& zoomMenu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator item (zoomMenu.menu); item.next();)
        for (juce::PopupMenu::MenuItemIterator entry (*item.getItem().subMenu); entry.next();)
            if (entry.getItem().text == text)
                entry.getItem().action();
}

juce::Rectangle<int> userArea()
{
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

TEST (Zoom, choosingTwoHundredPercentStoresItAndDoublesTheWrapperInTwoStepsWithinTheScreen)
{
    FrameProduct product;
    auto* editor = new ZoomProbeEditor (&product, true);
    ZoomProbeWrapper wrapper (product, std::unique_ptr<juce::Component> (editor));
    DesktopHost host (wrapper);
    auto zoomMenu = makeZoomMenu (editor);
    wrapper.takeSizes();

    chooseZoomEntry (zoomMenu, "200%");

    const auto area = userArea();
    const int width = juce::jmin (1800, area.getRight());
    const int height = juce::jmin (1200, area.getBottom());
    EXPECT_EQ (wrapper.takeSizes(),
               (std::vector<juce::Point<int>>{{width - 1, height - 1}, {width, height}}));
    EXPECT_EQ (propertiesOf (product).getDoubleValue ("ScaleFactor"), 2.0);
    EXPECT_EQ (wrapper.container.getScaleFactor(), 2.0f);
    EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (2.0f));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, width / 2, height / 2));
    EXPECT_EQ (makeZoomMenu (editor).entries[5], "200%*");
    EXPECT_TRUE (editor->isOpenGLRestartPending()) << "OpenGL comes back once the window has its size";
}

TEST (Zoom, theWrapperTakesTheContentTimesTheFactorWithinTheScreenAndTheEditorsMinimum)
{
    using Size = juce::Point<int>;

    struct Case
    {
        const char* name;
        float factor;
        bool limitToDisplay, waveLab, hasEditor, hasConstrainer;
        Size editorMinimum;
        Size size; ///< before the screen's limit
        bool limitedByScreen;
        Size zoomedMinimum; ///< below which the screen's limit never goes
    };

    const Case cases[] = {
        {"elsewhere", 2.0f, false, false, true, true, {400, 300}, {1800, 1200}, false, {}},
        {"in WaveLab", 2.0f, false, true, true, true, {400, 300}, {1800, 1200}, false, {}},
        {"limited by the screen", 2.0f, true, false, true, true, {400, 300}, {1800, 1200}, true, {800, 600}},
        {"never below the minimum",
         2.0f,
         true,
         false,
         true,
         true,
         {700, 550},
         {1800, 1200},
         true,
         {1400, 1100}},
        {"no constrainer: no screen limit", 2.0f, true, false, true, false, {}, {1800, 1200}, false, {}},
        {"no editor: no screen limit", 2.0f, true, false, false, false, {}, {1800, 1200}, false, {}},
        {"half", 0.5f, false, false, true, true, {400, 300}, {450, 300}, false, {}},
        {"half of the minimum", 0.5f, false, false, true, true, {960, 740}, {480, 370}, false, {}},
        {"no editor: at least 100 x 100", 0.1f, false, false, false, false, {}, {100, 100}, false, {}},
    };

    // The wrapper's top-left corner is at (100, 24) on the screen.
    const Size topLeft{100, 24};
    const auto area = userArea();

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

        content->setSize (900, 600);
        ZoomProbeWrapper wrapper (product, std::move (content));
        DesktopHost host (wrapper);
        wrapper.setTopLeftPosition (topLeft.x, topLeft.y);
        wrapper.takeSizes();

        ScaleHelper::setScaleFactor (&propertiesOf (product), c.factor, &wrapper.container, c.limitToDisplay,
                                     false);

        auto size = c.size;

        if (c.limitedByScreen)
            size = {juce::jmax (juce::jmin (size.x, area.getRight() - topLeft.x), c.zoomedMinimum.x),
                    juce::jmax (juce::jmin (size.y, area.getBottom() - topLeft.y), c.zoomedMinimum.y)};

        // First one pixel wider in WaveLab, one pixel smaller each way elsewhere.
        const auto firstStep = c.waveLab ? Size (size.x + 1, size.y) : size - Size (1, 1);
        EXPECT_EQ (wrapper.takeSizes(), (std::vector<Size>{firstStep, size})) << c.name;
        EXPECT_EQ (wrapper.container.getScaleFactor(), c.factor) << c.name;
        EXPECT_FLOAT_EQ ((float) propertiesOf (product).getDoubleValue ("ScaleFactor"), c.factor) << c.name;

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
    VantLib::ScalableContainer container{std::unique_ptr<juce::Component> (editor)};
    plainParent.setSize (300, 200);
    plainParent.addAndMakeVisible (container);
    container.setSize (900, 600);

    ScaleHelper::setScaleFactor (&properties, 0.75f, &container, true, false);
    EXPECT_EQ (properties.getDoubleValue ("ScaleFactor"), 0.75);
    EXPECT_EQ (plainParent.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_EQ (container.getBounds(), juce::Rectangle<int> (0, 0, 900, 600));
    EXPECT_EQ (container.getScaleFactor(), 0.75f);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1200, 800));

    ScaleHelper::setScaleFactor (nullptr, 1.25f, &container, true, false);
    EXPECT_EQ (properties.getDoubleValue ("ScaleFactor"), 0.75) << "nothing stored without properties";
    EXPECT_EQ (container.getScaleFactor(), 1.25f);
}
