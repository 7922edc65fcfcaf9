#pragma once

#include "skins/SkinColourTools.h"
#include "skins/SkinStoreInternal.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The colour of lab (CIE L*a*b*, D65 white) in sRGB, its lightness moved by offset (a fraction of
    the lightness range: +0.3 adds 30 L units) and kept within 0 to 100. Past the range the shade
    is blended on: towards white, reached at a requested lightness of 120; towards black, reached at
    -50. The alpha is lab's, rounded to a byte. */
juce::Colour labColourToColour (const LabColour& lab, float offset);

/** Sets a combo box's (or a TextButtonWithComboBoxArrow's) background, button, arrow, text and
    outline colours from the skin colours of the given ids; an id the store does not hold gives
    white backgrounds and black text, arrow and outline. Later skin changes do not re-style it. */
void styleComboBoxFromSkin (SkinDb::SkinStoreInternal& store, juce::Component& component,
                            const juce::Identifier& background, const juce::Identifier& button,
                            const juce::Identifier& text, const juce::Identifier& outline);

/** styleComboBoxFromSkin for every direct child of parent that is a juce::ComboBox or a
    TextButtonWithComboBoxArrow, in child order; grandchildren are left alone. */
void styleComboBoxesFromSkin (SkinDb::SkinStoreInternal& store, juce::Component& parent,
                              const juce::Identifier& background, const juce::Identifier& button,
                              const juce::Identifier& text, const juce::Identifier& outline);

} // namespace VantLib
