/*
 * Converts colours to Lab and copies skin colours onto plain JUCE components. The Lab path goes
 * from sRGB bytes through linear light to XYZ scaled to the white point. The component functions
 * read the store at the time of the call and count each lookup as a use, so they must be called
 * again after a skin change.
 */
#include "skins/SkinColourTools.h"

#include <cmath>

namespace VantLib
{
namespace
{
// sRGB byte to linear light, scaled to 0..100.
float toLinear (juce::uint8 channel)
{
    const auto v = (float) channel / 255.0f;
    // Byte 128 is 0.502 and gives about 0.216 by the power curve, so 21.6; byte 10 is 0.039 and
    // takes the straight part near black.
    const auto linear = v > 0.04045f ? std::pow ((v + 0.055f) / 1.055f, 2.4f) : v / 12.92f;
    return linear * 100.0f;
}

float labCompand (float t)
{
    // For black t is 0, the straight part gives 16/116, and 116 * fy - 16 comes out at about 0.
    return t > 0.008856f ? std::cbrt (t) : 7.787f * t + 16.0f / 116.0f;
}

juce::uint8 toAlphaByte (float onAlpha)
{
    if (onAlpha <= 0.0f)
        return 0;

    if (onAlpha >= 1.0f)
        return 255;

    // The ends are handled above, so the rounded value fits a byte: 0.5 gives 127.5, which rounds
    // to 128.
    return (juce::uint8) std::lround (onAlpha * 255.0f);
}
} // namespace

LabColour colourToLabColour (juce::Colour colour)
{
    const auto r = toLinear (colour.getRed());
    const auto g = toLinear (colour.getGreen());
    const auto b = toLinear (colour.getBlue());

    // Dividing by the white point brings white to about 1 on the three axes, so greys get a and b
    // near 0.
    const auto x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 95.047f;
    const auto y = (0.2126f * r + 0.7152f * g + 0.0722f * b) / 100.0f;
    const auto z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 108.883f;

    const auto fx = labCompand (x);
    const auto fy = labCompand (y);
    const auto fz = labCompand (z);

    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz), colour.getFloatAlpha()};
}

void applySkinTextColourToChildren (SkinDb::SkinStoreInternal& store, juce::Component& parent,
                                    const juce::Identifier& colourId)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setColour (juce::Label::textColourId,
                              store.getColour (colourId, juce::Colours::black, true));
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
            toggle->setColour (juce::ToggleButton::textColourId,
                               store.getColour (colourId, juce::Colours::black, true));
    }
}

void applySkinColoursToButton (SkinDb::SkinStoreInternal& store, juce::Button& button,
                               const juce::Identifier& buttonColourId,
                               const juce::Identifier& buttonOnColourId, const juce::Identifier& textColourId,
                               const juce::Identifier& toggleTextColourId, float onAlpha)
{
    button.setColour (juce::TextButton::buttonColourId,
                      store.getColour (buttonColourId, juce::Colour (0xfff2f2f2), true));

    const auto onColour = store.getColour (buttonOnColourId, juce::Colour (0xffa6a6a6), true);
    // withAlpha() replaces the alpha the skin colour came with; it does not multiply the two.
    button.setColour (juce::TextButton::buttonOnColourId, onColour.withAlpha (toAlphaByte (onAlpha)));
    button.setColour (juce::TextButton::textColourOnId,
                      store.getColour (textColourId, juce::Colours::black, true));
    button.setColour (juce::TextButton::textColourOffId,
                      store.getColour (textColourId, juce::Colours::black, true));
    button.setColour (juce::ToggleButton::textColourId,
                      store.getColour (toggleTextColourId, juce::Colours::black, true));
}

} // namespace VantLib
