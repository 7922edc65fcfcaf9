/*
 * Lays five envelope editors over one waveform and keeps them in step with the model. A kind
 * number from 0 to 4 indexes the kind table, the editors and the tabs alike. Choosing a tab calls
 * setEnvelopeToTheTop, which raises one editor and switches the labels of the waveform's lines to
 * its scale. Zoom and thumbnail settings lead to setEnvelopeScale, which maps all the editors onto
 * the visible part of the waveform. The options menu writes to the settings or resets the editors,
 * and the display follows from the change messages.
 */
#include "gui/impulse/ConvolutionIRDiagram.h"

#include "gui/impulse/EnvelopeEditorBinding.h"

#include "analyzer/DecibelText.h"
#include "core/FrequencyText.h"
#include "skins/SkinColourIds.h"
#include "skins/SkinColourTools.h"

#include <array>
#include <cmath>

namespace VantLib
{
namespace
{
namespace Ids = SkinColourIds;
using EnvelopeKind = ConvolutionParameters::EnvelopeKind;

/** Envelope y of the filter envelopes to Hz: 20 Hz at 0 to 30 kHz at 1, logarithmically. */
double irDiagramFrequency (double y)
{
    // 1500 is the ratio of 30 kHz to 20 Hz, so equal steps in y are equal frequency ratios: y =
    // 0.5 gives 20 * sqrt(1500), about 774.6 Hz.
    return 20.0 * std::pow (1500.0, y);
}

juce::String irDiagramVolumeText (double y)
{
    // The scale is linear in decibels: y = 1 is 0 dB, 0.5 is -100 dB and 0 is -200 dB.
    return decibelsToText (false, (float) (-200.0 * (1.0 - y)));
}

juce::String irDiagramFrequencyText (double y)
{
    return frequencyToText (irDiagramFrequency (y));
}

/** The short form on the waveform's lines: "8.9k", "774.597", "67.7". */
juce::String irDiagramFrequencyLabel (double y)
{
    const double f = irDiagramFrequency (y);

    if (f >= 1000.0)
        return juce::String (f / 1000.0, 1) + "k";

    // %g writes up to six significant digits and drops trailing zeros, hence the decimals in this
    // middle range.
    if (f >= 100.0)
        return juce::String::formatted ("%g", f);

    return juce::String (f, 1);
}

juce::String irDiagramWidthText (double y)
{
    // The cast cuts off the fraction; y = 0.5 reads "100%" and y = 1 reads "200%".
    return juce::String ((int) (y * 200.0)) + "%";
}

/** One envelope kind of the panel: its name, what its y means in the read-out and on the
    waveform's lines (none for the volume, whose scale the waveform shows itself). */
struct IRDiagramKind
{
    const char* name;
    EnvelopeKind parameterKind;
    juce::String (*yText) (double);
    // May be null; setEnvelopeToTheTop checks for that before it builds a label provider.
    juce::String (*lineLabel) (double);
};

// The order is the kind number used throughout the panel. Volume must stay first, because
// setEnvelopeScale treats kind 0 as the one with a decibel mapping.
const std::array<IRDiagramKind, ConvolutionIRDiagram::numEnvelopeKinds> irDiagramKinds{{
    {"Volume", EnvelopeKind::volume, irDiagramVolumeText, nullptr},
    {"Low-Pass", EnvelopeKind::lowPass, irDiagramFrequencyText, irDiagramFrequencyLabel},
    {"High-Pass", EnvelopeKind::highPass, irDiagramFrequencyText, irDiagramFrequencyLabel},
    {"Stereo-Width", EnvelopeKind::stereoWidth, irDiagramWidthText, irDiagramWidthText},
    {"Pan", EnvelopeKind::pan, ConvolutionIRDiagram::panText, ConvolutionIRDiagram::panText},
}};

// The decibel ranges offered in the menu. Each is added to firstResolutionItem to form its id, so
// the values have to fit within lastResolutionItem.
constexpr std::array<int, 7> irDiagramResolutions{20, 40, 60, 80, 100, 120, 140};

constexpr int irDiagramBarHeight = 25;
} // namespace

ConvolutionIRDiagram::ConvolutionIRDiagram (ConvolutionPluginV2_MainData& mainDataToUse,
                                            ConvolutionPluginGUIIRRender& rendererToUse)
    : mainData (mainDataToUse)
    , renderer (rendererToUse)
{
    auto display = std::make_unique<ConvolutionIRDisplay> (mainData, renderer);
    // The frame becomes the owner in the next statement; this pointer is kept for access to the
    // waveform.
    waveformDisplay = display.get();
    axesFrame =
        std::make_unique<DiagramWithAxes> (std::move (display), nullptr, 25, 15, true, true, true, false);
    axesFrame->setLabelFontHeight (10.0f);
    addAndMakeVisible (*axesFrame);

    waveformDisplay->bubbleTextFunction = [] (double seconds)
    {
        juce::AttributedString text;
        text.append (formatSeconds (seconds));
        return text;
    };

    for (int kind = 0; kind < numEnvelopeKinds; ++kind)
        createEnvelopeEditor (kind);

    // Binding needs the editors from the loop above, and each one is tied to the stored envelope
    // that the kind table names for it.
    for (int kind = 0; kind < numEnvelopeKinds; ++kind)
        bindEnvelopeEditor (listener, *envelopeEditors[kind], mainData.getParameters(),
                            irDiagramKinds[(size_t) kind].parameterKind);

    addAndMakeVisible (zoomBar);
    zoomBar.setKnobColourId (Ids::FlatDesign__Surface_Button_2);

    auto& zoom = mainData.getImpulseZoom();
    // A state load may bring new value objects, so the bar's ends are bound again whenever the
    // state is replaced.
    listener.addAndInvoke (zoom.stateReplacedBroadcaster,
                           [this, &zoom]
                           {
                               zoomBar.start.referTo (zoom.getZoomStartValue());
                               zoomBar.end.referTo (zoom.getZoomEndValue());
                           });

    // Created after the editors, because a tab change ends in setEnvelopeToTheTop, which works on
    // them. Its constructor reads topEnvelope, still 0 at this point.
    switchButton = std::make_unique<ConvolutionDiagramEnvelopeSwitchButton> (*this);
    addAndMakeVisible (*switchButton);
    addAndMakeVisible (optionsButton);

    buttonListener.add (&optionsButton, [this] { showOptionsMenu(); });

    listener.listenTo (mainData.getThumbnailSettings(), [this] { setEnvelopeScale(); });
    listener.listenTo (zoom, [this] { setEnvelopeScale(); });
    setEnvelopeScale();

    listener.addAndInvoke (store->getChangeBroadcaster(),
                           [this]
                           {
                               applySkinColoursToButton (*store, optionsButton,
                                                         Ids::FlatDesign__Surface_Button_1,
                                                         Ids::FlatDesign__Surface_Button_1_Active,
                                                         Ids::FlatDesign__Surface_Button_1_Text,
                                                         Ids::FlatDesign__Surface_Text, 1.0f);
                           });

    // Needed although topEnvelope is 0 already: the editors were added in kind order, so the
    // volume editor lies beneath the others until this call raises it. It also sets the background
    // flags and the line labels.
    setEnvelopeToTheTop (0);
}

ConvolutionIRDiagram::~ConvolutionIRDiagram()
{
    // The callbacks capture this and reach the editors, the zoom bar and the store, so they are
    // removed before the members go.
    listener.removeAllBroadcasters();
    buttonListener.removeAll();
}

void ConvolutionIRDiagram::createEnvelopeEditor (int kind)
{
    const auto& info = irDiagramKinds[(size_t) kind];
    auto* editor = envelopeEditors.add (
        std::make_unique<EnvelopeComponent> (getKindColour (kind), juce::String (info.name) + " Envelope"));

    // Kept in the editor so that "Reset All Envelopes" can restore it without asking the
    // parameters again.
    editor->defaultEnvelope = mainData.getParameters().getDefaultEnvelope (info.parameterKind);
    editor->repaint();

    // The envelope's x runs over the whole impulse, whatever the zoom.
    editor->xText = [this] (double x)
    {
        const auto& axis = waveformDisplay->getXAxis();
        // Uses the full range of the axis and not the visible one. On a range of 0 to 2 s, x =
        // 0.25 reads "500ms"; a negative x reads as the start.
        return formatSeconds ((axis.rangeEnd - axis.rangeStart) * std::max (x, 0.0) + axis.rangeStart);
    };

    editor->yText = info.yText;
    addAndMakeVisible (editor);
}

//==============================================================================
void ConvolutionIRDiagram::setEnvelopeToTheTop (int kind)
{
    // Also covers the -1 that a tab bar reports when no tab is selected.
    if (kind < 0 || kind >= envelopeEditors.size())
        return;

    // The false keeps the editor from taking the keyboard focus when it is raised.
    envelopeEditors.getUnchecked (kind)->toFront (false);

    // Positions on the waveform run downwards while envelope values run upwards, hence 1 -
    // position: position 0 in the low-pass view is labelled for y = 1, "30.0k". For the volume the
    // provider is cleared, or the labels of the previous kind would stay.
    if (const auto lineLabel = irDiagramKinds[(size_t) kind].lineLabel)
        waveformDisplay->labelProvider = [lineLabel] (double position) { return lineLabel (1.0 - position); };
    else
        waveformDisplay->labelProvider = nullptr;

    // Has to follow the change of provider, so that the lines pick up the new labels.
    waveformDisplay->updateCoordinateLines();

    for (int i = 0; i < envelopeEditors.size(); ++i)
    {
        auto* editor = envelopeEditors.getUnchecked (i);
        const bool background = i != kind;

        // Only editors whose state changes are repainted, usually the one that was in front and
        // the one that replaces it.
        if (editor->inBackground != background)
        {
            editor->inBackground = background;
            editor->repaint();
        }
    }

    topEnvelope = kind;
}

// Rescales the volume editor by k, the ratio of its 200 dB to the waveform's range. With a
// resolution of 100 dB, k is 2: a point at y = 0.75, which is -50 dB, is shown at 1 - 0.25 * 2 =
// 0.5, halfway down the waveform. Points below -100 dB get negative positions and fall under the
// lower edge.
void ConvolutionIRDiagram::setEnvelopeScale()
{
    // The volume editor's level scale (-200 ... 0 dB) over the waveform's decibel range.
    const double k = 200.0f / mainData.getThumbnailSettings().getLogResolution();
    const auto zoom = mainData.getImpulseZoom().getZoomRange();
    const double start = zoom.start, end = zoom.end;

    // With a zoom of 0.2 to 0.6, x = 0.3 is shown at 0.25, and the inverse takes 0.25 back to 0.3.
    const auto xToDisplay = [start, end] (double x) { return (x - start) / (end - start); };
    const auto xFromDisplay = [start, end] (double u) { return (end - start) * u + start; };

    for (int kind = 0; kind < envelopeEditors.size(); ++kind)
    {
        // Each pair must be exact inverses, since one places the points and the other reads
        // positions back. The other kinds fill the full height and pass no y functions.
        if (kind == 0)
            envelopeEditors[kind]->setScaleFunctions (
                xToDisplay, xFromDisplay, [k] (double y) { return 1.0 - (1.0 - y) * k; },
                [k] (double v) { return 1.0 - (1.0 - v) / k; });
        else
            envelopeEditors[kind]->setScaleFunctions (xToDisplay, xFromDisplay, {}, {});
    }
}

//==============================================================================
void ConvolutionIRDiagram::showOptionsMenu()
{
    const auto& settings = mainData.getThumbnailSettings();
    const int shown = settings.getShowSingleChannel();
    const bool logarithmic = settings.getLogarithmic();
    const float resolution = settings.getLogResolution();
    const int numChannels = renderer.getNumChannels();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Envelopes");
    menu.addItem (resetAllEnvelopesItem, "Reset All Envelopes");

    menu.addSectionHeader ("Display");
    menu.addItem (allChannelsItem, "Show All Channels", true, shown == -1);

    // Ids count from 0 while the labels count from 1: "Show Channel 3" has the id firstChannelItem
    // + 2.
    for (int i = 0; i < numChannels; ++i)
        menu.addItem (firstChannelItem + i, "Show Channel " + juce::String (i + 1), true, shown == i);

    menu.addSectionHeader ("Scale");
    menu.addItem (linearItem, "Linear", true, ! logarithmic);
    menu.addItem (logarithmicItem, "Logarithmic", true, logarithmic);

    menu.addSectionHeader ("Log. Resolution");

    // The exact float comparison works for whole numbers like these; a stored resolution that
    // isn't listed leaves every entry unticked.
    for (const int d : irDiagramResolutions)
        menu.addItem (firstResolutionItem + d, juce::String (d) + "dB", true, resolution == (float) d);

    // The menu returns at once and reports later. If the panel is deleted in the meantime, JUCE
    // passes a null pointer to the callback.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        juce::ModalCallbackFunction::forComponent (optionsMenuFinished, this));
}

void ConvolutionIRDiagram::optionsMenuFinished (int result, ConvolutionIRDiagram* diagram)
{
    if (diagram != nullptr)
        diagram->applyOptionsMenuResult (result);
}

// Decodes the id that showOptionsMenu built. A dismissed menu reports 0, which matches no branch
// and changes nothing.
void ConvolutionIRDiagram::applyOptionsMenuResult (int result)
{
    auto& settings = mainData.getThumbnailSettings();

    if (result == resetAllEnvelopesItem)
    {
        for (auto* editor : envelopeEditors)
        {
            // Replaces the edited envelope with a copy of the default; the change message then
            // tells the listeners, as after an edit by hand.
            editor->envelope = editor->defaultEnvelope;
            editor->repaint();
            editor->sendChangeMessage();
        }
    }
    else if (result == linearItem || result == logarithmicItem)
    {
        settings.setLogarithmic (result == logarithmicItem);
    }
    else if (result == allChannelsItem)
    {
        settings.setShowSingleChannel (-1);
    }
    else if (result >= firstChannelItem && result <= lastChannelItem)
    {
        // Turns the id back into a channel index from 0; -1, used above, stands for all channels.
        settings.setShowSingleChannel (result - firstChannelItem);
    }
    else if (result >= firstResolutionItem && result <= lastResolutionItem)
    {
        // The decibel value is the distance from the base id: firstResolutionItem + 60 sets 60 dB.
        settings.setLogResolution ((float) (result - firstResolutionItem));
    }
}

//==============================================================================
void ConvolutionIRDiagram::resized()
{
    const int width = getWidth(), height = getHeight();
    const int barY = height - irDiagramBarHeight;

    // From x = 20 to W - 355; a narrower panel leaves the bar without width, never left of 20.
    zoomBar.setBounds (20, barY, std::max (0, std::max (width, 25) - 375), irDiagramBarHeight);
    // At a width of 800 the zoom bar covers 20 to 445, the tabs 460 to 755 and the options button
    // 766 to 791.
    switchButton->setBounds (width - 340, barY, 295, irDiagramBarHeight);
    optionsButton.setBounds (width - 34, barY, 25, irDiagramBarHeight);
    // Must come before the waveform's bounds are read below, because laying out the frame also
    // places the waveform. Its lower edge stays 5 pixels above the bar.
    axesFrame->setBounds (0, 0, std::max (0, width - 10), std::max (0, height - 30));

    // The editors' margin is 5: their envelope then spans exactly the waveform.
    const auto editorBounds = waveformDisplay->getBounds().expanded (5);

    for (auto* editor : envelopeEditors)
        editor->setBounds (editorBounds);
}

//==============================================================================
juce::String ConvolutionIRDiagram::formatSeconds (double seconds)
{
    // Decimals shrink as the value grows, which keeps about three significant digits. The unit is
    // chosen before rounding, so 0.9996 s reads "1000ms". A negative time fails every test and
    // gets the last form: -0.05 s reads "-50.000ms".
    if (seconds >= 10.0)
        return juce::String (seconds, 1) + "s";

    if (seconds >= 1.0)
        return juce::String (seconds, 2) + "s";

    const double ms = seconds * 1000.0;

    if (seconds >= 0.1)
        return juce::String (juce::roundToInt (ms)) + "ms";

    if (seconds >= 0.01)
        return juce::String (ms, 1) + "ms";

    if (seconds >= 0.001)
        return juce::String (ms, 2) + "ms";

    return juce::String (ms, 3) + "ms";
}

juce::String ConvolutionIRDiagram::panText (double position)
{
    // The tolerance is the double rounding step at 1, so in practice only the exact centre reads
    // "C". A position of 0.499 is cut to "L0", and 0.25 reads "L50".
    if (std::abs (position - 0.5) < 2.220446e-16)
        return "C";

    if (position < 0.5)
        return "L" + juce::String ((int) ((0.5 - position) * 200.0));

    return "R" + juce::String ((int) ((position - 0.5) * 200.0));
}

juce::String ConvolutionIRDiagram::getKindName (int kind)
{
    // The index is not checked, so callers must pass 0 to numEnvelopeKinds - 1, as the tab and
    // editor loops do.
    return irDiagramKinds[(size_t) kind].name;
}

juce::Colour ConvolutionIRDiagram::getKindColour (int kind)
{
    // A fifth of a turn spreads the five kinds evenly around the hue circle; a sixth kind would
    // come out red again, like the volume.
    return juce::Colour (0xffff0000).withRotatedHue ((float) kind * 0.2f);
}

} // namespace VantLib
