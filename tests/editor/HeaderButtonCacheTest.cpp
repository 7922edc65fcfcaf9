/*
 * Proves that the image caches on the equalizer frame's header buttons save painting without
 * changing a pixel. Most checks paint a button twice over the same noise, once through its cache
 * and once directly, and count the pixels that differ. The cache's own count of painted images
 * then tells whether it reused its image, painted a new one or stayed out of the way. The last
 * test does the same with snapshots of the whole frame while the spectrum repaints.
 */
#include "editor/PanelTestSupport.h"

#include "gui/widgets/UnscaledPaintCache.h"
#include "skins/SkinColourIds.h"
#include "support/ComponentSnapshot.h"

#include <vector>

using namespace tovi::test::reverbeditor;

namespace
{
/** Opaque pixels of random colours, standing for the live spectrum below the buttons. */
juce::Image headerCacheNoise (int width, int height, int seed)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    // The seed fixes the pixels, so a failure can be repeated with the same background.
    juce::Random random (seed);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));

    return image;
}

/** The button painted over a background, through its cache or as if it had none. */
juce::Image headerCachePainted (juce::Component& button, const juce::Image& background, bool throughCache,
                                float scale = 1.0f)
{
    // A plain copy of a juce::Image shares its pixels, so painting without createCopy() would
    // spoil the background for the next call.
    auto image = background.createCopy();
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    // paintEntireComponent() goes past the cache, and its false argument keeps the component's
    // alpha in force, which the translucent case needs for a fair comparison.
    if (throughCache)
        button.getCachedComponentImage()->paint (g);
    else
        button.paintEntireComponent (g, false);

    return image;
}

int headerCacheDifferingPixels (const juce::Image& a, const juce::Image& b)
{
    // Walks the area of the first image, so both should have the same size: whatever the second
    // has beyond it is not counted.
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return differing;
}

VantLib::UnscaledPaintCache* headerCacheOf (juce::Component& button)
{
    // Gives null both for a button without a cache and for one with a cache of another kind.
    return dynamic_cast<VantLib::UnscaledPaintCache*> (button.getCachedComponentImage());
}

std::vector<juce::Button*> equalizerHeaderButtons (Tovi3AudioProcessorEditor& editor)
{
    auto& frame = editor.getEqualizerFrame();
    return {frame.getOnOffButton(), frame.getMinMaxButton(), frame.getOptionsButton()};
}
} // namespace

TEST (HeaderButtonCache, overTheSpectrumTheHeaderButtonsDrawTheVeryPixelsOfTheirDirectPainting)
{
    EditorHarness harness;
    auto& editor = harness.editor();

    // Only the overlay frame's buttons lie over content that changes with every frame.
    EXPECT_EQ (editor.getDampingFrame().getOnOffButton()->getCachedComponentImage(), nullptr);
    EXPECT_EQ (editor.getBrowserFrame().getOptionsButton()->getCachedComponentImage(), nullptr);

    const juce::Button::ButtonState states[] = {juce::Button::buttonNormal, juce::Button::buttonOver,
                                                juce::Button::buttonDown};

    for (auto* button : equalizerHeaderButtons (editor))
    {
        ASSERT_NE (button, nullptr);
        auto* cache = headerCacheOf (*button);
        ASSERT_NE (cache, nullptr);

        for (const auto toggled : {false, true})
            for (const auto state : states)
            {
                // Without a notification the toggle changes only the button's look and does not
                // set off what a user's click on it would.
                button->setToggleState (toggled, juce::dontSendNotification);
                button->setState (state);
                // Read before the first painting in this state, so that the difference covers just
                // the loop below: four paintings through the cache and four direct ones, which may
                // add one image in all.
                const auto imagesBefore = cache->getImagesPainted();

                for (int seed = 1; seed <= 4; ++seed)
                {
                    const auto background = headerCacheNoise (button->getWidth(), button->getHeight(), seed);
                    const auto cached = headerCachePainted (*button, background, true);
                    EXPECT_EQ (
                        headerCacheDifferingPixels (cached, headerCachePainted (*button, background, false)),
                        0)
                        << button->getName() << " toggled " << toggled << " state " << (int) state;
                    // Guards the comparison above, which would also hold if neither way of
                    // painting drew anything.
                    EXPECT_GT (headerCacheDifferingPixels (cached, background), 0);
                }

                // Four backgrounds, one painting of the button; its icon comes from the image.
                EXPECT_EQ (cache->getImagesPainted(), imagesBefore + 1);
                EXPECT_TRUE (cache->paintsEdgesAlone());
            }

        button->setState (juce::Button::buttonNormal);
    }
}

TEST (HeaderButtonCache, aSkinSwitchTheBypassAHoverAndANewSizeReachTheCachedButtons)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    tovi::test::SkinStore store;
    auto& onOff = *editor.getEqualizerFrame().getOnOffButton();
    auto& bypass = parameterOf (*harness.processor, "EQBYPASS");
    // The margin of 4 px leaves room for the size change below, which adds 4 px in width and 2 px
    // in height, so one background serves every step.
    const auto background = headerCacheNoise (onOff.getWidth() + 4, onOff.getHeight() + 4, 7);

    // Fills the cache first, so that each change below meets an image that is already out of date.
    auto shown = headerCachePainted (onOff, background, true);
    ASSERT_TRUE (headerCacheOf (onOff)->holdsImage());

    struct Change
    {
        const char* what;
        std::function<void()> make;
    };

    const Change changes[] = {
        {"button colour of the skin",
         [&store]
         {
             tovi::test::widgets::setSkinColour (
                 store, VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Gradient_1,
                 juce::Colour (0xff2080c0));
         }},
        {"icon colour of the skin",
         [&store]
         {
             tovi::test::widgets::setSkinColour (
                 store, VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Text, juce::Colour (0xffe0e020));
         }},
        {"bypass",
         [&bypass]
         {
             // Moves the parameter to the other side of 0.5, whichever side it starts on, so the
             // button's look has to change.
             bypass.setValueNotifyingHost (bypass.getValue() < 0.5f ? 1.0f : 0.0f);
             tovi::test::drainPendingMessages();
         }},
        {"hover", [&onOff] { onOff.setState (juce::Button::buttonOver); }},
        {"size",
         [&onOff] {
             onOff.setBounds (
                 onOff.getBounds().withSizeKeepingCentre (onOff.getWidth() + 4, onOff.getHeight() + 2));
         }},
    };

    // The changes add up, and their order matters little because each result is compared with the
    // one just before it, not with the first.
    for (const auto& change : changes)
    {
        change.make();
        const auto cached = headerCachePainted (onOff, background, true);
        EXPECT_EQ (headerCacheDifferingPixels (cached, headerCachePainted (onOff, background, false)), 0)
            << change.what;
        // Equality with direct painting is not enough: a change that altered nothing would pass it
        // too. The picture must also differ from the last one shown.
        EXPECT_GT (headerCacheDifferingPixels (cached, shown), 0) << change.what;
        shown = cached;
    }

    onOff.setState (juce::Button::buttonNormal);
}

TEST (HeaderButtonCache, aScaledOrTranslucentButtonPaintsDirectlyWithoutAnImage)
{
    EditorHarness harness;
    auto& options = *harness.editor().getEqualizerFrame().getOptionsButton();
    auto& cache = *headerCacheOf (options);
    // Three times the button's size holds the largest scale used: a button 20 px wide gets 60 px
    // and covers 40 at a scale of 2.
    const auto background = headerCacheNoise (3 * options.getWidth(), 3 * options.getHeight(), 3);
    const auto imagesBefore = cache.getImagesPainted();

    for (const auto scale : {1.5f, 0.75f, 2.0f})
        EXPECT_EQ (headerCacheDifferingPixels (headerCachePainted (options, background, true, scale),
                                               headerCachePainted (options, background, false, scale)),
                   0)
            << scale;

    options.setAlpha (0.5f);
    EXPECT_EQ (headerCacheDifferingPixels (headerCachePainted (options, background, true),
                                           headerCachePainted (options, background, false)),
               0);
    // Four paintings went through the cache, three scaled and one translucent, and none may have
    // made an image.
    EXPECT_EQ (cache.getImagesPainted(), imagesBefore);
    options.setAlpha (1.0f);
}

TEST (HeaderButtonCache, repaintsOfTheSpectrumShowTheSameFrameAndPaintNoButtonAgain)
{
    EditorHarness harness;
    auto& frame = harness.editor().getEqualizerFrame();
    auto& spectrum = eqPanelOf (harness).getDiagram().getSpectrumDisplay();
    // Changes still queued from opening the editor must land before the reference frame is taken,
    // or a later snapshot could differ because of them.
    tovi::test::drainPendingMessages();

    const auto first = tovi::test::takeSnapshot (frame, "equalizer header buttons cached");
    // Counted after the first snapshot, so the painting that fills the caches is part of the
    // starting value. The order is that of equalizerHeaderButtons(), which the check after the
    // loop relies on.
    std::vector<int> imagesPainted;

    for (auto* button : equalizerHeaderButtons (harness.editor()))
        imagesPainted.push_back (headerCacheOf (*button)->getImagesPainted());

    for (int frameNumber = 0; frameNumber < 3; ++frameNumber)
    {
        // No audio is played here, so the spectrum itself draws the same again and any difference
        // would come from the buttons.
        spectrum.repaint();
        EXPECT_EQ (headerCacheDifferingPixels (
                       tovi::test::takeSnapshot (frame, "equalizer header buttons cached"), first),
                   0);
    }

    for (size_t i = 0; i < imagesPainted.size(); ++i)
        EXPECT_EQ (headerCacheOf (*equalizerHeaderButtons (harness.editor())[i])->getImagesPainted(),
                   imagesPainted[i]);

    // Without their caches the buttons draw the same frame.
    for (auto* button : equalizerHeaderButtons (harness.editor()))
        button->setCachedComponentImage (nullptr);

    // Setting a null image deleted the caches, so this comparison has to follow the reading of
    // their counts.
    EXPECT_EQ (headerCacheDifferingPixels (
                   tovi::test::takeSnapshot (frame, "equalizer header buttons direct"), first),
               0);
}
