#pragma once

// What the tests of the editor frame share: an editor-sized owner holding the frame on a product
// with a preset folder, the editor's own top-bar settings, plain logos, and the frame's overlays
// brought to rest.

#include "OverlayTestSupport.h"
#include "PresetBoxTestSupport.h"

#include "gui/WidgetTestSupport.h"
#include "gui/frame/PresetTreeContainer.h"
#include "gui/frame/StandardBasicGuiElements.h"
#include "gui/frame/StandardTopComponent.h"
#include "parameters/AudioParameterBoolWithChangeBroadcoaster.h"

#include <memory>

namespace tovi::test::frame
{

inline const juce::Colour logoColour (0xff10e020), extraLogoColour (0xffe01080);

/** A logo: a box of one colour. */
inline std::unique_ptr<juce::Drawable> makeLogo (float width, float height, juce::Colour colour)
{
    auto logo = std::make_unique<juce::DrawableRectangle>();
    logo->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (width, height)));
    logo->setFill (colour);
    return logo;
}

/** The product with a bypass switch that broadcasts its changes. */
struct BypassProduct : public PresetProduct
{
    BypassProduct()
    {
        addParameter (bypass = new VantLib::AudioParameterBoolWithChangeBroadcoaster (
                          juce::ParameterID ("BYPASS", 1), "Bypass", false));
        bypassParameter = bypass;
    }

    VantLib::AudioParameterBoolWithChangeBroadcoaster* bypass = nullptr;
};

/** The frame's settings as the product's editor makes them. */
struct FrameSettings
{
    int flags = 0;

    /** Logo at 12/5, right inset 14 and the 75 x 38 product logo with 12 pixels either side. */
    bool editorLayout = true;
};

/** An editor that owns the frame, as the product's editor does, and lays the overlays out whenever
    its size changes. */
struct FramedEditor : public juce::Component
{
    explicit FramedEditor (VantLib::VantAudioProcessor& product, FrameSettings settings = {},
                           int width = 1020, int height = 768)
    {
        allowDesktopWindows();
        frame = std::make_unique<VantLib::StandardBasicGuiElements> (&product, this, *logo, 34.0f,
                                                                     settings.flags, "Tovi3Preset", true, 1);

        if (settings.editorLayout)
        {
            auto& bar = topBar();
            bar.logoX = 12.0f;
            bar.logoY = 5.0f;
            bar.rightInset = 14;
            bar.extraLogoGap = 12;
            bar.setExtraLogo (makeLogo (75.0f, 38.0f, extraLogoColour), {0, 0, 75, 38});
        }

        setSize (width, height);
    }

    ~FramedEditor() override { frame.reset(); }

    void resized() override
    {
        if (frame != nullptr)
            frame->layoutOverlays();
    }

    VantLib::StandardTopComponent& topBar() { return *frame->topBar; }
    VantLib::PresetTreeContainer& overlay() { return *frame->presetContainer; }
    VantLib::PluginPresetBox& presetBox() { return overlay().getPresetBox(); }
    VantLib::MessageBox& messageBox() { return *frame->messageBox; }
    juce::Component* shown() { return frame->switcher.getCurrentComponent(); }

    /** The centre of a child of the top bar, in the editor's coordinates. */
    juce::Point<float> centreOf (juce::Component& topBarChild)
    {
        return getLocalArea (topBarChild.getParentComponent(), topBarChild.getBounds()).getCentre().toFloat();
    }

    std::unique_ptr<juce::Drawable> logo = makeLogo (120.0f, 34.0f, logoColour);
    std::unique_ptr<VantLib::StandardBasicGuiElements> frame;
};

/** The frame's overlays at rest: the switcher's slide ended, the lists rebuilt. */
inline void settleFrame (FramedEditor& editor)
{
    EXPECT_TRUE (drainPendingMessages());
    settle (editor.frame->switcher);
}

} // namespace tovi::test::frame
