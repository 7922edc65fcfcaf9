#pragma once

#include "gui/equalizer/Base.h"
#include "gui/equalizer/DiagramWithAnalyzer.h"
#include "gui/frame/FoldableComponentContent.h"
#include "reverb/Tovi3AudioProcessor.h"
#include "shared/ScopedChangeListener.h"

/** The "Equalizer" panel: the equaliser's curve editor over the live spectrum analyser, the
    analyser switched on and off by "AnalyzerOn" of the preset-independent state, and the panel's
    menu (band layout resets, the analyser's display range and kind).

    A band reset never clicks: the output fades out, the reset runs on the audio thread once the
    fade has played, and the output fades in again; the three are jobs of the processor's queue.
    Menus hold a weak reference to the panel and do nothing once it is gone. Message thread only.
*/
class EQPanel : public VantLib::FoldableComponentContent
{
public:
    enum MenuItem
    {
        menuBase = 100,
        resetTo4BandsItem = menuBase + 4,
        resetTo5BandsItem = menuBase + 5,
        resetTo6BandsItem = menuBase + 6,
        analyzerEnabledItem = menuBase + 10,
        fftAnalyzerItem = menuBase + 20,
        bandPassAnalyzerItem = menuBase + 21,
        displayRangeBase = 8000,
        lastDisplayRangeItem = 8999
    };

    static constexpr double fadeOutSeconds = 0.05, fadeInSeconds = 0.15;

    EQPanel (Tovi3AudioProcessor& processor, VantLib::Equalizer::GUI::Base& equalizerBase);
    ~EQPanel() override;

    void resized() override;

    /** Shows the panel's menu; the choice reaches menuItemChosen while the panel lives. */
    static void showAsyncMenu (juce::Component::SafePointer<EQPanel> panel, juce::PopupMenu::Options options);

    juce::PopupMenu createMenu();

    /** What a chosen menu id does; 0 (dismissed) and unknown ids do nothing. */
    void menuItemChosen (int result);

    /** Lays the equaliser out with its default layout of numBands bands between a fade-out and a
        fade-in of the output. */
    void resetBands (int numBands);

    VantLib::Equalizer::GUI::DiagramWithAnalyzer& getDiagram() noexcept { return *diagram; }

private:
    void followAnalyzerSwitch();

    VantLib::ScopedChangeListener listener{"EQPanel"};
    std::unique_ptr<VantLib::Equalizer::GUI::DiagramWithAnalyzer> diagram;
    Tovi3AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQPanel)
};
