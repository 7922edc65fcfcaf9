/*
 * Shows and edits one equaliser band through buttons and sliders in equal columns. Core changes
 * arrive in changeListenerCallback(): a new type value redoes slider visibility, layout and type
 * labels, while texts and opacity are refreshed each time. Clicks go the other way: bypass toggles
 * directly, and the other buttons open asynchronous menus whose static result handlers first check
 * that their target still exists, then write the choice. Static searches over the sounding bands
 * decide which filter kinds stand in the main menu and at which end of the strip the kind and type
 * buttons lie.
 */
#include "gui/equalizer/FilterBandParameterPanel.h"

#include "dsp_filters/Filter.h"
#include "equalizer/BandFields.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "equalizer/FilterTypes.h"
#include "equalizer/HostFieldConversions.h"
#include "framework/VantAudioProcessor.h"
#include "gui/equalizer/BandParameterEdits.h"
#include "gui/equalizer/Base.h"
#include "gui/equalizer/BasicFilterPopUpCustomComponent.h"
#include "gui/equalizer/BasicFilterTypButton.h"
#include "gui/equalizer/CurveDisplay.h"
#include "gui/equalizer/EditorBrightness.h"
#include "gui/equalizer/FilterBandParameterSlider.h"
#include "skins/SkinColourTools.h"

#include <cmath>
#include <limits>

namespace VantLib::Equalizer::GUI
{
namespace
{
/** The fields of the panel's controls in declaration order, and the order they are shown in. */
constexpr std::array<int, FilterBandParameterPanel::numFieldControls> panelDeclaredFields{
    gainField,  qField,        bandwidthField,  frequencyField,      slopeField,
    orderField, rippleDbField, stopBandDbField, transitionWidthField};
// Holds the same fields as panelDeclaredFields. Sliders are created in the order above but become
// children in this one, and resized() assigns columns in child order.
constexpr std::array<int, FilterBandParameterPanel::numFieldControls> panelShownFields{
    frequencyField, gainField,     qField,          bandwidthField,      slopeField,
    orderField,     rippleDbField, stopBandDbField, transitionWidthField};

// Modes 0 to 2 have fixed names; modes 3 to 10 stand for input channels 0 to 7, so mode - 3 is the
// channel index.
constexpr int panelHighestChannelMode = 10;
// The search for the lowest band starts from this value with a strict comparison, so a band at or
// above it is never the lowest.
constexpr double panelEdgeFrequencyLimit = 5.0e8;

/** The design parameter ids of the band's type design as bits; 0 for no design or no band. */
juce::uint32 readPanelDesignIds (const Core& core, int band)
{
    if (band < 0 || band >= core.getNumBands())
        return 0;

    const auto& filter = core.getBand (band);
    // Held through the whole loop, as the design pointer is in use until its end.
    const juce::ScopedLock bandLock (filter.getLock());
    juce::uint32 ids = 0;

    if (const auto* design = filter.getTypeDesign())
        for (int p = design->getNumParams(); --p >= 0;)
            if (const int id = design->getParamInfo (p).id; id >= 0 && id < 32)
                ids |= 1u << id;

    return ids;
}

// Expects an id from 0 to 31, because the shift is not checked here.
bool panelHasId (juce::uint32 ids, int id) noexcept
{
    return (ids & (1u << id)) != 0;
}

/** Whether the field's control shows for these design parameter ids. */
bool isPanelFieldShown (int field, juce::uint32 ids, bool hasBandwidth) noexcept
{
    switch (field)
    {
        case gainField:
            return panelHasId (ids, Dsp::idGain);
        case qField:
            return panelHasId (ids, Dsp::idQ);
        case bandwidthField:
            // Bandwidth is not looked up in the mask; the caller gets the answer from
            // CurveDisplay::hasBandwidthParameter().
            return hasBandwidth;
        case frequencyField:
            return panelHasId (ids, Dsp::idFrequency);
        case slopeField:
            return panelHasId (ids, Dsp::idSlope);
        case orderField:
            return panelHasId (ids, Dsp::idOrder);
        case rippleDbField:
            return panelHasId (ids, Dsp::idRippleDb);
        case stopBandDbField:
            return panelHasId (ids, Dsp::idStopDb);
        case transitionWidthField:
            return panelHasId (ids, Dsp::idTransitionWidth);
        default:
            return false;
    }
}

/** Type number of a band, 0 for a band outside the core. */
int readPanelBandType (const Core& core, int band)
{
    if (band < 0 || band >= core.getNumBands())
        return 0;

    return core.getBand (band).getParameters().type;
}

/** The bands that sort the kinds: with a design, not bypassed, and their frequencies. */
template <typename Visitor>
void forEachSoundingPanelBand (const Core& core, Visitor&& visit)
{
    for (int i = 0; i < core.getNumBands(); ++i)
    {
        const auto& filter = core.getBand (i);
        bool hasDesign = false;

        {
            // Covers only the design test and is released before the visitor runs, so no lock
            // taken here is held during the callback.
            const juce::ScopedLock bandLock (filter.getLock());
            hasDesign = filter.getTypeDesign() != nullptr;
        }

        const auto parameters = filter.getParameters();

        if (hasDesign && ! parameters.bypass)
            visit (i, parameters.frequency);
    }
}

/** The first offered type of the kind in the family, else in any family; 0 for none. */
int findPanelTypeOfKind (int kind, int family)
{
    // The band's own family is tried first, so that choosing another kind keeps the family where
    // it can. Only if that family offers no type of the kind does the second pass take the lowest
    // type number from any family.
    for (int type = 1; type <= numFilterTypes; ++type)
    {
        const auto info = getFilterTypeInfo (type);

        if (info.offerState == offered && info.kindGroup == kind && info.family == family)
            return type;
    }

    for (int type = 1; type <= numFilterTypes; ++type)
    {
        const auto info = getFilterTypeInfo (type);

        if (info.offerState == offered && info.kindGroup == kind)
            return type;
    }

    return 0;
}

// Decides between the main menu and "other". The current kind is a main kind for any band. Beyond
// that, the lowest band gets low cut, low shelf and bell, the highest gets bell, high shelf and
// high cut, and the rest get both shelves, bell and band stop. A sole sounding band counts as the
// lowest, since findEdgeBands() then reports no highest one.
bool isPanelMainKind (int kind, int band, std::pair<int, int> edges, int currentKind)
{
    if (kind == currentKind)
        return true;

    if (band == edges.first)
        return kind == lowCutGroup || kind == lowShelfGroup || kind == bellGroup;

    if (band == edges.second)
        return kind == bellGroup || kind == highShelfGroup || kind == highCutGroup;

    return kind == lowShelfGroup || kind == bellGroup || kind == highShelfGroup || kind == bandStopGroup;
}
} // namespace

//==============================================================================
FilterBandParameterPanel::ParameterAssociatedTextButton::ParameterAssociatedTextButton (
    const juce::String& buttonText, int associatedParameter)
    : juce::TextButton (buttonText)
{
    setParameterIndex (associatedParameter);
}

FilterBandParameterPanel::ParameterAssociatedTextButton::~ParameterAssociatedTextButton() = default;

//==============================================================================
FilterBandParameterPanel::FilterBandParameterPanel (Core& coreToEdit, Base& baseToUse, int bandIndex,
                                                    juce::Colour colour)
    : band (bandIndex)
    , core (coreToEdit)
    , bandColour (colour)
    , base (baseToUse)
{
    // A band's parameters are taken as consecutive, so a field number is an offset: if field 0 has
    // index 24, field 3 has index 27.
    const int first = BandParameterEdits::getParameterIndex (core, band, 0);
    bypassButton = std::make_unique<ParameterAssociatedTextButton> ("on", first + bypassField);
    channelModeButton = std::make_unique<ParameterAssociatedTextButton> ("", first + msModeField);
    phaseModeButton = std::make_unique<juce::TextButton>();
    filterKindButton = std::make_unique<BasicFilterTypButton> (first + filterTypeField);
    filterTypeButton = std::make_unique<ParameterAssociatedTextButton> ("", first + filterTypeField);

    // Slot i belongs to panelDeclaredFields[i]; getFieldControl() relies on this pairing.
    for (size_t i = 0; i < fieldControls.size(); ++i)
        fieldControls[i] =
            std::make_unique<ParameterSlider> (core, base, *this, first + panelDeclaredFields[i], band);

    if (auto* processor = BandParameterEdits::findVantProcessor (core))
    {
        auto* gain = BandParameterEdits::findBandParameter (core, band, gainField);
        auto* q = BandParameterEdits::findBandParameter (core, band, qField);

        // The sliders already exist at this point, so getGainQLink() returns null while they are
        // being constructed.
        if (gain != nullptr && q != nullptr)
            gainQLink = std::make_unique<AudioProcessorParameterLink> (*processor, gain, q);
    }

    core.addChangeListener (this);

    // The casts give the braced list a single element type, without which the range-for could not
    // deduce one.
    for (juce::Button* button :
         {(juce::Button*) bypassButton.get(), (juce::Button*) channelModeButton.get(),
          (juce::Button*) phaseModeButton.get(), (juce::Button*) filterKindButton.get(),
          (juce::Button*) filterTypeButton.get()})
        button->addListener (this);

    // Both buttons keep the band's hue but get a fixed saturation and full brightness. The text
    // ink is chosen from the resulting colour, not from the band colour itself.
    const auto kindColour = bandColour.withSaturation (0.5f).withBrightness (1.0f);
    filterKindButton->setColour (juce::TextButton::buttonColourId, kindColour);
    filterKindButton->setColour (juce::TextButton::textColourOnId, getContrastingInk (kindColour));
    const auto typeColour = bandColour.withSaturation (0.6f).withBrightness (1.0f);
    filterTypeButton->setColour (juce::TextButton::buttonColourId, typeColour);
    filterTypeButton->setColour (juce::TextButton::textColourOnId, getContrastingInk (typeColour));

    // A button the base does not ask for still exists but has no parent. The text updates can
    // therefore write to it without a check, while resized() tests the parent before it reorders
    // anything.
    if (base.showBypassButton)
        addAndMakeVisible (*bypassButton);
    if (base.showChannelModeButton)
        addAndMakeVisible (*channelModeButton);
    if (base.showPhaseModeButton)
        addAndMakeVisible (*phaseModeButton);
    if (base.showFilterKindButton)
        addAndMakeVisible (*filterKindButton);
    if (base.showFilterTypeButton)
        addAndMakeVisible (*filterTypeButton);

    for (const int field : panelShownFields)
        addAndMakeVisible (getFieldControl (field));

    // Fills in the initial state. lastTypeValue starts at -2, which no normalised parameter value
    // equals, so this first call also sets visibility, columns and type labels.
    changeListenerCallback (&core);
    // The second argument includes the children, so the pointer entering a slider or button also
    // reaches mouseEnter() of this panel.
    addMouseListener (this, true);

    // Keeps the keyboard focus where it was when a control of the strip is used.
    for (auto* child : getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
    }

    skinStore->getChangeBroadcaster().addChangeListener (this);
    updateColours();
}

FilterBandParameterPanel::~FilterBandParameterPanel()
{
    // Listening ends first, so that no change callback can meet controls that are already gone.
    skinStore->getChangeBroadcaster().removeChangeListener (this);
    core.removeChangeListener (this);
    removeMouseListener (this);
    gainQLink.reset();

    // Members declared after fieldControls, such as skinStore, would otherwise be destroyed before
    // it. Resetting the sliders here lets them go while the panel they refer to is still whole.
    for (size_t i = fieldControls.size(); i-- > 0;)
        fieldControls[i].reset();
}

FilterBandParameterPanel::ParameterSlider*
FilterBandParameterPanel::getFieldControl (int field) const noexcept
{
    for (size_t i = 0; i < panelDeclaredFields.size(); ++i)
        if (panelDeclaredFields[i] == field)
            return fieldControls[i].get();

    // Fields that are shown as buttons, such as bypass and filter type, end here.
    // refreshFieldControls() dereferences the result unchecked, which holds only while both field
    // lists contain the same fields.
    return nullptr;
}

void FilterBandParameterPanel::updateColours()
{
    // The kind and type buttons are left out because they keep the band colours set in the
    // constructor.
    for (juce::Button* button : {(juce::Button*) bypassButton.get(), (juce::Button*) channelModeButton.get(),
                                 (juce::Button*) phaseModeButton.get()})
        applySkinColoursToButton (*skinStore, *button, "FlatDesign__Surface_Button_1",
                                  "FlatDesign__Surface_Button_1_Active", "FlatDesign__Surface_Button_1_Text",
                                  "FlatDesign__Surface_Button_1_Text", 1.0f);
}

bool FilterBandParameterPanel::isValidBand() const noexcept
{
    return band >= 0 && band < core.getNumBands();
}

// Gives the parameter's normalised value, or NaN when the band has no such parameter. Callers must
// test for NaN themselves, since it makes a comparison such as bypass < 0.5f false.
float FilterBandParameterPanel::readParameter (int field) const
{
    auto* parameter = BandParameterEdits::findBandParameter (core, band, field);
    return parameter != nullptr ? parameter->getValue() : std::numeric_limits<float>::quiet_NaN();
}

void FilterBandParameterPanel::setButtonText (juce::Button& button, const juce::String& text)
{
    // The texts are refreshed on each change of the core, so an unchanged one should not cause a
    // repaint.
    if (button.getButtonText() != text)
    {
        button.setButtonText (text);
        button.repaint();
    }
}

//==============================================================================
void FilterBandParameterPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &skinStore->getChangeBroadcaster())
    {
        updateColours();
        return;
    }

    const auto typeValue = readParameter (filterTypeField);

    // NaN is unequal to itself, so a band without a type parameter takes this branch on each core
    // change.
    if (typeValue != lastTypeValue || std::isnan (typeValue) || std::isnan (lastTypeValue))
    {
        refreshFieldControls();
        // Has to follow refreshFieldControls(), as the column width depends on how many children
        // are visible.
        resized();
        lastTypeValue = typeValue;

        const int type = readPanelBandType (core, band);
        setButtonText (*filterTypeButton, isValidBand() ? getFilterTypeName (type) : juce::String());
        filterKindButton->setKind (isValidBand() ? getFilterTypeInfo (type).kindGroup : 0);
    }

    refreshTexts();
}

void FilterBandParameterPanel::refreshFieldControls()
{
    // Without a design the mask is 0, which hides the controls that are chosen by a parameter id.
    const auto ids = readPanelDesignIds (core, band);
    const bool hasBandwidth = isValidBand() && CurveDisplay::hasBandwidthParameter (core.getBand (band));

    for (const int field : panelShownFields)
        getFieldControl (field)->setVisible (isPanelFieldShown (field, ids, hasBandwidth));
}

void FilterBandParameterPanel::refreshTexts()
{
    const auto bypass = readParameter (bypassField);

    // A missing parameter counts as not bypassed, so the panel stays fully opaque.
    if (bypass < 0.5f || std::isnan (bypass))
    {
        setButtonText (*bypassButton, "On");
        setAlpha (1.0f);
    }
    else
    {
        setButtonText (*bypassButton, "Off");
        // An order band shows its bypass in the slope chooser and stays legible.
        setAlpha (panelHasId (readPanelDesignIds (core, band), Dsp::idOrder) ? 1.0f : bypassedAlpha);
    }

    const int mode = isValidBand() ? core.getBand (band).getMsMode() : -1;
    auto* processor = BandParameterEdits::findVantProcessor (core);
    // Mode 5, for example, shows the name of input channel 2. Without a framework processor, and
    // for other modes including the -1 of an invalid band, getChannelModeName() supplies the text.
    const bool channelName = mode >= 3 && mode <= panelHighestChannelMode && processor != nullptr;
    setButtonText (*channelModeButton, channelName ? processor->getInputChannelDisplayName (mode - 3, false)
                                                   : getChannelModeName (mode));

    const int phaseMode = isValidBand() ? core.getBand (band).getParameters().phaseMode : -1;
    // A phase mode other than 0 or 1, such as the -1 of an invalid band, leaves the button blank.
    setButtonText (*phaseModeButton, phaseMode == 1 ? "Linear" : phaseMode == 0 ? "Minimal" : "");
}

//==============================================================================
void FilterBandParameterPanel::buttonClicked (juce::Button* button)
{
    if (button == filterKindButton.get())
    {
        showFilterTypeMenu (true, base, button, *this);
    }
    else if (button == filterTypeButton.get())
    {
        showFilterTypeMenu (false, base, button, *this);
    }
    else if (button == bypassButton.get())
    {
        const auto bypass = readParameter (bypassField);

        // A value of 0.2 counts as sounding and becomes 1, which bypasses the band; 0.5 or more
        // goes back to 0.
        if (! std::isnan (bypass))
            BandParameterEdits::writeBandFieldHeld (core, band, bypassField, bypass < 0.5f ? 1.0f : 0.0f);
    }
    else if (button == channelModeButton.get())
    {
        // The menu may stay open longer than the panel exists. The SafePointer then turns null,
        // and the result handler returns without touching the core.
        juce::Component::SafePointer<FilterBandParameterPanel> safePanel (this);
        createChannelModeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button),
                                               [safePanel] (int result)
                                               { channelModeChosen (result, safePanel.getComponent()); });
    }
    else if (button == phaseModeButton.get())
    {
        juce::Component::SafePointer<FilterBandParameterPanel> safePanel (this);
        createPhaseModeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button),
                                             [safePanel] (int result)
                                             { phaseModeChosen (result, safePanel.getComponent()); });
    }
}

juce::PopupMenu FilterBandParameterPanel::createChannelModeMenu() const
{
    juce::PopupMenu menu;
    const int mode = isValidBand() ? core.getBand (band).getMsMode() : -1;
    auto* processor = BandParameterEdits::findVantProcessor (core);

    // With 2 channels i runs from 0 to 4: three fixed modes and input channels 0 and 1. With more
    // than 8 channels the list still ends at mode 10.
    for (int i = 0; i <= panelHighestChannelMode && i < core.getNumChannels() + 3; ++i)
    {
        const auto text = i < 3 || processor == nullptr
                              ? getChannelModeName (i)
                              : processor->getInputChannelDisplayName (i - 3, false);
        // Ids are the mode plus one, because a PopupMenu reports 0 when it is dismissed.
        menu.addItem (i + 1, text, true, i == mode);
    }

    menu.addSeparator();
    menu.addItem (channelActivationItem, "active M/S Channels");
    return menu;
}

void FilterBandParameterPanel::channelModeChosen (int result, FilterBandParameterPanel* panel)
{
    if (panel == nullptr || ! panel->isValidBand())
        return;

    // Counts the modes as createChannelModeMenu() does: 2 channels give 5, so ids 1 to 5 pass. It
    // is worked out again because the menu is asynchronous and the core may have changed since it
    // was built.
    const int offered = juce::jmin (panelHighestChannelMode + 1, panel->core.getNumChannels() + 3);

    if (result < 1 || result > offered)
        return;

    // Takes the one off again and scales the mode to the host's range: id 4 is mode 3 and is
    // written as 3 / maxMsMode.
    BandParameterEdits::writeBandFieldHeld (
        panel->core, panel->band, msModeField,
        juce::jlimit (0.0f, 1.0f, (float) (result - 1) / HostFields::maxMsMode));
}

juce::PopupMenu FilterBandParameterPanel::createPhaseModeMenu()
{
    juce::PopupMenu menu;
    menu.addItem (firstPhaseModeItem, "Minimal");
    menu.addItem (firstPhaseModeItem + 1, "Linear");
    return menu;
}

void FilterBandParameterPanel::phaseModeChosen (int result, FilterBandParameterPanel* panel)
{
    if (panel == nullptr || ! panel->isValidBand() || result < firstPhaseModeItem ||
        result > firstPhaseModeItem + 1)
        return;

    auto& filter = panel->core.getBand (panel->band);
    const int mode = result - firstPhaseModeItem;

    if (filter.getParameters().phaseMode == mode)
        return;

    // The mode goes to the filter directly and not through BandParameterEdits, so the core is
    // asked to notify its listeners, this panel among them.
    filter.setPhaseMode (mode);
    panel->core.sendChangeMessage();
}

//==============================================================================
int FilterBandParameterPanel::findHighestBand (const Core& core)
{
    int highest = -1;
    double highestFrequency = 0.0;

    forEachSoundingPanelBand (core,
                              [&] (int i, double frequency)
                              {
                                  // The test for -1 accepts the first band whatever its frequency.
                                  // After that the strict comparison keeps the first of equals:
                                  // 1000, 4000 and 4000 Hz give band 1.
                                  if (highest < 0 || frequency > highestFrequency)
                                  {
                                      highest = i;
                                      highestFrequency = frequency;
                                  }
                              });
    return highest;
}

std::pair<int, int> FilterBandParameterPanel::findEdgeBands (const Core& core)
{
    int lowest = -1;
    double lowestFrequency = panelEdgeFrequencyLimit;

    forEachSoundingPanelBand (core,
                              [&] (int i, double frequency)
                              {
                                  if (frequency < lowestFrequency)
                                  {
                                      lowest = i;
                                      lowestFrequency = frequency;
                                  }
                              });

    int highest = -1;
    // Starting from the lowest frequency means the highest band must lie strictly above it. Bands
    // at 100, 1000 and 5000 Hz give {0, 2}; a single band at 100 Hz, or several that share that
    // frequency, give {0, -1}.
    double highestFrequency = lowestFrequency;

    if (lowest >= 0)
        forEachSoundingPanelBand (core,
                                  [&] (int i, double frequency)
                                  {
                                      if (frequency > highestFrequency)
                                      {
                                          highest = i;
                                          highestFrequency = frequency;
                                      }
                                  });

    return {lowest, highest};
}

juce::PopupMenu FilterBandParameterPanel::createFilterTypeMenu (bool basic, const Core& core, int band)
{
    const auto info = getFilterTypeInfo (readPanelBandType (core, band));
    const int currentKind = info.kindGroup;
    juce::PopupMenu menu;

    if (! basic)
    {
        for (int type = 1; type <= numFilterTypes; ++type)
        {
            const auto typeInfo = getFilterTypeInfo (type);

            if (currentKind != noKindGroup && typeInfo.offerState == offered &&
                typeInfo.kindGroup == currentKind)
                menu.addItem (type, getFilterTypeName (type));
        }

        return menu;
    }

    const auto edges = findEdgeBands (core);
    juce::PopupMenu other;
    // The id -1 can clash neither with type numbers, which start at 1, nor with the 0 of a
    // dismissed menu.
    other.addCustomItem (noneItem, std::make_unique<BasicFilterPopUpCustomComponent> (-1, false), nullptr,
                         "none");

    // Relies on the kind constants from lowCutGroup to allPassGroup being consecutive.
    for (int kind = lowCutGroup; kind <= allPassGroup; ++kind)
    {
        // An entry shows a kind but carries a type number as its id, so filterTypeChosen() can
        // treat the results of both menus alike. A kind with no offered type gets no entry.
        const int type = findPanelTypeOfKind (kind, info.family);

        if (type == 0)
            continue;

        // The current kind always passes this test, which is why entries under "other" are created
        // as not current.
        if (isPanelMainKind (kind, band, edges, currentKind))
            menu.addCustomItem (type,
                                std::make_unique<BasicFilterPopUpCustomComponent> (kind, kind == currentKind),
                                nullptr, getKindGroupName (kind));
        else
            other.addCustomItem (type, std::make_unique<BasicFilterPopUpCustomComponent> (kind, false),
                                 nullptr, getKindGroupName (kind));
    }

    menu.addSeparator();
    menu.addSubMenu ("other", other, true);
    return menu;
}

void FilterBandParameterPanel::showFilterTypeMenu (bool basic, Base& base, juce::Component* clicked,
                                                   FilterBandParameterPanel& panel)
{
    auto menu = createFilterTypeMenu (basic, panel.core, panel.band);

    // The recursion ends after one step, since the second call passes true for basic.
    if (! basic && menu.getNumItems() == 0)
    {
        showFilterTypeMenu (true, base, clicked, panel);
        return;
    }

    // While this timer runs, mouseExit() does not clear the hovered band, so the pointer can leave
    // the panel for the menu. filterTypeChosen() stops it when the menu returns.
    base.panelHoldTimer.startTimer (menuHoldMs);

    // The result is tied to the base and a band index, not to the panel, so the choice still takes
    // effect if the panel is gone by then.
    juce::Component::SafePointer<Base> safeBase (&base);
    const FilterTypChooseParameters parameters{panel.band};
    auto options = juce::PopupMenu::Options();

    if (clicked != nullptr)
        options = options.withTargetComponent (clicked);

    menu.showMenuAsync (options, [safeBase, parameters] (int result)
                        { filterTypeChosen (result, safeBase.getComponent(), parameters); });
}

void FilterBandParameterPanel::filterTypeChosen (int result, Base* base, FilterTypChooseParameters parameters)
{
    if (base == nullptr)
        return;

    // Comes before the id is checked, because a dismissed menu has to end the hold as well.
    base->panelHoldTimer.stopTimer();

    // The range test stands first so that getFilterTypeInfo() is asked only about numbers from 1
    // to numFilterTypes. The 0 of a dismissed menu fails it and leaves the parameter as it was.
    const bool offeredType =
        result >= 1 && result <= numFilterTypes && getFilterTypeInfo (result).offerState == offered;

    if (! offeredType && result != noneItem)
        return;

    auto* parameter =
        BandParameterEdits::findBandParameter (base->getCore(), parameters.band, filterTypeField);

    // The parameter takes a control value and not a type number, hence the conversion; "none" is
    // written as 0.
    if (parameter != nullptr)
        BandParameterEdits::write (*parameter,
                                   result == noneItem ? 0.0f : HostFields::controlFromType (result));
}

//==============================================================================
void FilterBandParameterPanel::mouseEnter (const juce::MouseEvent& e)
{
    // Not when the panel came under a still pointer (moved to the other edge, or shown).
    if (const auto* display = findParentComponentOfClass<CurveDisplay>();
        display != nullptr && ! display->isPointerMove (e))
        return;

    if (base.getSelectedBand() != band)
        base.selectBand (band);

    base.selectionDelayTimer.stopTimer();
}

void FilterBandParameterPanel::mouseExit (const juce::MouseEvent& e)
{
    // Since the panel also hears its children, moving from one control to the next raises an exit
    // here too. The display decides whether the hover has really ended.
    if (const auto* display = findParentComponentOfClass<CurveDisplay>();
        display != nullptr && ! display->endsHover (e))
        return;

    if (! base.panelHoldTimer.isTimerRunning())
        base.setHoveredBand (-1);
}

void FilterBandParameterPanel::paint (juce::Graphics& g)
{
    // The constant is a uint8, which selects the withAlpha() overload for 0 to 255, so 0x80 is
    // about half opaque. A float would be read on a scale from 0 to 1.
    if (base.getSelectedBand() == band)
        g.fillAll (bandColour.withAlpha (selectedFillAlpha));
}

void FilterBandParameterPanel::resized()
{
    // Child order is also column order in the loop below, so moving a button to the front puts it
    // at the right end and moving it to the back puts it at the left. The kind button is moved
    // last in both cases and ends up outermost, with the type button next to it.
    if (findHighestBand (core) == band)
    {
        if (filterTypeButton->getParentComponent() == this)
            filterTypeButton->toFront (false);
        if (filterKindButton->getParentComponent() == this)
            filterKindButton->toFront (false);
    }
    else
    {
        if (filterTypeButton->getParentComponent() == this)
            filterTypeButton->toBack();
        if (filterKindButton->getParentComponent() == this)
            filterKindButton->toBack();
    }

    juce::Array<juce::Component*> shown;

    for (auto* child : getChildren())
        if (child->isVisible())
            shown.add (child);

    const int w = getWidth(), h = getHeight(), v = shown.size();

    for (int k = 0; k < v; ++k)
    {
        // Both edges are computed from the full width, so columns meet without gaps and rounding
        // does not add up: a width of 100 with 3 children gives x = 0, 33 and 66 and widths of 33,
        // 33 and 34. With no visible child the loop does not run, so there is no division by zero.
        const int x = w * k / v;
        shown.getUnchecked (k)->setBounds (x, 0, w * (k + 1) / v - x, h);
    }
}

} // namespace VantLib::Equalizer::GUI
