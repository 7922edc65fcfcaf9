/*
 * Turns a stored channel name into display text: it treats the sidechain prefix first, then tries
 * a table of one-letter names, then falls back to the index.
 */
#include "framework/ChannelNameFormat.h"

namespace VantLib
{

juce::String formatChannelName (const juce::String& storedName, int index, bool shortForm)
{
    juce::String name = storedName;

    if (name.startsWith ("SC:"))
        name = name.replace ("SC:", shortForm ? "SC:" : "Sidechain ", true);

    struct Known
    {
        const char* stored;
        const char* shortName;
        const char* longName;
    };

    static const Known knownNames[] = {
        {"l", "L", "Left"}, {"r", "R", "Right"}, {"m", "M", "Mono"}, {"c", "C", "Center"}};

    // The whole name must match, so "SC:L" passes the table by and at index 2 becomes "Sidechain L
    // (3)".
    for (const auto& known : knownNames)
        if (name.equalsIgnoreCase (known.stored))
            return shortForm ? known.shortName : known.longName;

    const juce::String number (index + 1);

    if (name.isEmpty())
    {
        // The recursion ends at once, because both letters are in the table.
        if (index == 0 || index == 1)
            return formatChannelName (index == 0 ? "l" : "r", index, shortForm);

        return shortForm ? number : "Channel " + number;
    }

    return shortForm ? name : name + " (" + number + ")";
}

} // namespace VantLib
