/*
 * Checks where a ComponentContainer places its content, how it copes with content that is owned,
 * borrowed, missing or already deleted, and what it paints behind it. Settings are passed at
 * construction, the layout follows from the container's size, and the background colour comes from
 * the skin store at painting time. The painting tests therefore set a skin colour first and then
 * judge a snapshot, by single pixels, by pixel counts or against a reference drawing.
 */
#include "gui/looks/VantLookAndFeel.h"
#include "gui/widgets/ComponentContainerTemplateOwned.h"

#include "WidgetTestSupport.h"

#include "skins/SkinColourIds.h"

#include <cmath>

using namespace tovi::test;
using namespace tovi::test::widgets;
using namespace VantLib;
namespace Ids = VantLib::SkinColourIds;

namespace
{
struct Filled : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkorange); }
};

// The style is a plain int, which lets a test pass a number that is no known style. Fields not set
// here keep their defaults.
ComponentContainer::Settings skinned (int style, const juce::String& title = {}, float titleHeight = 0.0f)
{
    ComponentContainer::Settings settings;
    settings.backgroundStyle = style;
    settings.title = title;
    settings.titleHeight = titleHeight;
    settings.backgroundColourId = Ids::FlatDesign__Default_Background;
    return settings;
}

/** A grey 25 L* units lighter, worked out from the CIE definitions (grey keeps a* = b* = 0). */
juce::uint8 lighterGrey (juce::uint8 grey)
{
    // Traced for 0x80: the linear value is about 0.216 and the lightness about 53.6. Adding 25
    // gives 78.6, which converts back to a linear 0.542 and the byte 194. The sum is capped at
    // 100, so bright greys end at white.
    const auto toLinear = [] (double v)
    { return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
    const auto toGamma = [] (double v)
    { return v > 0.0031308 ? 1.055 * std::pow (v, 1.0 / 2.4) - 0.055 : 12.92 * v; };
    const auto y = toLinear (grey / 255.0);
    const auto fy = y > 0.008856 ? std::cbrt (y) : 7.787 * y + 16.0 / 116.0;
    const auto lightness = std::min (100.0, 116.0 * fy - 16.0 + 25.0);
    const auto f = (lightness + 16.0) / 116.0;
    const auto lighterY = f * f * f > 0.008856 ? f * f * f : (f - 16.0 / 116.0) / 7.787;
    return (juce::uint8) std::lround (std::clamp (toGamma (lighterY), 0.0, 1.0) * 255.0);
}
} // namespace

TEST (ComponentContainer, placesTheContentInsideMarginInsetAndTitleOrFittedAtItsAspect)
{
    struct Case
    {
        const char* what;
        ComponentContainer::Settings settings;
        juce::Rectangle<int> size;
        juce::Rectangle<int> content;
    };

    // Margin and inset add up to 30 on each side and the title takes 20 more at the top. In 300 x
    // 105 that leaves x = 30, y = 20 + 10 + 20 = 50, a width of 240 and a height of 105 - 60 - 20
    // = 25.
    auto inputBox = skinned (ComponentContainer::tab, "New Value:", 20.0f);
    inputBox.contentInset = juce::BorderSize<int> (10);
    inputBox.backgroundMargin = juce::BorderSize<int> (20);

    // The largest 2:1 area that fits is centred: 400 x 100 gives 200 x 100 at x = 100, and 100 x
    // 400 gives 100 x 50 at y = 175.
    auto aspect2 = skinned (0);
    aspect2.keepAspectRatio = true;
    aspect2.aspectRatio = 2.0;

    auto aspect0 = aspect2;
    aspect0.aspectRatio = 0.0;

    // BorderSize takes top, left, bottom, right, and the uneven numbers reveal swapped sides. The
    // aspect is fitted first, to 200 x 100 at x = 100, and the borders come off afterwards: 2 + 6
    // on the left, 1 + 5 at the top, 4 + 8 on the right, 3 + 7 at the bottom. The content itself
    // therefore ends up at 180 x 84, not at 2:1, and the title height is ignored.
    auto aspectWithBorders = aspect2;
    aspectWithBorders.contentInset = {1, 2, 3, 4};
    aspectWithBorders.backgroundMargin = {5, 6, 7, 8};
    aspectWithBorders.titleHeight = 30.0f;

    const std::vector<Case> cases{
        {"input box frame", inputBox, {0, 0, 300, 105}, {30, 50, 240, 25}},
        {"aspect 2, wider container", aspect2, {0, 0, 400, 100}, {100, 0, 200, 100}},
        {"aspect 2, taller container", aspect2, {0, 0, 100, 400}, {0, 175, 100, 50}},
        {"aspect 0 counts as 1", aspect0, {0, 0, 400, 100}, {150, 0, 100, 100}},
        {"aspect with borders, no title room",
         aspectWithBorders,
         {0, 0, 400, 100},
         {108, 6, 200 - 8 - 12, 100 - 6 - 10}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Declared before the container, which only borrows it here, so the content is still alive
        // when the container is destroyed.
        Filled content;
        ComponentContainer container (&content, c.settings);
        container.setBounds (c.size);

        EXPECT_EQ (content.getParentComponent(), &container);
        EXPECT_TRUE (content.isVisible());
        EXPECT_EQ (content.getBounds(), c.content);
    }
}

TEST (ComponentContainer, anOwnedContentGoesWithItAndAMissingOneIsNoTrouble)
{
    // A SafePointer turns null when its component is deleted, so it can be asked after the owner
    // has gone.
    juce::Component::SafePointer<juce::Component> watcher;
    {
        ComponentContainerTemplateOwned<Filled> container (std::make_unique<Filled>(), skinned (0));
        watcher = container.getOwnedComponent();
        ASSERT_NE (watcher.getComponent(), nullptr);
        EXPECT_EQ (container.getContent(), container.getOwnedComponent());
    }
    EXPECT_EQ (watcher.getComponent(), nullptr);

    Filled shown;
    {
        ComponentContainer container (&shown, skinned (0));
    }
    EXPECT_EQ (shown.getParentComponent(), nullptr) << "a content owned elsewhere stays";

    ComponentContainer empty (nullptr, skinned (ComponentContainer::gradient));
    empty.setSize (50, 50);
    takeSnapshot (empty, "no content");

    auto gone = std::make_unique<Filled>();
    ComponentContainer orphan (gone.get(), skinned (0));
    // The content dies between construction and the first layout. The container must notice this
    // by itself, since nobody tells it, and setSize must not touch the old pointer.
    gone.reset();
    orphan.setSize (80, 80);
    EXPECT_EQ (orphan.getContent(), nullptr);
}

TEST (ComponentContainer, theGradientStyleFadesFromALighterToneAndFillsFlatWithoutAFade)
{
    SkinStore store;
    setSkinColour (store, Ids::FlatDesign__Default_Background, juce::Colour (0xff808080));
    const auto light = lighterGrey (0x80);
    EXPECT_TRUE (isNear (ComponentContainer::getGradientHighlight (juce::Colour (0xff808080)),
                         juce::Colour (light, light, light), 1));
    EXPECT_EQ (ComponentContainer::getGradientHighlight (juce::Colour (0x40404040)).getAlpha(), 0x40);

    for (const auto fade : {0.0f, 40.0f})
    {
        SCOPED_TRACE (fade);
        auto settings = skinned (ComponentContainer::gradient);
        settings.highlightFadeLength = fade;
        settings.backgroundMargin = juce::BorderSize<int> (5);
        ComponentContainer container (nullptr, settings);
        container.setSize (200, 100);

        const auto picture = takeSnapshot (container, fade == 0.0f ? "flat" : "fade");
        // The margin of 5 puts the painted area at 5 to 195 by 5 to 95. This body lies 5 pixels
        // further in, so the comparison stays clear of the edges.
        const juce::Rectangle<int> body (10, 10, 180, 80);

        EXPECT_TRUE (isTransparent (picture.getClippedImage ({0, 0, 200, 5}))) << "the margin stays clear";

        if (fade == 0.0f)
        {
            EXPECT_EQ (pixelsOf (picture, juce::Colour (0xff808080), body, 0),
                       body.getWidth() * body.getHeight());
        }
        else
        {
            // The fade starts at the margin, y = 5, and ends 40 pixels lower at 45. Row 5
            // therefore has the lighter tone, rows 15 and 30 lie on the way down, and row 60 is
            // past the end.
            EXPECT_TRUE (isNear (picture.getPixelAt (100, 5), juce::Colour (light, light, light), 3));
            EXPECT_TRUE (isNear (picture.getPixelAt (100, 60), juce::Colour (0xff808080), 1))
                << "the skin colour below the fade";
            EXPECT_GT (picture.getPixelAt (100, 15).getBrightness(),
                       picture.getPixelAt (100, 30).getBrightness());
        }
    }
}

TEST (ComponentContainer, backgroundStylesDrawInTheSkinColourAndFollowIt)
{
    SkinStore store;
    setSkinColour (store, Ids::FlatDesign__Default_Background, juce::Colour (0xff2060a0));

    auto bevel = skinned (ComponentContainer::bevel);
    ComponentContainer container (nullptr, bevel);
    container.setSize (120, 60);

    auto picture = takeSnapshot (container, "bevel");
    EXPECT_EQ (picture.getPixelAt (60, 30), juce::Colour (0xff2060a0));
    EXPECT_NE (picture.getPixelAt (0, 30), juce::Colour (0xff2060a0)) << "the bevel's edge is shaded";

    // The container is not told about the change. The next snapshot has to show the new colour, so
    // the colour must not be stored at construction.
    setSkinColour (store, Ids::FlatDesign__Default_Background, juce::Colour (0xffa02020));
    picture = takeSnapshot (container, "bevel after a skin change");
    EXPECT_EQ (picture.getPixelAt (60, 30), juce::Colour (0xffa02020));

    for (const auto style : {ComponentContainer::tab, ComponentContainer::pressedTab})
    {
        SCOPED_TRACE (style);
        ComponentContainer tab (nullptr, skinned (style));
        tab.setSize (120, 60);
        const auto shot = takeSnapshot (tab, style == ComponentContainer::tab ? "tab" : "pressed tab");

        // The reference calls the same drawing method, so the comparison is about the shape, size,
        // colour and pressed flag the container passes on, not about how a tab looks.
        const auto reference = render (120, 60,
                                       [style] (juce::Graphics& g)
                                       {
                                           VantLookAndFeel look;
                                           look.drawTabShape (g, juce::Colour (0xffa02020), 0, 0, 120, 60, 3,
                                                              0, true, false, false, false, false, false,
                                                              style == ComponentContainer::pressedTab);
                                       });
        EXPECT_TRUE (samePixels (shot, reference));
    }

    ComponentContainer none (nullptr, skinned (7));
    none.setSize (50, 50);
    EXPECT_TRUE (isTransparent (takeSnapshot (none, "unknown style")));
}

TEST (ComponentContainer, theTitleIsBlackOnBrightAndWhiteOnDarkSkinColours)
{
    SkinStore store;

    // Pure red and pure yellow have the same HSB brightness but need different text colours, so
    // that value alone cannot decide between black and white.
    for (const auto& [skinColour, textColour] :
         std::vector<std::pair<juce::uint32, juce::Colour>>{{0xffe0e0e0, juce::Colours::black},
                                                            {0xff202020, juce::Colours::white},
                                                            {0xffff0000, juce::Colours::white},
                                                            {0xffffff00, juce::Colours::black}})
    {
        SCOPED_TRACE (juce::String::toHexString (skinColour));
        setSkinColour (store, Ids::FlatDesign__Default_Background, juce::Colour (skinColour));
        auto settings = skinned (ComponentContainer::gradient, "WWWWWWWW", 40.0f);
        settings.contentInset = juce::BorderSize<int> (4);
        ComponentContainer container (nullptr, settings);
        container.setSize (240, 100);

        const auto picture = takeSnapshot (container, "title " + juce::String::toHexString (skinColour));
        // The strip starts at the inset of 4 and is as high as the title, ending at 44. The check
        // for stray text starts at 50, clear of it.
        const juce::Rectangle<int> strip (4, 4, 232, 40);
        EXPECT_GT (pixelsOf (picture, textColour, strip, 8), 100);
        EXPECT_EQ (pixelsOf (picture, textColour, {0, 50, 240, 50}, 8), 0) << "nothing below the strip";
    }
}
