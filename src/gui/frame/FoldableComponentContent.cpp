/*
 * Gives the header hooks neutral defaults, so a panel overrides just those it needs; visibility
 * defaults to true because the frame hides a child on false.
 */
#include "gui/frame/FoldableComponentContent.h"

namespace VantLib
{

FoldableComponentContent::~FoldableComponentContent() = default;

void FoldableComponentContent::paintHeader (juce::Graphics&, juce::Rectangle<int>) {}

void FoldableComponentContent::addHeaderComponents (FoldableComponentAbstract&) {}

void FoldableComponentContent::layoutHeaderComponents (FoldableComponentAbstract&, juce::Rectangle<int>) {}

bool FoldableComponentContent::isHeaderComponentVisible (juce::Component*)
{
    return true;
}

} // namespace VantLib
