// The plug-in's entry for JUCE's VST 2 and VST3 wrappers: one processor per plug-in instance,
// owned and deleted by the wrapper.

#include "editor/Tovi3AudioProcessorWithEditor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Tovi3AudioProcessorWithEditor();
}
