/*
 * Builds the popup menus in which a user picks a meter's dB range, and stores the choice as
 * settings properties. Each item carries its own action, wrapped by thenRepaint so that the meter
 * redraws once the property is written. The actions hold a plain pointer to the settings, so the
 * settings object must outlive the menus it hands out.
 */
#include "gui/analyzer/VuMeterSettings.h"

#include <cstdio>

namespace VantLib
{
namespace
{
// "%g" drops trailing zeros, so an upper bound of 12.0 reads "12" and 7.5 stays "7.5".
juce::String decibelNumber (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", (double) value);
    return text;
}

std::function<void()> thenRepaint (juce::Component& target, std::function<void()> change)
{
    // The menu may outlive the component, so the target is held weakly: the change is stored
    // either way, and only the repaint is skipped.
    return [safeTarget = juce::Component::SafePointer<juce::Component> (&target), change]
    {
        change();

        if (safeTarget != nullptr)
            safeTarget->repaint();
    };
}
} // namespace

const juce::Identifier VuMeterSettings::dbRangeIdFrom ("DbRangeIdFrom");
const juce::Identifier VuMeterSettings::dbRangeIdTo ("DbRangeIdTo");
const juce::Identifier VuMeterSettings::sinusWeightedId ("SinusWeightedId");

// A step below 1 is raised to 1, because the menu loop adds it to its counter and would not end
// with 0.
VuMeterSettings::VuMeterSettings (const juce::Identifier& type, int rangeMenuStart, int rangeMenuStep,
                                  int rangeMenuMaximum, float defaultDbFrom, float defaultDbTo)
    : Settings (type)
    , menuStart (rangeMenuStart)
    , menuStep (juce::jmax (1, rangeMenuStep))
    , menuMaximum (rangeMenuMaximum)
    , defaultFrom (defaultDbFrom)
    , defaultTo (defaultDbTo)
{
}

juce::PopupMenu VuMeterSettings::createIOMeterSettingsMenu (juce::Component& target, bool withReference)
{
    juce::PopupMenu menu;
    const float upper = getDbTo();
    int itemId = 1;

    for (int g = menuStart; g <= menuMaximum; g += menuStep)
    {
        juce::PopupMenu::Item item ("-" + juce::String (g) + "dB <-> +" + decibelNumber (upper) + "dB");
        item.itemID = itemId++;
        // Bounds are whole numbers, which floats hold exactly, so the comparison is reliable; a
        // stored bound between two entries ticks none.
        item.isTicked = getDbFrom() == (float) -g;
        item.action = thenRepaint (target, [this, g] { setFloat (dbRangeIdFrom, (float) -g); });
        menu.addItem (std::move (item));
    }

    if (withReference)
    {
        menu.addSeparator();

        for (const bool sine : {false, true})
        {
            juce::PopupMenu::Item item (sine ? "Full-Scale Sine Wave (+3dB)" : "Full-Scale Square Wave");
            item.itemID = itemId++;
            item.isTicked = isSineWeighted() == sine;
            item.action = thenRepaint (target, [this, sine] { setBoolProperty (sinusWeightedId, sine); });
            menu.addItem (std::move (item));
        }
    }

    return menu;
}

juce::PopupMenu VuMeterSettings::createGainReductionMenuSymmetrical (juce::Component& target)
{
    juce::PopupMenu menu;

    for (const int a : {3, 6, 9, 12})
    {
        // The two bytes are the UTF-8 form of the plus-minus sign; juce::String takes plain char
        // text as ASCII, hence the explicit pointer type.
        juce::PopupMenu::Item item (juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String (a) +
                                    " dB");
        item.itemID = a;
        item.action = thenRepaint (target,
                                   [this, a]
                                   {
                                       setFloat (dbRangeIdFrom, (float) -a);
                                       setFloat (dbRangeIdTo, (float) a);
                                   });
        menu.addItem (std::move (item));
    }

    return menu;
}

} // namespace VantLib
