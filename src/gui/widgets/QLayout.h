#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** Settings of the row layout (layoutChildrenInRows), kept by the panel that lays out its
    children. Children can override the defaults through component properties (the keys below).
*/
struct QLayout
{
    /** Margins of a child without border properties of its own. */
    juce::BorderSize<int> defaultBorder;

    /** Size given to children without a size property; -1 keeps their own. */
    int defaultWidth = -1;
    int defaultHeight = -1;

    /** 1: children are shrinkable unless they say otherwise; anything else: not shrinkable. */
    int defaultShrinkable = -1;

    /** Output: the total height of the rows. */
    int resultHeight = 0;

    /** Shrink the shrinkable rows when the rows are taller than the parent. */
    bool shrinkToFit = false;

    /** Shrink widths too; with centreHorizontally each shrunk child stays centred on its place. */
    bool scaleBothAxes = false;
    bool centreHorizontally = false;

    /** Shrink by changing bounds instead of by transforms. */
    bool useBounds = false;

    /** Present (whatever its value): the child is left alone. */
    static inline const juce::Identifier ignoreKey{"__QLayout_Ignore__"};
    static inline const juce::Identifier widthKey{"__QLayout_Width__"};
    static inline const juce::Identifier heightKey{"__QLayout_Height__"};
    static inline const juce::Identifier borderTopKey{"__QLayout_BorderTop__"};
    static inline const juce::Identifier borderLeftKey{"__QLayout_BorderLeft__"};
    static inline const juce::Identifier borderBottomKey{"__QLayout_BorderBottom__"};
    static inline const juce::Identifier borderRightKey{"__QLayout_BorderRight__"};
    static inline const juce::Identifier shrinkableKey{"__QLayout_Shrinkable__"};

    /** juce::Justification flags: after the rows, the child is aligned within the whole parent. */
    static inline const juce::Identifier justificationKey{"__QLayout_Justification__"};

    /** Gives a child its own margins. */
    static void setBorder (juce::Component& component, juce::BorderSize<int> border);
};

/** Places the parent's visible children that are not ignored left to right in rows, wrapping when
    a row is full, then shrinks rows to fit (when asked) and aligns the children that carry a
    justification. Writes layout.resultHeight. A null parent does nothing. */
void layoutChildrenInRows (QLayout& layout, juce::Component* parent);

} // namespace VantLib
