#pragma once

// What the band panel's tests share: the editor configured as the product configures it, the
// panel of a selected band, and readers of what the panel shows.

#include "gui/equalizer/EqualizerEditorTestSupport.h"

#include "equalizer/FilterTypes.h"
#include "gui/equalizer/BasicFilterTypButton.h"
#include "gui/equalizer/FilterBandParameterPanel.h"
#include "gui/equalizer/FilterBandParameterSlider.h"
#include "gui/equalizer/SteepnessSelecter.h"

#include "skins/SkinTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovi::test::equalizer_editor
{

using VantLib::Equalizer::GUI::BasicFilterTypButton;
using VantLib::Equalizer::GUI::FilterBandParameterPanel;
using PanelSlider = FilterBandParameterPanel::ParameterSlider;
using SteepnessSelecter = PanelSlider::SteepnessSelecter;

// More type numbers of the core's table.
inline constexpr int butterworthBandPass = 16;
inline constexpr int butterworthBandShelf = 20;
inline constexpr int besselLowCut = 60;
inline constexpr int butterworthLowCutKept = 15;

/** The panel options as the product's editor sets them: only the kind button among the buttons. */
inline void configureLikeProduct (Base& base)
{
    base.showBypassButton = false;
    base.showFilterKindButton = true;
    base.showFilterTypeButton = false;
    base.showChannelModeButton = false;
    base.showPhaseModeButton = false;
    base.showGainQLinkButton = false;
}

/** Selects a band and lets the curve display build its panel. */
inline FilterBandParameterPanel* openPanel (EqualizerEditor& editor, int band)
{
    editor.base.selectBand (band);
    EXPECT_TRUE (deliverPendingMessages());
    editor.curves().updateCurves();
    return editor.curves().getParameterPanel();
}

/** Writes a band field as the host does, then lets the core's change message arrive. */
inline void hostWrites (EqualizerEditor& editor, int band, int field, float value)
{
    auto& parameter = editor.processor.parameter (band, field);
    parameter.setValue (value);
    parameter.sendValueChangedMessageToListeners (value);
    EXPECT_TRUE (deliverPendingMessages());
}

inline float typeValue (int type)
{
    return (float) type / 200.0f;
}

/** What a child of the panel stands for: "kind", "type", "bypass", "channel", "phase", or the
    field name of a control ("Order" for the slope chooser). */
inline std::string describeChild (FilterBandParameterPanel& panel, juce::Component* child)
{
    if (child == &panel.getFilterKindButton())
        return "kind";
    if (child == &panel.getFilterTypeButton())
        return "type";
    if (child == &panel.getBypassButton())
        return "bypass";
    if (child == &panel.getChannelModeButton())
        return "channel";
    if (child == &panel.getPhaseModeButton())
        return "phase";
    if (auto* control = dynamic_cast<PanelSlider*> (child))
        return VantLib::Equalizer::getBandFieldName (control->getField()).toStdString();
    return "?";
}

/** The visible children in child order, described. */
inline std::vector<std::string> shownChildren (FilterBandParameterPanel& panel)
{
    std::vector<std::string> shown;

    for (auto* child : panel.getChildren())
        if (child->isVisible())
            shown.push_back (describeChild (panel, child));

    return shown;
}

inline std::vector<juce::Component*> visibleChildren (juce::Component& parent)
{
    std::vector<juce::Component*> shown;

    for (auto* child : parent.getChildren())
        if (child->isVisible())
            shown.push_back (child);

    return shown;
}

/** A point of a component in the coordinates of the editor's window content. */
inline juce::Point<float> inEditor (EqualizerEditor& editor, juce::Component& component,
                                    juce::Point<int> local)
{
    return editor.diagram->getLocalPoint (&component, local).toFloat();
}

} // namespace tovi::test::equalizer_editor
