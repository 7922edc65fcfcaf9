/*
 * Passes one fixed set of flat-design colour ids to applySkinColoursToButton(), so that buttons
 * coloured through here match; a different set of ids belongs in this one call.
 */
#include "gui/widgets/ControlSkinColours.h"

#include "skins/SkinColourIds.h"
#include "skins/SkinColourTools.h"

namespace VantLib
{

void applyControlSkinColours (SkinDb::SkinStoreInternal& store, juce::Button& button)
{
    applySkinColoursToButton (store, button, SkinColourIds::FlatDesign__Surface_Button_2,
                              SkinColourIds::FlatDesign__Surface_Button_2_Active,
                              SkinColourIds::FlatDesign__Surface_Button_2_Text,
                              SkinColourIds::FlatDesign__Foldable_Panel_Text, 1.0f);
}

} // namespace VantLib
