#pragma once

#include "skins/SkinStoreInternal.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The skin colours of the buttons of the parameter controls (background, active background,
    text and toggle text), fully opaque when on. */
void applyControlSkinColours (SkinDb::SkinStoreInternal& store, juce::Button& button);

} // namespace VantLib
