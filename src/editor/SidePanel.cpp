/*
 * Fills the side panel from two tables, one of expert sliders and one of attribute toggles, and
 * ties their controls to stored properties. The sliders and the auto-gain method belong to the
 * main data's parameters, the toggles and the description to the impulse file's attributes, and
 * each group is bound again when its own state is replaced. The attributes also decide whether the
 * toggles can be clicked, and the arrangement whether the impulse can be saved again. The
 * constructor sets up the controls before it makes the first bindings, because the sliders' ranges
 * must be in place by then.
 */
#include "editor/SidePanel.h"

#include "editor/SettingsBinding.h"
#include "gui/looks/ColourHelpers.h"
#include "skins/SkinColourTools.h"

namespace
{
const juce::Identifier sideAutoGainKey{"AutoGainMethod"};
const juce::Identifier sideDescriptionKey{"Description"};
const juce::Identifier sideChangeableKey{"Changeable"};
// The id of "RMS white noise" in the method box, whose ids count from 1; it shows while the
// property is missing.
constexpr int sideAbsentAutoGainMethod = 3;
} // namespace

// A row holds the caption, the slider member, the property key, minimum, maximum, step, suffix and
// the value shown while the property is missing. The constructor picks rows by index, because the
// auto-gain box goes between the third and the fourth, and it gives row 3 its double-click value:
// a new row needs its own addSlider call there, while bindExpertSettings takes it up by itself.
const Tovi3AudioProcessorEditor::SidePanel::ExpertSlider
    Tovi3AudioProcessorEditor::SidePanel::expertSliders[] = {
        {"Early Reflections Windows Size", &SidePanel::windowSizeSlider,
         "EarlyReflectionsAnalysisWindowSizeMs", 10.0, 2000.0, 1.0, "ms", 300.0},
        {"Early Reflections Min. Peak Distance", &SidePanel::peakDistanceSlider,
         "EarlyReflectionsPeakDistanceMs", 0.5, 10.0, 0.5, "ms", 2.0},
        {"Early Reflections Relative Threshold", &SidePanel::thresholdSlider,
         "EarlyReflectionsRelativeThresholdDB", 1.0, 42.0, 0.1, "db", 36.0},
        {"Phase Cancellation Comp. Delay", &SidePanel::compensationDelaySlider,
         "PhaseCancellationCompensationDelayMs", 0.0, 200.0, 1.0, "ms", 50.0},
};

// Adding a row here is enough to have a toggle shown, bound and enabled or disabled with the
// others, as each of those steps loops over the table.
const Tovi3AudioProcessorEditor::SidePanel::Attribute
    Tovi3AudioProcessorEditor::SidePanel::attributeToggles[] = {
        {&SidePanel::taloToggle, "TALO"},
        {&SidePanel::taloNatureToggle, "TALOnature"},
        {&SidePanel::taloRetroToggle, "TALOretro"},
};

Tovi3AudioProcessorEditor::SidePanel::SidePanel (Tovi3AudioProcessorEditor& owner)
    : editor (owner)
{
    const auto addSlider = [this] (const ExpertSlider& row)
    {
        addCaption (row.caption, false);
        auto& slider = this->*row.slider;
        slider.setSliderStyle (juce::Slider::LinearBar);
        // A bar is dragged; a text box that edits on a click would take the double-click too.
        slider.setTextBoxStyle (juce::Slider::TextBoxLeft, true, slider.getTextBoxWidth(),
                                slider.getTextBoxHeight());
        // Set before bindExpertSettings first runs: a range set on a bound slider could write a
        // value snapped to a step into the settings.
        slider.setRange (row.minimum, row.maximum, row.step);
        slider.setTextValueSuffix (row.suffix);
        addAndMakeVisible (slider);
    };

    addCaption ("Expert Settings", true);
    addSlider (expertSliders[0]);
    addSlider (expertSliders[1]);
    addSlider (expertSliders[2]);

    addCaption ("Auto-Gain Method", false);
    autoGainMethodBox.addItemList ({"Weighted", "Normalized", "RMS white noise"}, 1);
    addAndMakeVisible (autoGainMethodBox);

    addSlider (expertSliders[3]);
    // A double-click, or a single click with Alt held, returns this slider to 50 ms, the same
    // value that shows while the property is missing.
    compensationDelaySlider.setDoubleClickReturnValue (true, expertSliders[3].absentValue,
                                                       juce::ModifierKeys::altModifier);

    addCaption ("IR Attributes", true);

    for (const auto& row : attributeToggles)
        addAndMakeVisible (this->*row.toggle);

    addCaption ("Description", false);
    descriptionLabel.setFont (juce::Font (9.0f));
    descriptionLabel.getProperties().set (VantLib::QLayout::heightKey, descriptionHeight);
    addAndMakeVisible (descriptionLabel);

    addAndMakeVisible (resaveButton);
    resaveButton.onClick = [this] { resaveImpulse(); };

    // As the editor does, the first runs are made here rather than left to the registrations.
    auto& mainData = getMainData();
    auto& attributes = mainData.getImpulseFileAttributes();
    listener.listenTo (mainData.getParameters().stateReplacedBroadcaster, [this] { bindExpertSettings(); });
    bindExpertSettings();
    listener.listenTo (attributes.stateReplacedBroadcaster, [this] { bindAttributes(); });
    bindAttributes();
    // Separate from the registration above: a replaced state needs new bindings, while this one
    // only reads again whether the toggles may be changed.
    listener.listenTo (attributes, [this] { updateAttributeAccess(); });
    updateAttributeAccess();
    listener.listenTo (mainData.getArrangement(), [this] { updateResaveButton(); });
    updateResaveButton();
    listener.listenTo (skin->getChangeBroadcaster(), [this] { applySkin(); });
    applySkin();
}

Tovi3AudioProcessorEditor::SidePanel::~SidePanel()
{
    // The callbacks capture this and use the child controls, so they are removed before the
    // members are destroyed.
    listener.removeAllBroadcasters();
}

VantLib::ConvolutionPluginV2_MainData& Tovi3AudioProcessorEditor::SidePanel::getMainData()
{
    return editor.getReverbProcessor().getMainData();
}

void Tovi3AudioProcessorEditor::SidePanel::addCaption (const juce::String& text, bool bold)
{
    auto* caption = addLabel (captions, *this, text);

    if (bold)
        caption->setFont (juce::Font().boldened());
}

//==============================================================================
void Tovi3AudioProcessorEditor::SidePanel::bindExpertSettings()
{
    auto& parameters = getMainData().getParameters();
    SettingsBinding::bind (parameters, sideAutoGainKey, sideAbsentAutoGainMethod,
                           autoGainMethodBox.getSelectedIdAsValue());

    // Safe to repeat after each replaced state, because bindSlider keeps the range, step and skew
    // the slider already has.
    for (const auto& row : expertSliders)
        SettingsBinding::bindSlider (parameters, row.key, row.absentValue, this->*row.slider);
}

void Tovi3AudioProcessorEditor::SidePanel::bindAttributes()
{
    auto& attributes = getMainData().getImpulseFileAttributes();

    for (const auto& row : attributeToggles)
        SettingsBinding::bind (attributes, row.key, false, (this->*row.toggle).getToggleStateValue());

    SettingsBinding::bind (attributes, sideDescriptionKey, juce::String(), descriptionLabel.getTextValue());
}

void Tovi3AudioProcessorEditor::SidePanel::updateAttributeAccess()
{
    // A missing property counts as not changeable, so the toggles are locked by default. They go
    // on showing the stored values, and the description label is not affected.
    const auto changeable =
        getMainData().getImpulseFileAttributes().getBoolProperty (sideChangeableKey, false);

    for (const auto& row : attributeToggles)
        (this->*row.toggle).setEnabled (changeable);
}

void Tovi3AudioProcessorEditor::SidePanel::updateResaveButton()
{
    resaveRead.run();
}

void Tovi3AudioProcessorEditor::SidePanel::readResaveAccess()
{
    // checkCanResave takes a file and a text as well, but only its yes or no matters for the
    // button.
    juce::File target;
    juce::String ignored;
    resaveButton.setEnabled (getMainData().getArrangement().checkCanResave (target, ignored));
}

void Tovi3AudioProcessorEditor::SidePanel::resaveImpulse()
{
    auto& mainData = getMainData();
    auto& arrangement = mainData.getArrangement();
    // The attributes are passed as they stand now, together with the arrangement's present image.
    // An empty result means there is no error to report; other text goes to the processor's error
    // messages.
    const auto errorText =
        arrangement.resaveImpulseFile (mainData.getImpulseFileAttributes(), arrangement.getImpulseImage());

    if (errorText.isNotEmpty())
        editor.getReverbProcessor().addErrorMessage (errorText);
}

void Tovi3AudioProcessorEditor::SidePanel::applySkin()
{
    using namespace VantLib::SkinColourIds;

    // Found by type, so the attribute toggles and the resave button are both covered, and a button
    // added later as a direct child gets the colours too.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            VantLib::applySkinColoursToButton (
                *skin, *button, FlatDesign__Surface_Button_2, FlatDesign__Surface_Button_2_Active,
                FlatDesign__Surface_Button_2_Text, FlatDesign__Foldable_Panel_Text, 1.0f);

    VantLib::applySkinTextColourToChildren (*skin, *this, FlatDesign__Foldable_Panel_Text);
    VantLib::styleComboBoxesFromSkin (*skin, *this, FlatDesign_Combo_Box_Background,
                                      FlatDesign_Combo_Box_Button, FlatDesign_Combo_Box_Text,
                                      FlatDesign_Combo_Box_Outline);
    // paint reads the background and gradient colours itself, so restyling the children alone
    // would leave the old backdrop on screen.
    repaint();
}

//==============================================================================
void Tovi3AudioProcessorEditor::SidePanel::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (backgroundColour.getColour());
    // The gradient runs over the height of the inset rectangle below, which leaves a 5 pixel frame
    // of the background colour. At 200 by 600 the rectangle is 190 by 590, from (5, 5) to (195,
    // 595), and the colours run from y 5 to y 595. The jmax calls keep its sides from going
    // negative below 10 pixels.
    g.setGradientFill (juce::ColourGradient (gradientTopColour.getColour(), 0.0f, 5.0f,
                                             gradientBottomColour.getColour(), 0.0f, (float) (h - 5), false));
    g.fillRect (5, 5, juce::jmax (0, w - 10), juce::jmax (0, h - 10));
}

void Tovi3AudioProcessorEditor::SidePanel::resized()
{
    rowLayout.defaultBorder = {5, 10, 5, 10};
    // The panel's width less the 10 pixel borders at the left and right: 200 gives rows of 180. It
    // is worked out on each resize, before the layout uses it.
    rowLayout.defaultWidth = getWidth() - 20;
    rowLayout.defaultHeight = 20;
    VantLib::layoutChildrenInRows (rowLayout, this);
}
