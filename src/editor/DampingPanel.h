#pragma once

#include "core/Settings.h"
#include "gui/frame/FoldableComponentContent.h"
#include "gui/widgets/IconButtons.h"
#include "gui/widgets/ParameterSlider.h"
#include "shared/ScopedChangeListener.h"

/** The content of the "Damping" frame: the gains of the impulse's low, mid and high band and the
    two frequencies between the bands, all properties of the main data's parameter settings. The
    frequencies are stored and moved as ln Hz; typed texts are read in Hz, in kHz with a "k".
    Message thread only.
*/
class DampingPanel : public VantLib::FoldableComponentContent
{
public:
    enum SliderIndex
    {
        lowBand,
        midBand,
        highBand,
        lowMidSeparation,
        midHighSeparation,
        numSliders
    };

    explicit DampingPanel (VantLib::Settings& parametersToEdit);
    ~DampingPanel() override;

    /** Binds the frame's on/off button to "DampingOn" (true when missing); the button switches
        itself. Once, after the frame made the button. */
    void bindOnOffButton (VantLib::OnOffButton& button);

    void resized() override;

    VantLib::ParameterSlider& getSlider (SliderIndex index) const { return *sliders[index]; }

    /** The separation sliders' texts: the frequency of ln Hz, and the ln Hz of a typed text (its
        leading number, times 1000 when it holds a "k"). A number that is not above 0, or not
        finite, keeps currentValue. */
    static juce::String separationToText (double lnHz);
    static double separationFromText (const juce::String& text, double currentValue);

    static constexpr int suffixMinimumWidth = 200;

private:
    void bindSettings();
    void showBandSuffix (bool shown);

    VantLib::ScopedChangeListener listener{"DampingPanel"};
    juce::OwnedArray<VantLib::ParameterSlider> sliders;
    VantLib::Settings& parameters;
    VantLib::OnOffButton* onOffButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DampingPanel)
};
