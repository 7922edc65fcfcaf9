#pragma once

// What the meter tests share: the skin's meter colours, bars described without drawing, and a
// repaint counter that sees a component's repaint requests as they are made.

#include "gui/analyzer/VuMeterComponent.h"

#include "skins/SkinTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tovi::test::meters
{

/** The skin's meter colours as the store holds them. */
struct MeterColours
{
    explicit MeterColours (SkinStore& store)
        : background (shownColour (*store, "FlatDesign_Level_Meter_Background"))
        , green (shownColour (*store, "FlatDesign_Level_Meter_Green"))
        , yellow (shownColour (*store, "FlatDesign_Level_Meter_Yellow"))
        , red (shownColour (*store, "FlatDesign_Level_Meter_Red"))
    {
    }

    juce::Colour background, green, yellow, red;
};

/** One layer of a frame, as plain values. */
struct LayerShapes
{
    juce::Colour colour;
    std::vector<juce::Rectangle<float>> rectangles, ellipses, diamonds;
};

/** Describes one frame of a bar of its present size and returns its layers. */
inline std::vector<LayerShapes> describe (VantLib::VuMeterComponent& bar)
{
    const juce::ScopedLock sl (bar.getRenderLock());
    bar.buildFrame (bar.getWidth(), bar.getHeight());
    std::vector<LayerShapes> result;

    for (int i = 0; i < bar.getNumLayersInFrame(); ++i)
    {
        const auto& layer = bar.getLayer (i);
        result.push_back ({layer.colour, layer.rectangles, layer.ellipses, layer.diamonds});
    }

    return result;
}

/** The rectangles of all layers in a colour, in order. */
inline std::vector<juce::Rectangle<float>> rectanglesIn (const std::vector<LayerShapes>& layers,
                                                         juce::Colour colour)
{
    std::vector<juce::Rectangle<float>> found;

    for (const auto& layer : layers)
        if (layer.colour == colour)
            found.insert (found.end(), layer.rectangles.begin(), layer.rectangles.end());

    return found;
}

/** Counts a component's repaint requests as they are made (the component must be visible); the
    component owns it. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return count(); }
    bool invalidate (const juce::Rectangle<int>&) override { return count(); }
    void releaseResources() override {}

    int requests = 0;

private:
    bool count()
    {
        ++requests;
        return false;
    }
};

/** Hands the component a repaint counter, starting at 0. */
inline RepaintCounter& countRepaints (juce::Component& component)
{
    auto* counter = new RepaintCounter();
    component.setCachedComponentImage (counter);
    counter->requests = 0;
    return *counter;
}

} // namespace tovi::test::meters
