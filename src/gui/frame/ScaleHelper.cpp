#include "gui/frame/ScaleHelper.h"

#include "framework/PluginProperties.h"
#include "gui/frame/Vst2WindowHolder.h"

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

/** The factor the content is drawn at: the zoom's, or less where the display cannot hold the
    zoomed content from the wrapper's top-left corner, though never below the smallest zoom. */
float fittedFactor (juce::AudioProcessorEditor& wrapper, juce::Component& content, float factor)
{
    const auto width = content.getWidth();
    const auto height = content.getHeight();

    if (width <= 0 || height <= 0)
        return factor;

    const auto topLeft = wrapper.getScreenPosition();
    const auto area = wrapper.getParentMonitorArea();
    auto fitted = factor;

    if ((int) ((float) width * fitted) > area.getRight() - topLeft.x)
        fitted = (float) (area.getRight() - topLeft.x) / (float) width;

    if ((int) ((float) height * fitted) > area.getBottom() - topLeft.y)
        fitted = (float) (area.getBottom() - topLeft.y) / (float) height;

    return juce::jmin (factor, juce::jmax (fitted, ScaleHelper::minimumFactor));
}

/** The wrapper takes the content's size times the factor, at least the given minimum. */
void resizeScaledWrapper (juce::AudioProcessorEditor& wrapper, juce::Component& content, float factor,
                          juce::Point<int> minimum)
{
    const auto width = juce::jmax ((int) ((float) content.getWidth() * factor), minimum.x);
    const auto height = juce::jmax ((int) ((float) content.getHeight() * factor), minimum.y);
    const auto host = hostIdentityOfWrapper (wrapper);

    // Each step runs the host's code, which may close the editor.
    const juce::Component::SafePointer<juce::AudioProcessorEditor> safeWrapper (&wrapper);

    if (host.isWaveLab())
        wrapper.setSize (width + 1, height);
    else
        wrapper.setSize (juce::jmax (width - 1, 1), juce::jmax (height - 1, 1));

    if (safeWrapper != nullptr)
        wrapper.setSize (width, height);

    if (safeWrapper != nullptr)
        Vst2WindowHolder::followEditor (wrapper, host);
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
    auto* constrainer = editor != nullptr ? editor->getConstrainer() : nullptr;

    if (editor != nullptr && restartOpenGL)
        editor->detachOpenGL();

    auto* content = container->getContent();
    auto* wrapper = dynamic_cast<juce::AudioProcessorEditor*> (container->getParentComponent());
    const bool askedOfHost = wrapper != nullptr && content != nullptr;

    // A zoom only scales: where the display cannot hold it, the content is drawn smaller instead
    // of being laid out at a smaller size, which it would keep as its own.
    const auto shownFactor = askedOfHost && limitToDisplay && constrainer != nullptr
                                 ? fittedFactor (*wrapper, *content, factor)
                                 : factor;

    const auto minimum =
        constrainer != nullptr
            ? juce::Point<int> ((int) ((float) constrainer->getMinimumWidth() * shownFactor),
                                (int) ((float) constrainer->getMinimumHeight() * shownFactor))
            : juce::Point<int> (minimumSize, minimumSize);

    {
        // The content sees only the final size at the new factor, not the step the host is shown
        // first, nor the new size at the old factor. The factor comes first, so that a host that
        // answers within the resize is taken as answering this zoom.
        const ScalableContainer::ContentSizeHold hold (*container);
        container->setScaleFactor (shownFactor, askedOfHost);

        if (askedOfHost)
            resizeScaledWrapper (*wrapper, *content, shownFactor, minimum);

        if (editor != nullptr && restartOpenGL)
            editor->restartOpenGLLater();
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
