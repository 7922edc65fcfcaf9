// The wrapper the host holds: the probe editor shown at the stored zoom, its size and resize
// limits, resizes from either side, WaveLab's double step, and repaints on skin changes.

#include "EditorTestSupport.h"

#include "gui/frame/ScaleHelper.h"
#include "gui/widgets/PluginParameterAssociated.h"
#include "skins/SkinColourReference.h"
#include "support/ComponentSnapshot.h"

#include <cmath>
#include <limits>

using namespace tovi::test;
using namespace tovi::test::editor;
using tovi::test::widgets::DesktopHost;

namespace
{
/** The probe without frame or background, so that the wrapper's own painting shows. */
struct BareProbeEditor : public ProbeEditor
{
    explicit BareProbeEditor (juce::AudioProcessor* processorToUse)
        : ProbeEditor (processorToUse, false)
    {
        // An opaque child lets JUCE leave out painting whatever lies behind it, and the wrapper's
        // gradient would then be missing from the picture.
        setOpaque (false);
    }

    void paint (juce::Graphics&) override {}
};

/** The wrapper as the product paints it: a vertical gradient of two skin colours. */
struct GradientWrapper : public VantLib::ScaleAbleAudioProcessEditorWrapper<BareProbeEditor>
{
    using VantLib::ScaleAbleAudioProcessEditorWrapper<BareProbeEditor>::ScaleAbleAudioProcessEditorWrapper;

    void paint (juce::Graphics& g) override
    {
        // The gradient ends at a third of the height and its last colour carries on below, so the
        // lower two thirds are plainly the bottom colour; aSkinChangeRepaintsTheGradient counts on
        // that. Both colours are asked for at each paint, not kept from construction.
        g.setGradientFill (juce::ColourGradient::vertical (top.getColour(), 0.0f, bottom.getColour(),
                                                           (float) getHeight() / 3.0f));
        g.fillAll();
    }

    VantLib::SkinColourReference top{"FlatDesign__Surface_Gradient_1"};
    VantLib::SkinColourReference bottom{"FlatDesign__Surface_Gradient_2"};
};

/** Every size the wrapper takes, in order. */
struct SizeRecorder : public juce::ComponentListener
{
    explicit SizeRecorder (juce::Component& componentToWatch)
        : watched (componentToWatch)
    {
        watched.addComponentListener (this);
    }

    ~SizeRecorder() override { watched.removeComponentListener (this); }

    // The callback also comes for plain moves, which are left out. The size is read while the
    // callback runs, so a resize in two steps leaves two entries even when both happen inside one
    // call.
    void componentMovedOrResized (juce::Component& component, bool, bool wasResized) override
    {
        if (wasResized)
            sizes.push_back ({component.getWidth(), component.getHeight()});
    }

    // Held by reference and used again in the destructor, so the watched component has to outlive
    // the recorder; the tests declare the recorder after it.
    juce::Component& watched;
    std::vector<juce::Point<int>> sizes;
};

/** Sets a skin colour as a chosen skin does, and has the store announce it. */
void setSkinColour (VantLib::SkinDb::SkinStoreInternal& store, const char* colourId, juce::Colour colour)
{
    {
        // The lock covers only the change of the entry. The inner block ends before
        // coloursChanged(), so this function no longer holds the lock while the change is
        // announced.
        const juce::ScopedLock lock (store.getLock());
        auto& entry = store.findOrCreateEntry (colourId);
        entry.skinColour = colour;
        entry.colourInitialized = true;
    }

    store.coloursChanged();
}

// Call it before the wrapper is built, so that the identity is in place from construction on.
// Fields not set here keep the defaults of HostIdentity.
void pretendWaveLabHost (TestProcessor& processor)
{
    processor.setHostIdentityProvider (
        []
        {
            VantLib::HostIdentity identity;
            identity.hostType.type = juce::PluginHostType::SteinbergWavelab8;
            return identity;
        });
}

void pretendWrapper (TestProcessor& processor, juce::AudioProcessor::WrapperType wrapperType)
{
    // The type is captured by value because the provider is kept by the processor and can be
    // called after this function has returned.
    processor.setHostIdentityProvider (
        [wrapperType]
        {
            VantLib::HostIdentity identity;
            identity.wrapperType = wrapperType;
            return identity;
        });
}

/** The window a plug-in wrapper holds the editor in, a window of its own inside the host's, as
    JUCE's wrappers on Linux make it: it gives the editor its whole area, and a size change of the
    editor only asks the host, so that the holder keeps its size until something gives it one. */
struct Holder : public juce::Component
{
    explicit Holder (juce::Component& editorToHold)
        : editor (editorToHold)
    {
        allowDesktopWindows();
        addAndMakeVisible (editor);
        // The size comes before addToDesktop(), so the native window is made at the editor's size.
        // The call also runs resized(), which hands the editor the size it already has.
        setSize (editor.getWidth(), editor.getHeight());
        addToDesktop (0);
        setVisible (true);
    }

    ~Holder() override
    {
        // The native window goes first, then the editor is taken out of the child list; the editor
        // belongs to the test and outlives the holder.
        removeFromDesktop();
        removeChildComponent (&editor);
    }

    // Sizes pass downwards here and nowhere upwards: without a childBoundsChanged() override, an
    // editor that resizes itself leaves the holder as it was. A holder that follows the editor was
    // therefore resized by someone else.
    void resized() override { editor.setBounds (getLocalBounds()); }

    // Asks the native window, not the component, so that a test can tell whether both took a size.
    // It needs the peer that addToDesktop() makes.
    juce::Point<int> nativeSize() const
    {
        const auto bounds = getPeer()->getBounds();
        return {bounds.getWidth(), bounds.getHeight()};
    }

    juce::Component& editor;
};

// The rectangle serves as four numbers that compare and print in one go: x and y hold the minimum
// width and height, width and height the maximum ones.
juce::Rectangle<int> limitsOf (juce::ComponentBoundsConstrainer& constrainer)
{
    return {constrainer.getMinimumWidth(), constrainer.getMinimumHeight(), constrainer.getMaximumWidth(),
            constrainer.getMaximumHeight()};
}
} // namespace

TEST (ScaleWrapper, opensAtTheContentsSizeTimesTheStoredFactor)
{
    struct Case
    {
        juce::var stored; // void: absent
        float factor;
        juce::Point<int> size;
    };

    // A usable factor multiplies the content's 1020 x 768: at 0.75 that is 765 x 576, at 1.25 it
    // is 1275 x 960. Zero, a negative number, NaN and text all open at factor 1, just as an absent
    // value does.
    const Case cases[] = {
        {{}, 1.0f, {1020, 768}},     {0.75, 0.75f, {765, 576}},
        {1.25, 1.25f, {1275, 960}},  {0.0, 1.0f, {1020, 768}},
        {-1.0, 1.0f, {1020, 768}},   {std::numeric_limits<double>::quiet_NaN(), 1.0f, {1020, 768}},
        {"text", 1.0f, {1020, 768}},
    };

    for (const auto& c : cases)
    {
        EditorProduct product;

        // A void case writes nothing at all, so that the wrapper meets a file without the key.
        if (! c.stored.isVoid())
            product.file().setValue ("ScaleFactor", c.stored);

        ProbeWrapper wrapper (&product);
        auto& content = *wrapper.getContent();

        EXPECT_EQ (wrapper.getContainer()->getScaleFactor(), c.factor) << c.stored.toString();
        EXPECT_EQ (juce::Point<int> (wrapper.getWidth(), wrapper.getHeight()), c.size) << c.stored.toString();
        // The zoom belongs to the container alone: the content keeps its unscaled bounds whatever
        // the factor, while the container fills the wrapper.
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768)) << c.stored.toString();
        EXPECT_EQ (wrapper.getContainer()->getBounds(), wrapper.getLocalBounds());
    }
}

TEST (ScaleWrapper, anOversizedFactorStillOpensAUsableWindow)
{
    // Read as 200 %, drawn smaller where the display cannot hold that, at the editor's own size.
    EditorProduct product;
    product.file().setValue ("ScaleFactor", 100.0);
    ProbeWrapper wrapper (&product);
    DesktopHost host (wrapper);
    auto& content = *wrapper.getContent();
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The smallest of the three wins. On a user area of 1920 x 1080 the ratios are about 1.88 and
    // 1.406, so the factor is 1.40625 and the wrapper becomes 1434 x 1080, the width cut down from
    // 1434.375.
    const auto fits = juce::jmin (2.0, area.getWidth() / 1020.0, area.getHeight() / 768.0);
    const auto shown = wrapper.getContainer()->getScaleFactor();

    EXPECT_NEAR (shown, fits, 1.0e-6);
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
    EXPECT_EQ (wrapper.getWidth(), (int) (1020.0f * shown));
    EXPECT_EQ (wrapper.getHeight(), (int) (768.0f * shown));
}

TEST (ScaleWrapper, itsResizeLimitsAreTheContentsTimesTheFactor)
{
    struct Case
    {
        juce::var stored;
        juce::Rectangle<int> limits; ///< minimum width and height, maximum width and height
    };

    // The first row holds the content's own limits, the others are that row times the factor: 960
    // x 1.25 = 1200, 740 x 1.25 = 925, 1600 x 1.25 = 2000 and 2040 x 1.25 = 2550.
    const Case cases[] = {
        {{}, {960, 740, 1600, 2040}},
        {1.25, {1200, 925, 2000, 2550}},
        {0.5, {480, 370, 800, 1020}},
    };

    for (const auto& c : cases)
    {
        EditorProduct product;

        if (! c.stored.isVoid())
            product.file().setValue ("ScaleFactor", c.stored);

        ProbeWrapper wrapper (&product);
        auto* constraints = wrapper.getConstrainer();
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE (constraints, nullptr);
        EXPECT_EQ (limitsOf (*constraints), c.limits) << c.stored.toString();
        EXPECT_TRUE (wrapper.isResizable());
    }
}

TEST (ScaleWrapper, aHostResizeGivesTheContentTheUnscaledSizeWithoutBouncingBack)
{
    EditorProduct product;
    product.file().setValue ("ScaleFactor", 1.25);
    ProbeWrapper wrapper (&product);
    DesktopHost host (wrapper);
    // Whatever opening the editor has posted is delivered before the recorder starts, so that the
    // recorder sees just the resize made below.
    EXPECT_TRUE (drainPendingMessages());
    SizeRecorder recorder (wrapper);

    wrapper.setSize (1500, 1000);
    EXPECT_TRUE (drainPendingMessages());

    // 1500 / 1.25 = 1200 and 1000 / 1.25 = 800.
    EXPECT_EQ (wrapper.getContent()->getBounds(), juce::Rectangle<int> (0, 0, 1200, 800));
    // A single entry shows that the content's new size did not come back as another resize of the
    // wrapper, neither inside setSize() nor through a posted message.
    EXPECT_EQ (recorder.sizes, (std::vector<juce::Point<int>>{{1500, 1000}}));
    // The size is stored unscaled, as the content has it, and so does not depend on the zoom.
    EXPECT_EQ (product.independentState.getInt ("GuiWidth", 0), 1200);
    EXPECT_EQ (product.independentState.getInt ("GuiHeight", 0), 800);
}

TEST (ScaleWrapper, aZoomKeepsTheContentsSizeToThePixelAndStoresNoStepOnTheWay)
{
    EditorProduct product;
    product.independentState.setIntProperty ("GuiWidth", 1021);
    product.independentState.setIntProperty ("GuiHeight", 767);
    ProbeWrapper wrapper (&product);
    auto& content = *wrapper.getContent();
    ASSERT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1021, 767));
    // The recorder and the change count start after the stored size has been applied, so opening
    // the editor does not count as a change.
    SizeRecorder contentSizes (content);
    const auto changes = product.independentState.changeCount.load();

    // Odd sizes, which no factor but 1 and 2 maps to whole pixels and back.
    for (const auto factor : {0.75f, 1.25f, 1.5f, 0.5f, 2.0f, 1.0f})
    {
        // At 0.75 the wrapper becomes 765 x 575, cut down from 765.75 x 575.25. Working back from
        // 765 gives 765 / 0.75 = 1020, one pixel short of 1021, so the content's size must not be
        // derived from the wrapper's during a zoom.
        VantLib::ScaleHelper::setScaleFactor (&product.file(), factor, wrapper.getContainer(), false, false);
        EXPECT_TRUE (drainPendingMessages());

        EXPECT_EQ (wrapper.getContainer()->getScaleFactor(), factor);
        EXPECT_EQ (juce::Point<int> (wrapper.getWidth(), wrapper.getHeight()),
                   juce::Point<int> ((int) (1021.0f * factor), (int) (767.0f * factor)))
            << factor;
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1021, 767)) << factor;
    }

    // The message is evaluated only when the check fails, that is when the list has an entry, so
    // front() has something to return.
    EXPECT_TRUE (contentSizes.sizes.empty())
        << contentSizes.sizes.size() << " sizes, the first " << contentSizes.sizes.front().toString();
    // The count also catches a wrong size that was stored and then put right, which the two final
    // values below would hide.
    EXPECT_EQ (product.independentState.changeCount.load(), changes);
    EXPECT_EQ (product.independentState.getInt ("GuiWidth", 0), 1021);
    EXPECT_EQ (product.independentState.getInt ("GuiHeight", 0), 767);
}

TEST (ScaleWrapper, aSizeChangeOfTheContentResizesTheWrapperTwiceOnlyUnderWaveLab)
{
    struct Case
    {
        bool waveLab;
        float factor;
        std::vector<juce::Point<int>> sizes;
    };

    // The wrapper's size is the content's 1000 x 700 times the factor, so 750 x 525 at 0.75. In
    // the rows with the flag set, a size one pixel wider comes first, which makes the final one a
    // real change; the extra pixel is added after scaling.
    const Case cases[] = {
        {false, 1.0f, {{1000, 700}}},
        {true, 1.0f, {{1001, 700}, {1000, 700}}},
        {false, 0.75f, {{750, 525}}},
        {true, 0.75f, {{751, 525}, {750, 525}}},
    };

    for (const auto& c : cases)
    {
        EditorProduct product;
        product.file().setValue ("ScaleFactor", c.factor);

        if (c.waveLab)
            pretendWaveLabHost (product);

        ProbeWrapper wrapper (&product);
        SizeRecorder recorder (wrapper);

        // Nothing is drained before the check: both steps must have happened by the time setSize()
        // returns.
        wrapper.getContent()->setSize (1000, 700);

        EXPECT_EQ (recorder.sizes, c.sizes) << (c.waveLab ? "WaveLab " : "") << c.factor;
    }
}

TEST (ScaleWrapper, aSkinChangeRepaintsTheGradient)
{
    // The shared store lives as long as some pointer to it does. Holding one here keeps the
    // colours set before the wrapper exists.
    juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> store;
    const juce::Colour firstTop (0xff204060), firstBottom (0xff806040), laterTop (0xff10a010),
        laterBottom (0xffa01010);
    setSkinColour (*store, "FlatDesign__Surface_Gradient_1", firstTop);
    setSkinColour (*store, "FlatDesign__Surface_Gradient_2", firstBottom);
    // Delivers the announcements of the first colours now, so that the later ones are told apart
    // from them.
    EXPECT_TRUE (drainPendingMessages());

    EditorProduct product;
    GradientWrapper wrapper (&product);
    const auto height = wrapper.getHeight();

    const auto checkGradient = [&] (juce::Colour top, juce::Colour bottom, const char* name)
    {
        const auto picture = takeSnapshot (wrapper, name);
        EXPECT_EQ (countPixels (picture, {0, 0, wrapper.getWidth(), 1}, isColour (top)), wrapper.getWidth())
            << name;
        // Starts one row past the gradient's end. For a height of 768 that is row 257, and 768 -
        // 256 - 1 = 511 rows reach exactly to the bottom edge.
        const juce::Rectangle<int> below (0, height / 3 + 1, wrapper.getWidth(), height - height / 3 - 1);
        EXPECT_EQ (countPixels (picture, below, isColour (bottom)), below.getWidth() * below.getHeight())
            << name;
    };

    checkGradient (firstTop, firstBottom, "first");

    setSkinColour (*store, "FlatDesign__Surface_Gradient_1", laterTop);
    setSkinColour (*store, "FlatDesign__Surface_Gradient_2", laterBottom);
    EXPECT_TRUE (drainPendingMessages());

    // The same wrapper is painted again, not a new one, so colours fetched once at construction
    // would fail here.
    checkGradient (laterTop, laterBottom, "later");
}

TEST (ScaleWrapper, controlsAnswerTheParameterOfTheirNearestAssociatedParent)
{
    struct Associated : public juce::Component, public VantLib::PluginParameterAssociated
    {
    };

    EditorProduct product;
    ProbeWrapper wrapper (&product);
    // addChildComponent() takes no ownership. Locals die in reverse order, so insideInner goes
    // before inner, inner before outer, and all of them before the wrapper.
    Associated outer, inner;
    juce::Component plain, insideInner;
    outer.setParameterIndex (3);
    inner.setParameterIndex (7);
    wrapper.getContent()->addChildComponent (outer);
    outer.addChildComponent (inner);
    inner.addChildComponent (insideInner);
    wrapper.getContent()->addChildComponent (plain);

    // The search starts at the control itself and goes upwards: insideInner has no index and meets
    // inner's 7 before outer's 3, while inner and outer answer with their own. A control with no
    // associated parent gets -1.
    EXPECT_EQ (wrapper.getControlParameterIndex (insideInner), 7);
    EXPECT_EQ (wrapper.getControlParameterIndex (inner), 7);
    EXPECT_EQ (wrapper.getControlParameterIndex (outer), 3);
    EXPECT_EQ (wrapper.getControlParameterIndex (plain), -1);
}

TEST (ScaleWrapper, underTheVst2WrapperTheWindowHoldingTheEditorTakesItsSizeAtOnce)
{
    // JUCE's VST 2 wrapper resizes its window natively and takes the size itself only once the
    // X server reports it, and a paint before that puts the window back: Qtractor's window then
    // followed a zoom while the plug-in's did not. The VST3 wrapper sizes its window when the
    // host answers.
    using Size = juce::Point<int>;

    for (const auto wrapperType :
         {juce::AudioProcessor::wrapperType_VST, juce::AudioProcessor::wrapperType_VST3})
    {
        const auto vst2 = wrapperType == juce::AudioProcessor::wrapperType_VST;
        SCOPED_TRACE (vst2 ? "VST 2" : "VST3");
        EditorProduct product;
        product.file().setValue ("ScaleFactor", 1.0);
        // Set before the wrapper is built, like the stored factor.
        pretendWrapper (product, wrapperType);
        ProbeWrapper wrapper (&product);
        Holder holder (wrapper);
        EXPECT_TRUE (drainPendingMessages());

        for (const auto factor : {0.75f, 1.25f, 1.0f})
        {
            // No messages are drained between this call and the checks, since the point is what
            // has happened by the time it returns.
            VantLib::ScaleHelper::setScaleFactor (&product.file(), factor, wrapper.getContainer(), false,
                                                  false);

            const Size zoomed ((int) (1020.0f * factor), (int) (768.0f * factor));
            EXPECT_EQ (Size (wrapper.getWidth(), wrapper.getHeight()), zoomed) << factor;
            // Under VST3 the holder stays at the size it was made with, whatever the factor,
            // because nothing in this test answers as the host would.
            EXPECT_EQ (Size (holder.getWidth(), holder.getHeight()), vst2 ? zoomed : Size (1020, 768))
                << factor;
            EXPECT_EQ (holder.nativeSize(), vst2 ? zoomed : Size (1020, 768)) << factor;
            EXPECT_TRUE (drainPendingMessages());
        }

        // The content's own size change goes the same way.
        wrapper.getContent()->setSize (1000, 750);
        // The last factor was 1, so the content's 1000 x 750 is also the wrapper's size. The VST3
        // holder still has its first size, as no step of the loop changed it.
        EXPECT_EQ (Size (holder.getWidth(), holder.getHeight()), vst2 ? Size (1000, 750) : Size (1020, 768));
        EXPECT_EQ (holder.nativeSize(), vst2 ? Size (1000, 750) : Size (1020, 768));
    }
}
