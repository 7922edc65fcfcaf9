#include "gui/equalizer/FilterKindIcons.h"

#include <FilterKindPictures.h>

namespace VantLib::Equalizer::GUI
{

std::unique_ptr<juce::Drawable> createFilterKindIcon (int kind, bool darkBackground)
{
    if (kind < 1 || kind > 8)
        return nullptr;

    const auto resourceName =
        "FilterKind" + juce::String (kind) + (darkBackground ? "White" : "Black") + "_png";
    int size = 0;
    const auto* data = FilterKindPictures::getNamedResource (resourceName.toRawUTF8(), size);

    if (data == nullptr || size <= 0)
        return nullptr;

    return juce::Drawable::createFromImageData (data, (size_t) size);
}

} // namespace VantLib::Equalizer::GUI
