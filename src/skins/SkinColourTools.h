#pragma once

#include "skins/SkinStoreInternal.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** CIE L*a*b* of a colour (D65 white), with its alpha in 0 to 1. */
struct LabColour
{
    float lightness = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
    float alpha = 0.0f;
};

LabColour colourToLabColour (juce::Colour colour);

/** Sets the text colour of the parent's direct Label and ToggleButton children to the colour of
    colourId (fallback black); other children are left alone. Not followed by later skin changes. */
void applySkinTextColourToChildren (SkinDb::SkinStoreInternal& store, juce::Component& parent,
                                    const juce::Identifier& colourId);

/** Sets the button's colours from skin colours; the on-colour gets the alpha onAlpha (0 to 1,
    clamped). Not followed by later skin changes. */
void applySkinColoursToButton (SkinDb::SkinStoreInternal& store, juce::Button& button,
                               const juce::Identifier& buttonColourId,
                               const juce::Identifier& buttonOnColourId, const juce::Identifier& textColourId,
                               const juce::Identifier& toggleTextColourId, float onAlpha);

} // namespace VantLib
