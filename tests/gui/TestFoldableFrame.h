#pragma once

#include "gui/looks/FoldablePanelDrawing.h"
#include "skins/SkinColourIds.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tovi::test
{

/** Stands in for the editor's foldable frame: its fields with their defaults, a gradient
    background of its own and a paint that draws through the shared routine unless its overlay
    does. */
struct TestFoldableFrame : juce::Component
{
    TestFoldableFrame() { openValue = true; }

    void paint (juce::Graphics& g) override
    {
        if (! drawnByOverlay)
            VantLib::drawFoldablePanelBackground (*this, g);
    }

    void paintBackground (juce::Graphics& g)
    {
        ++backgroundsPainted;
        g.setGradientFill (juce::ColourGradient::vertical (gradientTop.getColour(),
                                                           gradientBottom.getColour(), getLocalBounds()));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
    }

    int headerHeight = 10;
    float cornerRadius = 0.0f;
    int titleLeftInset = 0;
    int titleRightInset = 0;
    bool drawnByOverlay = false;
    int arrowX = 5;
    VantLib::SkinColourReference textColour{VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Text};
    VantLib::SkinColourReference surfaceColour{VantLib::SkinColourIds::FlatDesign__Surface_Gradient_2};
    VantLib::SkinColourReference gradientTop{VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Gradient_1};
    VantLib::SkinColourReference gradientBottom{
        VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Gradient_2};
    juce::Value openValue;
    juce::String title;

    int backgroundsPainted = 0;
};

} // namespace tovi::test
