#include "gui/widgets/BubbleParent.h"

#include "gui/frame/VantAudioProcessorEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace VantLib
{

juce::Component* findBubbleParent (juce::Component& component)
{
    // The library's editor comes first: it sits inside the host's zoomed wrapper, so a bubble in
    // it is zoomed with the controls it points at.
    for (auto* parent = component.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        if (dynamic_cast<VantAudioProcessorEditor*> (parent) != nullptr ||
            dynamic_cast<juce::AudioProcessorEditor*> (parent) != nullptr ||
            dynamic_cast<juce::TopLevelWindow*> (parent) != nullptr)
            return parent;

    return nullptr;
}

} // namespace VantLib
