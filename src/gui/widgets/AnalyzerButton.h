#pragma once

#include "gui/widgets/RecolouredDrawable.h"

namespace VantLib
{

/** The top bar's analyser icon button: the look-and-feel's background with the analyser icon
    in the button's text colour. */
class AnalyzerButton : public juce::Button
{
public:
    AnalyzerButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    const juce::Drawable* getColouredDrawable() const noexcept { return icon.getColouredDrawable(); }

private:
    RecolouredDrawable icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyzerButton)
};

} // namespace VantLib
