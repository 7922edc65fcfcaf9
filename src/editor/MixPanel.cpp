/*
 * Shows the dry and wet faders with their meters and switches, above a toggle whose caption
 * carries the current auto-gain in decibels. The constructor creates the children before it
 * registers callbacks, because the first run of each callback already touches them. Parameter,
 * model and skin changes arrive through one listener, while clicks on the switches go out through
 * a separate one. Meter levels move when updateMeters() is called, and both the switches and the
 * header captions take their horizontal place from the meters that resized() has laid out.
 */
#include "editor/MixPanel.h"

#include "analyzer/DecibelText.h"
#include "editor/EditorParameters.h"
#include "editor/SettingsBinding.h"
#include "skins/SkinColourTools.h"

#include <cmath>

MixPanel::MixPanel (Tovi3AudioProcessor& processorToUse)
    : processor (processorToUse)
{
    dryFader =
        std::make_unique<VolumeParameterFader> (processor, EditorParameters::indexOf (processor, "Dry Gain"));
    wetFader =
        std::make_unique<VolumeParameterFader> (processor, EditorParameters::indexOf (processor, "Wet Gain"));
    dryMeter = makeMeter();
    wetMeter = makeMeter();

    addAndMakeVisible (*dryFader);
    addAndMakeVisible (*wetFader);

    const VantLib::SkinColourReference barColour (VantLib::SkinColourIds::FlatDesign__Fader_Marker);

    for (auto* meter : {dryMeter.get(), wetMeter.get()})
    {
        meter->setMeterColours (barColour, barColour);
        addAndMakeVisible (*meter);
    }

    autoGainToggle = std::make_unique<juce::ToggleButton> ("Autogain");
    addAndMakeVisible (*autoGainToggle);

    // Each registration runs its callback once at once, here rather than through the
    // registration (see the editor's constructor).
    auto& analysis = processor.getMainData().getAnalysis();
    // Capturing the local reference binds to the analysis object itself, so the callback outlives
    // the constructor and stays valid as long as the processor does.
    const auto showFactor = [this, &analysis] { showAutoGain (analysis.getAutoGain()); };
    listener.listenTo (analysis.autoGainBroadcaster, showFactor);
    showFactor();

    listener.listenTo (processor.getMainData().getParameters().stateReplacedBroadcaster,
                       [this] { bindAutoGain(); });
    bindAutoGain();

    listener.listenTo (skinStore->getChangeBroadcaster(), [this] { applySkinColours(); });
    applySkinColours();

    followSwitch (dryButton, *dryFader, "DRYONOFF");
    followSwitch (wetButton, *wetFader, "WETONOFF");

    addAndMakeVisible (dryButton);
    addAndMakeVisible (wetButton);
}

MixPanel::~MixPanel()
{
    // The callbacks hold this panel, its buttons and its faders, so both listeners are emptied
    // before any member is destroyed.
    listener.removeAllBroadcasters();
    buttonListener.removeAll();
}

std::unique_ptr<VantLib::VuMeterArrayComponent> MixPanel::makeMeter()
{
    return std::make_unique<VantLib::VuMeterArrayComponent> (false, 0, 5, juce::Colours::transparentBlack,
                                                             true, false, &processor, true, false);
}

// Links a button and a parameter both ways: a parameter change runs show, a click runs
// flipSwitchOff. The click handler leaves the fader alone; its dimming follows when the parameter
// reports the change.
void MixPanel::followSwitch (VantLib::OnOffButton& button, juce::Component& fader, const char* parameterId)
{
    auto* parameter = EditorParameters::findSwitch (processor, parameterId);
    jassert (parameter != nullptr);

    const auto show = [&button, &fader, parameter]
    {
        EditorParameters::showSwitchOff (button, *parameter);
        // Must come after showSwitchOff, which brings the button's state up to date. A fader that
        // is switched off is drawn at half opacity but not disabled.
        fader.setAlpha (button.getToggleState() ? 1.0f : 0.5f);
    };

    listener.listenTo (*parameter, show);
    show();
    buttonListener.add (&button,
                        [&button, parameter] { EditorParameters::flipSwitchOff (button, *parameter); });
}

void MixPanel::bindAutoGain()
{
    SettingsBinding::bind (processor.getMainData().getParameters(), "AutoGain", true,
                           autoGainToggle->getToggleStateValue());
}

// The meters are left out here because they hold a skin colour reference from the constructor.
void MixPanel::applySkinColours()
{
    using namespace VantLib::SkinColourIds;
    VantLib::applySkinColoursToButton (*skinStore, *autoGainToggle, FlatDesign__Surface_Button_2,
                                       FlatDesign__Surface_Button_2_Active, FlatDesign__Surface_Button_2_Text,
                                       FlatDesign__Foldable_Panel_Text, 1.0f);

    for (auto* button : {&dryButton, &wetButton})
        VantLib::applySkinColoursToButton (
            *skinStore, *button, FlatDesign__Foldable_Panel_Gradient_1, FlatDesign__Foldable_Panel_Gradient_1,
            FlatDesign__Foldable_Panel_Text, FlatDesign__Foldable_Panel_Text, 1.0f);
}

juce::String MixPanel::getAutoGainText (float factor)
{
    // Zero, negative, infinite and NaN factors all count as silent, which keeps them out of the
    // logarithm. A factor of 0.5 gives about -6.02 dB and 1 gives 0 dB.
    const auto silent = ! (std::isfinite (factor) && factor > 0.0f);
    return "Autogain " + VantLib::decibelsToText (silent, silent ? 0.0 : 20.0 * std::log10 ((double) factor));
}

void MixPanel::showAutoGain (float factor)
{
    const auto text = getAutoGainText (factor);

    // Factors that round to the same text cause no repaint.
    if (text == autoGainToggle->getButtonText())
        return;

    autoGainToggle->setButtonText (text);
    autoGainToggle->repaint();
}

void MixPanel::updateMeters()
{
    // The dry meter follows the input channel count and the wet meter the output count, which may
    // differ.
    dryMeter->setLevels (processor.getDryLevelAnalyzer(), processor.getTotalNumInputChannels());
    wetMeter->setLevels (processor.getWetLevelAnalyzer(), processor.getTotalNumOutputChannels());
}

void MixPanel::resized()
{
    const auto w = getWidth();
    // The content starts 5 pixels above the panel, hence the extra height. For a height of 200 and
    // a toggle of 20, the row spans -5 to 180 and the toggle 180 to 200. In a very low panel the
    // toggle takes what there is and the row shrinks to zero, not below.
    const auto fullHeight = juce::jmax (0, getHeight() + 5);
    const auto toggle = juce::jmin (fullHeight, toggleHeight);

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    const auto fixed = [] (juce::Component& c, float right)
    {
        return juce::FlexItem (c)
            .withFlex (0.0f, 0.0f, (float) faderWidth)
            .withMargin ({0.0f, right, 0.0f, 0.0f});
    };
    // Meters share equally the width the faders leave. Their bottom margin keeps a strip free for
    // the switches, while the faders use the full row height.
    const auto stretching = [] (juce::Component& c, float right)
    {
        return juce::FlexItem (c)
            .withFlex (1.0f, 1.0f, 30.0f)
            .withMargin ({0.0f, right, (float) buttonHeight, 0.0f});
    };

    box.items.add (fixed (*dryFader, 2.0f));
    box.items.add (stretching (*dryMeter, 2.0f));
    box.items.add (fixed (*wetFader, 2.0f));
    box.items.add (stretching (*wetMeter, 4.0f));
    box.performLayout (juce::Rectangle<int> (0, -5, w, fullHeight - toggle));

    autoGainToggle->setBounds (0, fullHeight - toggle - 5, w, toggle);

    // Has to follow performLayout, as it reads the meters' new bounds. Each switch overhangs its
    // meter by a pixel on both sides: a meter at x 32, 40 wide, gives a switch at 31, 42 wide. The
    // lower bound of -2 stops the width from going negative.
    for (auto [button, meter] :
         {std::pair (&dryButton, dryMeter.get()), std::pair (&wetButton, wetMeter.get())})
        button->setBounds (meter->getX() - 1, meter->getBottom(), juce::jmax (meter->getWidth(), -2) + 2,
                           buttonHeight);
}

void MixPanel::paintHeader (juce::Graphics& g, juce::Rectangle<int> headerStrip)
{
    // An alpha of 0xB2 is 178 of 255, about 70 percent opacity.
    g.setColour (headerTextColour.getColour().withAlpha ((juce::uint8) 0xB2));
    g.setFont (10.0f);

    for (auto [text, meter] : {std::pair ("DRY", dryMeter.get()), std::pair ("WET", wetMeter.get())})
        g.drawText (text, meter->getX() + 5, headerStrip.getY(), meter->getWidth(), headerStrip.getHeight(),
                    juce::Justification::centred, true);
}
