/*
 * Hosts the equaliser's curve over its spectrum and turns menu choices into changes of the
 * processor. createMenu packs each choice into an id, showAsyncMenu hands the chosen id back, and
 * menuItemChosen unpacks it. The analyser switch lives in the preset-independent state rather than
 * in the panel: the menu writes it there, and the state's broadcast brings followAnalyzerSwitch to
 * adjust the display.
 */
#include "editor/EQPanel.h"

#include "equalizer/EQResetJob.h"
#include "framework/FadeLevelJob.h"
#include "gui/analyzer/SpectrumDisplayComponent.h"
#include "gui/equalizer/CurveDisplay.h"

namespace
{
// Each read of this key passes true as the default, so a state without it counts as on; the reads
// must agree, or the menu's tick would differ from the display.
constexpr const char* analyzerOnKey = "AnalyzerOn";
// Each value is added to displayRangeBase to form a menu id, so it must lie within 1 to 999 for
// menuItemChosen to accept it.
constexpr int displayRanges[] = {24, 36, 48, 60, 72, 84};
} // namespace

EQPanel::EQPanel (Tovi3AudioProcessor& processorToUse, VantLib::Equalizer::GUI::Base& equalizerBase)
    : processor (processorToUse)
{
    diagram = std::make_unique<VantLib::Equalizer::GUI::DiagramWithAnalyzer> (
        equalizerBase, processor.getAnalyzerConfiguration(), processor.getAnalyzerThread(), true, 0);

    auto& curves = diagram->getCurveDisplay();
    curves.drawLinesAtZeroPixel = false;
    curves.drawOutline = false;

    auto& spectrum = diagram->getSpectrumDisplay();
    spectrum.showDbRangeText = false;
    spectrum.showDbRangeButtons = false;
    spectrum.allowPeakFocusSelection = false;

    juce::Component::SafePointer<EQPanel> self (this);
    // The callback holds a weak pointer because the menu it opens is asynchronous and can outlast
    // the panel.
    listener.listenTo (curves.contextBroadcaster, [self] { showAsyncMenu (self, {}); });

    listener.listenTo (*processor.getPresetIndependentState(), [this] { followAnalyzerSwitch(); });
    followAnalyzerSwitch();

    addAndMakeVisible (*diagram);
}

EQPanel::~EQPanel()
{
    // The listener is declared before the diagram and so would be destroyed after it. It has to
    // let go first: it listens to a broadcaster of the curve display, and its callbacks use the
    // diagram.
    listener.removeAllBroadcasters();
    diagram.reset();
}

// An even height gives up one pixel: 100 becomes 50 * 2 - 1 = 99, while 101 stays 101. A height of
// 0 yields -1, which jmax raises to 0.
void EQPanel::resized()
{
    // An odd height puts the curve's 0 dB line on a pixel row of its own.
    diagram->setBounds (0, 0, getWidth(), juce::jmax (0, ((getHeight() + 1) / 2) * 2 - 1));
}

void EQPanel::followAnalyzerSwitch()
{
    const auto on = processor.getPresetIndependentState()->getBoolProperty (analyzerOnKey, true);
    auto& spectrum = diagram->getSpectrumDisplay();

    // Any broadcast of the state leads here, so a call that finds the display already in step ends
    // without repainting.
    if (spectrum.isVisible() == on)
        return;

    spectrum.setVisible (on);
    // With the spectrum hidden nothing needs to show through the curves, so they are marked opaque
    // and JUCE can skip painting what lies behind them.
    diagram->getCurveDisplay().setOpaque (! on);

    if (! on)
        return;

    spectrum.repaint();
    auto& thread = processor.getAnalyzerThread();

    if (! thread.isThreadRunning())
        thread.updateAnalyzer();
}

void EQPanel::showAsyncMenu (juce::Component::SafePointer<EQPanel> panel, juce::PopupMenu::Options options)
{
    if (panel == nullptr)
        return;

    panel->createMenu().showMenuAsync (options,
                                       [panel] (int result)
                                       {
                                           // The pointer is tested again since the panel can be
                                           // deleted while the menu is open.
                                           if (panel != nullptr)
                                               panel->menuItemChosen (result);
                                       });
}

juce::PopupMenu EQPanel::createMenu()
{
    auto& configuration = processor.getAnalyzerConfiguration();

    juce::PopupMenu menu;

    // The ids come out as 104 to 106, matching resetTo4BandsItem to resetTo6BandsItem; a wider
    // loop needs matching enum values.
    for (int bands = 4; bands <= 6; ++bands)
        menu.addItem (menuBase + bands, "Reset to " + juce::String (bands) + " bands");

    juce::PopupMenu ranges;

    for (const auto range : displayRanges)
    {
        const auto shown = configuration.getDisplayRange();
        // 24 dB gets id 8024. The listed ranges are whole numbers that a float holds exactly, so
        // == is enough for the tick; a configured range outside the list ticks no item.
        ranges.addItem (displayRangeBase + range, juce::String (range) + " dB", true, shown == (float) range);
    }

    menu.addSubMenu ("Display Range", ranges);
    menu.addSectionHeader ("Spectrum Analyzer");
    menu.addItem (analyzerEnabledItem, "Enabled", true,
                  processor.getPresetIndependentState()->getBoolProperty (analyzerOnKey, true));

    // Mode 1 ticks the FFT item and any other mode the band-pass item, so exactly one of the two
    // is ticked.
    const auto fft = configuration.getAnalyzerMode() == 1;
    menu.addItem (fftAnalyzerItem, "FFT Analyzer", true, fft);
    menu.addItem (bandPassAnalyzerItem, "Band-pass Analyzer", true, ! fft);
    return menu;
}

void EQPanel::menuItemChosen (int result)
{

    if (result >= resetTo4BandsItem && result <= resetTo6BandsItem)
    {
        resetBands (result - menuBase);
    }
    else if (result == analyzerEnabledItem)
    {
        auto& state = *processor.getPresetIndependentState();
        state.setBoolProperty (analyzerOnKey, ! state.getBoolProperty (analyzerOnKey, true));
    }
    else if (result == fftAnalyzerItem || result == bandPassAnalyzerItem)
    {
        processor.setAnalyzerMode (result == fftAnalyzerItem);
    }
    else if (result > displayRangeBase && result <= lastDisplayRangeItem)
    {
        processor.getAnalyzerConfiguration().setDisplayRange ((float) (result - displayRangeBase));
    }
}

void EQPanel::resetBands (int numBands)
{
    using FadeLevelJob = VantLib::VantAudioProcessor::FadeLevelJob;

    processor.queueJob (new FadeLevelJob (processor, 0.0f, (float) fadeOutSeconds));

    auto* reset = new VantLib::Equalizer::EQResetJob (numBands, processor.getEqualizer());
    // The delay matches the length of the fade-out: at 48000 Hz, 48000 * 0.05 = 2400 samples. It
    // is set before the job is queued, because from then on the job belongs to the audio thread.
    reset->dueSamples = (int) (processor.getSampleRate() * fadeOutSeconds);
    processor.queueJob (reset);

    processor.queueJob (new FadeLevelJob (processor, 1.0f, (float) fadeInSeconds));
}
