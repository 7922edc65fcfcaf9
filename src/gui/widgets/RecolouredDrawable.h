#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VantLib
{

/** A black icon and a copy of it in the colour it is drawn with. The copy is made again only
    when the colour changes, so painting in the same colour costs no copy.
*/
class RecolouredDrawable
{
public:
    /** Parses an SVG document (or an image); data that parses to nothing draws nothing. */
    RecolouredDrawable (const void* data, size_t numBytes);

    /** Draws the icon in colour within area, centred and keeping its proportions. */
    void drawWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

    /** The copy in the current colour; null when the data did not parse. */
    const juce::Drawable* getColouredDrawable() const noexcept { return colouredDrawable.get(); }
    juce::Colour getDrawableColour() const noexcept { return drawableColour; }

private:
    std::unique_ptr<juce::Drawable> drawable;
    std::unique_ptr<juce::Drawable> colouredDrawable;
    juce::Colour drawableColour{0xff000000};

    JUCE_DECLARE_NON_COPYABLE (RecolouredDrawable)
};

} // namespace VantLib
