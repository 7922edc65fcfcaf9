#include "gui/widgets/BubbleParent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace VantLib
{

juce::Component* findBubbleParent (juce::Component& component)
{
    for (auto* parent = component.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        if (dynamic_cast<juce::AudioProcessorEditor*> (parent) != nullptr ||
            dynamic_cast<juce::TopLevelWindow*> (parent) != nullptr)
            return parent;

    return nullptr;
}

} // namespace VantLib
