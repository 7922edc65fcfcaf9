/*
 * Draws a parsed icon through a recoloured copy, going back to the untouched original for each new
 * colour.
 */
#include "gui/widgets/RecolouredDrawable.h"

namespace VantLib
{

RecolouredDrawable::RecolouredDrawable (const void* data, size_t numBytes)
    : drawable (juce::Drawable::createFromImageData (data, numBytes))
{
    // Serves a first draw in opaque black, which equals drawableColour's initial value and so
    // skips the recolouring in drawWithin.
    if (drawable != nullptr)
        colouredDrawable = drawable->createCopy();
}

void RecolouredDrawable::drawWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    if (drawable == nullptr)
        return;

    if (colour != drawableColour)
    {
        drawableColour = colour;
        colouredDrawable = drawable->createCopy();
        colouredDrawable->replaceColour (juce::Colours::black, colour);
    }

    colouredDrawable->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

} // namespace VantLib
