#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

class FoldableComponentAbstract;

/** The base of every panel that lives in a foldable frame. Through these hooks a panel paints into
    its frame's header and puts components of its own there; the frame calls them only for
    contents of this kind. The defaults paint nothing, add nothing and show every header child.
*/
class FoldableComponentContent : public juce::Component
{
public:
    FoldableComponentContent() = default;
    ~FoldableComponentContent() override;

    /** Paints into the header strip while the frame is open. */
    virtual void paintHeader (juce::Graphics& g, juce::Rectangle<int> headerStrip);

    /** Adds the panel's own header components to its frame. */
    virtual void addHeaderComponents (FoldableComponentAbstract& frame);

    /** Places those components in the header strip. */
    virtual void layoutHeaderComponents (FoldableComponentAbstract& frame, juce::Rectangle<int> headerStrip);

    /** Whether a child of the frame shows while the frame is open. */
    virtual bool isHeaderComponentVisible (juce::Component* child);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FoldableComponentContent)
};

} // namespace VantLib
