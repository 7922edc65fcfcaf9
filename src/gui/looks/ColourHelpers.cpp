/*
 * Turns L*a*b* colours into sRGB through XYZ, and copies skin colours onto combo boxes.
 * labColourToColour undoes the L*a*b* curve, applies the white point, mixes linear red, green and
 * blue, and then compands and rounds each channel; lightness beyond the range is handled last, as
 * a blend towards white or black.
 */
#include "gui/looks/ColourHelpers.h"

#include "gui/widgets/TextButtonWithComboBoxArrow.h"

#include <cmath>

namespace VantLib
{
namespace
{
// The white point's X and Z relative to Y = 1, which is why y needs no factor.
constexpr float whiteX = 95.047f / 100.0f;
constexpr float whiteZ = 108.883f / 100.0f;

float labToXyz (float f)
{
    // The cube applies above the threshold and a straight line below it. Lightness 0 gives f =
    // 16/116, which the line maps to exactly 0.
    const auto cube = f * f * f;
    return cube > 0.008856f ? cube : (f - 16.0f / 116.0f) / 7.787f;
}

float compandSrgb (float linear)
{
    // Negative values from colours outside sRGB take the linear branch, so pow does not receive
    // them.
    return linear > 0.0031308f ? 1.055f * std::pow (linear, 1.0f / 2.4f) - 0.055f : 12.92f * linear;
}

juce::uint8 toByte (float v)
{
    // The negated test also catches NaN, whose cast to a byte would be undefined.
    if (! (v > 0.0f))
        return 0;

    if (v >= 1.0f)
        return 255;

    return (juce::uint8) std::nearbyint (v * 255.0f);
}
} // namespace

juce::Colour labColourToColour (const LabColour& lab, float offset)
{
    // The unclamped value decides on the blend while the clamped one makes the shade. Lightness 90
    // with offset 0.2 requests 1.1: the shade is made at 100 and blended 5 * 0.1 = half way to
    // white.
    const auto requested = lab.lightness / 100.0f + offset;
    const auto lightness = juce::jlimit (0.0f, 100.0f, lab.lightness + 100.0f * offset);

    const auto fy = (lightness + 16.0f) / 116.0f;
    const auto fx = fy + lab.a / 500.0f;
    const auto fz = fy - lab.b / 200.0f;

    const auto x = labToXyz (fx) * whiteX;
    const auto y = labToXyz (fy);
    const auto z = labToXyz (fz) * whiteZ;

    const auto r = 3.2406f * x - 1.5372f * y - 0.4986f * z;
    const auto g = -0.9689f * x + 1.8758f * y + 0.0415f * z;
    const auto b = 0.0557f * x - 0.2040f * y + 1.0570f * z;

    const juce::Colour shade (toByte (compandSrgb (r)), toByte (compandSrgb (g)), toByte (compandSrgb (b)),
                              toByte (lab.alpha));

    // Blended at the shade's own alpha, so only the colour moves towards white or black.
    if (requested > 1.0f)
        return shade.interpolatedWith (juce::Colours::white.withAlpha (shade.getAlpha()),
                                       5.0f * (requested - 1.0f));

    // Lightness 10 with offset -0.3 requests -0.2, so the shade at 0 goes 40 percent of the way to
    // black.
    if (requested < 0.0f)
        return shade.interpolatedWith (juce::Colours::black.withAlpha (shade.getAlpha()), -2.0f * requested);

    return shade;
}

void styleComboBoxFromSkin (SkinDb::SkinStoreInternal& store, juce::Component& component,
                            const juce::Identifier& background, const juce::Identifier& button,
                            const juce::Identifier& text, const juce::Identifier& outline)
{
    const auto white = juce::Colours::white;
    const auto black = juce::Colours::black;

    component.setColour (juce::ComboBox::backgroundColourId, store.getColour (background, white, true));
    component.setColour (juce::ComboBox::buttonColourId, store.getColour (button, white, true));
    // The arrow shares the text's skin colour.
    component.setColour (juce::ComboBox::arrowColourId, store.getColour (text, black, true));
    component.setColour (juce::ComboBox::textColourId, store.getColour (text, black, true));
    component.setColour (juce::ComboBox::outlineColourId, store.getColour (outline, black, true));
}

void styleComboBoxesFromSkin (SkinDb::SkinStoreInternal& store, juce::Component& parent,
                              const juce::Identifier& background, const juce::Identifier& button,
                              const juce::Identifier& text, const juce::Identifier& outline)
{
    for (auto* child : parent.getChildren())
        if (dynamic_cast<juce::ComboBox*> (child) != nullptr ||
            dynamic_cast<TextButtonWithComboBoxArrow*> (child) != nullptr)
            styleComboBoxFromSkin (store, *child, background, button, text, outline);
}

} // namespace VantLib
