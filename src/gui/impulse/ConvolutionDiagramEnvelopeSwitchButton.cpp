/*
 * Adds one tab per envelope kind to a bar that fills the component, and hands the index of a newly
 * chosen tab to the diagram, which raises the matching editor. Tab index and kind number are the
 * same value, so the tabs must be added in kind order.
 */
#include "gui/impulse/ConvolutionDiagramEnvelopeSwitchButton.h"

#include "gui/impulse/ConvolutionIRDiagram.h"
#include "skins/SkinColourIds.h"

namespace VantLib
{

ConvolutionDiagramEnvelopeSwitchButton::ConvolutionDiagramEnvelopeSwitchButton (
    ConvolutionIRDiagram& diagramToUse)
    : inactiveTabColour (SkinColourIds::FlatDesign__Surface_Button_1, juce::Colours::lightgrey)
    , diagram (diagramToUse)
{
    for (int kind = 0; kind < ConvolutionIRDiagram::numEnvelopeKinds; ++kind)
        tabBar.addTab (ConvolutionIRDiagram::getKindName (kind), ConvolutionIRDiagram::getKindColour (kind),
                       -1);

    tabBar.setCurrentTabIndex (diagram.getTopEnvelope(), true);
    listener.listenTo (tabBar, [this] { diagram.setEnvelopeToTheTop (tabBar.getCurrentTabIndex()); });

    // The look-and-feel paints inactive tabs in this colour.
    listener.addAndInvoke (store->getChangeBroadcaster(),
                           [this]
                           {
                               // The ARGB value goes in as a 64-bit integer because an opaque
                               // colour exceeds a signed int: light grey, 0xffd3d3d3, is
                               // 4292072403.
                               tabBar.getProperties().set (
                                   "TabbedButtonBarInactiveColour",
                                   (juce::int64) inactiveTabColour.getColour().getARGB());
                               tabBar.repaint();
                           });

    addAndMakeVisible (tabBar);
}

ConvolutionDiagramEnvelopeSwitchButton::~ConvolutionDiagramEnvelopeSwitchButton()
{
    // The store is declared after the listener and so destroyed before it; the callbacks are
    // disconnected here while both still exist.
    listener.removeAllBroadcasters();
}

void ConvolutionDiagramEnvelopeSwitchButton::resized()
{
    tabBar.setBounds (getLocalBounds());
}

} // namespace VantLib
