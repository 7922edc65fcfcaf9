/*
 * Stacks an envelope editor on top of the reflection view and keeps the two aligned in time. The
 * zoom model drives both: the zoom bar's ends refer to its values, and a zoom change starts a
 * short timer whose callback gives the editor a new x mapping. A pre-delay change takes the same
 * route with a longer wait. Layout runs from the axes frame to the view inside it and then to the
 * editor, which copies the view's bounds.
 */
#include "gui/impulse/ConvolutionEarlyRefectionsDiagram.h"

#include "gui/impulse/EnvelopeEditorBinding.h"

#include "skins/SkinColourIds.h"

namespace VantLib
{
namespace
{
using EnvelopeKind = ConvolutionParameters::EnvelopeKind;

constexpr int earlyReflectionZoomScaleDelayMs = 1;
constexpr int earlyReflectionPreDelayScaleDelayMs = 5;
} // namespace

ConvolutionEarlyRefectionsDiagram::ConvolutionEarlyRefectionsDiagram (
    ConvolutionPluginV2_MainData& mainDataToUse, ConvolutionPluginGUIIRRender& rendererToUse)
    : mainData (mainDataToUse)
    , renderer (rendererToUse)
{
    auto display = std::make_unique<ConvolutionEarlyReflectionDisplay> (mainData, renderer);
    // The frame takes ownership of the display in the next statement, so this plain pointer is
    // taken first and is valid as long as the frame lives.
    view = display.get();
    axesFrame =
        std::make_unique<DiagramWithAxes> (std::move (display), nullptr, 20, 15, true, true, true, false);
    axesFrame->setLabelFontHeight (10.0f);
    axesFrame->repaint();

    addAndMakeVisible (zoomBar);
    zoomBar.setKnobColourId (SkinColourIds::FlatDesign__Surface_Button_2);
    addAndMakeVisible (*axesFrame);

    auto editor = std::make_unique<EnvelopeComponent> (juce::Colour (0xffff0000).withRotatedHue (0.0f),
                                                       "Gain Envelope");
    editor->showValueReadout = false;
    gainEnvelopeEditor = editor.get();
    addAndMakeVisible (ownedComponents.add (std::move (editor)));

    // Shows the stored envelope at once, and again when a state or preset load replaced it.
    bindEnvelopeEditor (listener, *gainEnvelopeEditor, mainData.getParameters(),
                        EnvelopeKind::earlyReflectionsGain);

    auto& zoom = mainData.getEarlyReflectionsZoom();
    // A state load can replace the values behind the zoom, so the bar's two ends are pointed at
    // the current ones each time that is announced.
    listener.addAndInvoke (zoom.stateReplacedBroadcaster,
                           [this, &zoom]
                           {
                               zoomBar.start.referTo (zoom.getZoomStartValue());
                               zoomBar.end.referTo (zoom.getZoomEndValue());
                           });

    scaleTimer.callback = [this] { setEnvelopeScale(); };
    listener.addAndInvoke (zoom, [this] { scaleTimer.startTimer (earlyReflectionZoomScaleDelayMs); });

    // Without a pre-delay parameter that can broadcast, the panel still works and follows the zoom
    // alone. Both sources start the same timer, so they share one callback.
    if (auto* preDelay = dynamic_cast<juce::ChangeBroadcaster*> (mainData.preDelayParameter))
        listener.addAndInvoke (preDelay,
                               [this] { scaleTimer.startTimer (earlyReflectionPreDelayScaleDelayMs); });
}

ConvolutionEarlyRefectionsDiagram::~ConvolutionEarlyRefectionsDiagram()
{
    // The callbacks capture this and use the editor and the timer, so they are cut off before any
    // member is destroyed.
    listener.removeAllBroadcasters();
    scaleTimer.stopTimer();
}

void ConvolutionEarlyRefectionsDiagram::setEnvelopeScale()
{
    const auto zoom = mainData.getEarlyReflectionsZoom().getZoomRange();
    const double start = zoom.start, end = zoom.end;

    // The first function maps envelope x to a fraction of the visible width and the second is its
    // inverse. With a zoom of 0.25 to 0.75, x = 0.3 is shown at 0.1, and 0.1 maps back to 0.3. No
    // functions are passed for y.
    gainEnvelopeEditor->setScaleFunctions ([start, end] (double v) { return (v - start) / (end - start); },
                                           [start, end] (double v) { return start + (end - start) * v; }, {},
                                           {});
}

void ConvolutionEarlyRefectionsDiagram::resized()
{
    const int width = getWidth(), height = getHeight();

    axesFrame->setBounds (0, 0, std::max (0, width - 5), std::max (0, height - 30));
    zoomBar.setBounds (20, height - 25, std::max (0, width - 25), 25);

    // The frame must have its bounds by now, since the view's bounds are read here. They can be
    // used in this panel's coordinates because the frame sits at 0, 0.
    for (auto* component : ownedComponents)
        component->setBounds (view->getBounds().expanded (5));
}

} // namespace VantLib
