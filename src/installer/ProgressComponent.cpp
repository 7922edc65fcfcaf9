/*
 * Paints the progress fraction as a grey bar inside a black frame, with the percentage and status
 * line centred over it.
 */
#include "installer/ProgressComponent.h"

#include <cmath>
#include <limits>

MainContentComponent::ProgressComponent::ProgressComponent() = default;

MainContentComponent::ProgressComponent::~ProgressComponent() = default;

void MainContentComponent::ProgressComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colour (0xffffffff));

    g.setColour (juce::Colour (0xffd3d3d3));
    // At progress 0.25 and width 200 the unfilled part is 150, so the bar is 50 wide; jmin stops a
    // negative progress from giving a negative width.
    g.fillRect (juce::Rectangle<float> (
        0.0f, 0.0f, (float) w - juce::jmin ((float) w, (1.0f - progress) * (float) w), (float) h));

    g.setColour (juce::Colour (0xff000000));
    g.drawRect (0, 0, w, h, 1);

    // Rounded down, so 0.999 shows 99% and 100% appears only once progress reaches 1.
    const auto percent = juce::String ((int) std::floor (progress * 100.0f)) + "%";
    const auto textWidth = w > 20 && h > 20 ? w - 20 : 0;
    const auto textHeight = w > 20 && h > 20 ? h - 20 : 0;
    g.drawFittedText (percent + "\n\n" + statusText, 10, 10, textWidth, textHeight,
                      juce::Justification::centred, std::numeric_limits<int>::max(), 1.0f);
}
