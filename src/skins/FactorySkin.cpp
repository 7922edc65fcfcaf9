/*
 * Builds a table of the embedded skin documents on the first call and hands out the same object
 * from then on.
 */
#include "skins/FactorySkin.h"

#include <FactorySkinData.h>

namespace VantLib::SkinDb
{

const std::array<FactorySkin, 4>& FactorySkin::getAll()
{
    // Entries point at the compiled-in bytes, which are not copied until getText() is called.
    static const std::array<FactorySkin, 4> skins{
        {{"Earth Yellow", FactorySkinData::EarthYellow2_xml, FactorySkinData::EarthYellow2_xmlSize},
         {"Light Blue", FactorySkinData::LightBlue2_xml, FactorySkinData::LightBlue2_xmlSize},
         {"Shades Of Gray", FactorySkinData::Shades2_xml, FactorySkinData::Shades2_xmlSize},
         {standardName, FactorySkinData::Standard_xml, FactorySkinData::Standard_xmlSize}}};

    return skins;
}

} // namespace VantLib::SkinDb
