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

    // Decoded once and kept by JUCE's image cache: the buttons paint their icons often.
    const auto image = juce::ImageCache::getFromMemory (data, size);

    if (! image.isValid())
        return nullptr;

    auto icon = std::make_unique<juce::DrawableImage>();
    icon->setImage (image);
    return icon;
}

} // namespace VantLib::Equalizer::GUI
