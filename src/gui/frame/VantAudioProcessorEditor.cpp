#include "gui/frame/VantAudioProcessorEditor.h"

#include "framework/PluginProperties.h"

namespace VantLib
{

VantAudioProcessorEditor::VantAudioProcessorEditor (juce::AudioProcessor* processorToUse)
    : processor (dynamic_cast<VantAudioProcessor*> (processorToUse))
{
    openGLRestartTimer.callback = [this] { applyOpenGLSetting(); };
}

VantAudioProcessorEditor::~VantAudioProcessorEditor()
{
    openGLRestartTimer.stopTimer();
}

void VantAudioProcessorEditor::restartOpenGLLater()
{
    openGLRestartTimer.startTimer (openGLRestartDelayMs);
}

void VantAudioProcessorEditor::applyOpenGLSetting()
{
    auto* pluginProperties = processor != nullptr ? processor->getPluginProperties() : nullptr;

    if (pluginProperties == nullptr || pluginProperties->propertiesFile == nullptr)
        return;

    if (pluginProperties->propertiesFile->getBoolValue ("OpenGLEnabled",
                                                        processor->isOpenGLEnabledByDefault()))
        attachOpenGL();
    else
        detachOpenGL();
}

} // namespace VantLib
