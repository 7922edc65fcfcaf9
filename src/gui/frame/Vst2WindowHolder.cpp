#include "gui/frame/Vst2WindowHolder.h"

namespace VantLib
{

void Vst2WindowHolder::followEditor (juce::AudioProcessorEditor& editor, const HostIdentity& host)
{
    auto* holder = editor.getParentComponent();

    if (holder == nullptr || ! holder->isOnDesktop() ||
        host.wrapperType != juce::AudioProcessor::wrapperType_VST)
        return;

    // The holder gives the editor its whole area; resizing it asks the host for the same size
    // again, which the host has already given.
    const auto area = holder->getLocalArea (&editor, editor.getLocalBounds());

    if (area.getWidth() != holder->getWidth() || area.getHeight() != holder->getHeight())
        holder->setSize (area.getWidth(), area.getHeight());
}

} // namespace VantLib
