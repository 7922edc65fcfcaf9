#pragma once

// What the tests of the panels with parameter rows look at: the rows that show and how they fall
// into lines.

#include "gui/widgets/ParameterPanel.h"

#include <map>

namespace tovi::test::reverbeditor
{

/** The names of the visible rows, in row order. */
inline juce::StringArray visibleRowNames (const VantLib::ParameterPanel& panel)
{
    juce::StringArray names;

    for (auto* row : panel.getRows())
        if (row->isVisible() && row->getControl() != nullptr)
            names.add (row->getControl()->getControlName());

    return names;
}

/** The number of visible rows on each line, top to bottom. */
inline juce::Array<int> visibleRowsPerLine (const VantLib::ParameterPanel& panel)
{
    std::map<int, int> lines;

    for (auto* row : panel.getRows())
        if (row->isVisible())
            ++lines[row->getY()];

    juce::Array<int> counts;

    for (const auto& [y, count] : lines)
        counts.add (count);

    return counts;
}

} // namespace tovi::test::reverbeditor
