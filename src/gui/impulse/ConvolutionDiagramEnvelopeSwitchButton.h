#pragma once

#include "shared/ScopedChangeListener.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

class ConvolutionIRDiagram;

/** The impulse panel's envelope tabs ("Volume", "Low-Pass", "High-Pass", "Stereo-Width", "Pan"),
    each in its envelope's colour: choosing one brings that envelope's editor to the front.
    Inactive tabs take the skin's "FlatDesign__Surface_Button_1". */
class ConvolutionDiagramEnvelopeSwitchButton : public juce::Component
{
public:
    explicit ConvolutionDiagramEnvelopeSwitchButton (ConvolutionIRDiagram& diagram);
    ~ConvolutionDiagramEnvelopeSwitchButton() override;

    juce::TabbedButtonBar& getTabBar() noexcept { return tabBar; }

    void resized() override;

private:
    SkinColourReference inactiveTabColour;
    juce::TabbedButtonBar tabBar{juce::TabbedButtonBar::TabsAtTop};
    ConvolutionIRDiagram& diagram;
    ScopedChangeListener listener{"ConvolutionDiagramEnvelopeSwitchButton"};
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> store;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionDiagramEnvelopeSwitchButton)
};

} // namespace VantLib
