#include "gui/frame/ScaleHelper.h"

#include "framework/PluginProperties.h"

#include <cmath>

namespace VantLib
{
namespace
{
const juce::String scaleFactorKey{"ScaleFactor"};

juce::PropertiesFile* zoomPropertiesFileOf (VantAudioProcessorEditor* editor)
{
    if (editor == nullptr || editor->getProcessor() == nullptr)
        return nullptr;

    auto* properties = editor->getProcessor()->getPluginProperties();
    return properties != nullptr ? properties->propertiesFile.get() : nullptr;
}

ScalableContainer* scalableContainerOf (VantAudioProcessorEditor& editor)
{
    return dynamic_cast<ScalableContainer*> (editor.getParentComponent());
}

VantAudioProcessorEditor* findScaledEditorIn (ScalableContainer& container)
{
    for (auto* child : container.getChildren())
        if (auto* editor = dynamic_cast<VantAudioProcessorEditor*> (child))
            return editor;

    return nullptr;
}

HostIdentity hostIdentityOfWrapper (juce::AudioProcessorEditor& wrapper)
{
    if (auto* processor = dynamic_cast<VantAudioProcessor*> (&wrapper.processor))
        return processor->getHostIdentity();

    return HostIdentity::ofThisProcess (juce::PluginHostType(), wrapper.processor.wrapperType);
}

/** The wrapper takes the content's size times the factor, within the given limits. */
void resizeScaledWrapper (juce::AudioProcessorEditor& wrapper, juce::Component& content, float factor,
                          bool limitToDisplay, juce::Point<int> minimum)
{
    int width = (int) ((float) content.getWidth() * factor);
    int height = (int) ((float) content.getHeight() * factor);

    if (limitToDisplay)
    {
        const auto topLeft = wrapper.getScreenPosition();
        const auto area = wrapper.getParentMonitorArea();

        if (topLeft.y + height > area.getBottom())
            height = area.getBottom() - topLeft.y;

        if (topLeft.x + width > area.getRight())
            width = area.getRight() - topLeft.x;
    }

    width = juce::jmax (width, minimum.x);
    height = juce::jmax (height, minimum.y);

    if (hostIdentityOfWrapper (wrapper).isWaveLab())
        wrapper.setSize (width + 1, height);
    else
        wrapper.setSize (juce::jmax (width - 1, 1), juce::jmax (height - 1, 1));

    wrapper.setSize (width, height);
}

} // namespace

float ScaleHelper::getStoredScaleFactor (const juce::PropertiesFile& properties)
{
    const auto stored = properties.getDoubleValue (scaleFactorKey, 1.0);

    if (! std::isfinite (stored) || stored <= 0.0)
        return 1.0f;

    return (float) juce::jlimit ((double) minimumFactor, (double) maximumFactor, stored);
}

void ScaleHelper::setScaleFactor (juce::PropertiesFile* properties, float factor,
                                  ScalableContainer* container, bool limitToDisplay, bool restartOpenGL)
{
    if (properties != nullptr)
        properties->setValue (scaleFactorKey, (double) factor);

    if (container == nullptr)
        return;

    // The wrapper's resizing runs the host's code: the editor is looked at again afterwards.
    const juce::Component::SafePointer<VantAudioProcessorEditor> editor (findScaledEditorIn (*container));
    juce::Point<int> minimum{minimumSize, minimumSize};
    bool mayLimitToDisplay = false;

    if (editor != nullptr)
    {
        if (restartOpenGL)
            editor->detachOpenGL();

        if (auto* constrainer = editor->getConstrainer())
        {
            minimum = {(int) ((float) constrainer->getMinimumWidth() * factor),
                       (int) ((float) constrainer->getMinimumHeight() * factor)};
            mayLimitToDisplay = true;
        }
    }

    auto* content = container->getContent();
    const juce::Component::SafePointer<ScalableContainer> safeContainer (container);

    {
        // The content sees only the final size at the new factor, not the step the host is shown
        // first, nor the new size at the old factor.
        const ScalableContainer::ContentSizeHold hold (*container);

        auto* wrapper = dynamic_cast<juce::AudioProcessorEditor*> (container->getParentComponent());
        const bool askedOfHost = wrapper != nullptr && content != nullptr;

        if (askedOfHost)
            resizeScaledWrapper (*wrapper, *content, factor, limitToDisplay && mayLimitToDisplay, minimum);

        if (editor != nullptr && restartOpenGL)
            editor->restartOpenGLLater();

        if (safeContainer != nullptr)
            safeContainer->setScaleFactor (factor, askedOfHost);
    }
}

void ScaleHelper::createScalePopup (juce::PopupMenu& menu, VantAudioProcessorEditor* editor)
{
    juce::PopupMenu zoom;
    auto* properties = zoomPropertiesFileOf (editor);

    if (properties != nullptr)
    {
        const auto stored = getStoredScaleFactor (*properties);

        for (const auto percent : zoomPercentages)
        {
            const auto factor = (float) percent / 100.0f;

            // The editor, its container and the properties are looked up again when the entry is
            // chosen: the menu may outlive what it was made for.
            zoom.addItem (
                juce::String (percent) + "%", true, factor == stored,
                [safeEditor = juce::Component::SafePointer<VantAudioProcessorEditor> (editor), factor]
                {
                    if (auto* stillThere = safeEditor.getComponent())
                        if (auto* file = zoomPropertiesFileOf (stillThere))
                            setScaleFactor (file, factor, scalableContainerOf (*stillThere), true, true);
                });
        }
    }

    menu.addSubMenu ("Zoom", zoom, properties != nullptr);
}

} // namespace VantLib
