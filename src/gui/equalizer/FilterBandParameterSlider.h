#pragma once

#include "gui/equalizer/FilterBandParameterPanel.h"
#include "skins/SkinColourReference.h"

#include <memory>

namespace VantLib::Equalizer::GUI
{

/** One band field of the panel: its name, its value text and a rotary knob, or for the "Order"
    field the slope chooser. Dragging on the control (400 pixels for the full range, 4000 with a
    modifier key), the knob, a typed value (double-click) and, on Q, the gain-Q link menu change
    the host parameter inside change gestures. Message thread only.
*/
class FilterBandParameterPanel::ParameterSlider : public juce::Component,
                                                  public PluginParameterAssociated,
                                                  public juce::Slider::Listener,
                                                  public juce::ChangeListener,
                                                  public juce::Button::Listener
{
public:
    class SteepnessSelecter;

    static constexpr float normalDragPixels = 400.0f;
    static constexpr float fineDragPixels = 4000.0f;
    static constexpr int knobDragPixels = 800;
    static constexpr int fontHeight = 14;
    static constexpr int valueEntryCancelCommand = -1;

    ParameterSlider (Core& core, Base& base, FilterBandParameterPanel& panel, int fieldParameter, int band);
    ~ParameterSlider() override;

    void updateColours();

    /** The panel puts its own text colour in place of the skin's. */
    void setLabelTextColour (const juce::Identifier& colourId, juce::Colour fallback);

    /** The band field this control stands for (its index relative to the band). */
    int getField() const noexcept { return field; }

    /** Whether this is the band's "Order" control, which shows the slope chooser. */
    bool isOrderControl() const noexcept;

    juce::Slider& getKnob() noexcept { return knob; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::TextButton& getLinkButton() noexcept { return linkButton; }
    SteepnessSelecter& getSteepnessSelecter() noexcept { return *slopeChooser; }
    const juce::String& getValueText() const noexcept { return valueText; }
    juce::Colour getLabelTextColour() const noexcept { return labelTextColour->getColour(); }

    /** Where paint puts the value text and in which font height. */
    juce::Rectangle<int> getValueTextArea() const noexcept;
    float getValueFontHeight() const noexcept;

    /** "no Link", "proportional", "inversely proportional" with the band's mode ticked. */
    juce::PopupMenu createLinkMenu() const;
    static void gainQLinkChosen (int result, ParameterSlider* slider);

    // juce::Component
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // juce::Slider::Listener
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    // juce::Button::Listener
    void buttonClicked (juce::Button* button) override;

    // juce::ChangeListener
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::AudioProcessorParameter* findParameter() const;
    bool isValidBand() const noexcept;
    int readGainQLinkMode() const;
    void prepareGainQLink();
    void noteActivity();
    void dragTo (const juce::MouseEvent& e);
    void writeValue (float normalisedValue);
    void refreshFromCore();

    std::unique_ptr<SkinColourReference> labelTextColour;
    SkinColourReference knobFillColour{"FlatDesign_Floating_Panel_Slider"};
    SkinColourReference linkButtonColour{"FlatDesign_Floating_Panel_Button"};
    SkinColourReference linkButtonTextColour{"FlatDesign_Floating_Panel_Button_Text"};
    SkinColourReference linkButtonOnColour{"FlatDesign_Floating_Panel_Button_Active"};
    Core& core;
    Base& base;
    FilterBandParameterPanel& panel;
    const int band;
    const int field;
    juce::Slider knob;
    std::unique_ptr<SteepnessSelecter> slopeChooser;
    juce::Label nameLabel;
    juce::String valueText;
    float dragStartValue = 0.0f;
    bool dragging = false;
    int lastPointerY = 0;
    float accumulatedDrag = 0.0f;
    juce::TextButton linkButton{"PROP"};
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;
    bool knobShown = false;

    JUCE_DECLARE_NON_COPYABLE (ParameterSlider)
};

} // namespace VantLib::Equalizer::GUI
