#pragma once

#include "gui/widgets/PluginParameterAssociated.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib::Equalizer::GUI
{

/** The filter-kind button: the icon of the band's kind of filter (1 to 8) on the button colour,
    "none" without a kind. */
class BasicFilterTypButton : public juce::Button, public PluginParameterAssociated
{
public:
    explicit BasicFilterTypButton (int filterTypeParameter);
    ~BasicFilterTypButton() override;

    int getKind() const noexcept { return kind; }
    /** Repaints when the kind changes. */
    void setKind (int newKind);

    /** buttonOnColourId while toggled on, else buttonColourId. */
    juce::Colour getBackgroundColour() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int kind = 0;

    JUCE_DECLARE_NON_COPYABLE (BasicFilterTypButton)
};

} // namespace VantLib::Equalizer::GUI
