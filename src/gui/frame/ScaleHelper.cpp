#include "gui/frame/ScaleHelper.h"

#include "framework/PluginProperties.h"
#include "gui/frame/NativeWindowPlace.h"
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

    // JUCE's own place of a window embedded in a host's may be out of date: the server's is not.
    const auto topLeft = NativeWindowPlace::getScreenPosition (wrapper);
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect (wrapper.getLocalBounds() + topLeft);

    if (display == nullptr)
        return factor;

    const auto area = display->userArea;
    auto fitted = factor;

    if ((int) ((float) width * fitted) > area.getRight() - topLeft.x)
        fitted = (float) (area.getRight() - topLeft.x) / (float) width;

    if ((int) ((float) height * fitted) > area.getBottom() - topLeft.y)
        fitted = (float) (area.getBottom() - topLeft.y) / (float) height;

    return juce::jmin (factor, juce::jmax (fitted, ScaleHelper::minimumFactor));
}

/** The wrapper's size at a factor: the content's size times the factor, at least the minimum. */
juce::Point<int> scaledWrapperSize (juce::Component& content, float factor, juce::Point<int> minimum)
{
    return {juce::jmax ((int) ((float) content.getWidth() * factor), minimum.x),
            juce::jmax ((int) ((float) content.getHeight() * factor), minimum.y)};
}

/** The wrapper takes the size, under WaveLab first one pixel wider so that it notices the change.
    Other hosts are asked once: Ardour's VST 2 window may end at the first of two sizes asked in a
    row, which the editor would then take as the user's. */
void resizeScaledWrapper (juce::AudioProcessorEditor& wrapper, juce::Point<int> size)
{
    const auto host = hostIdentityOfWrapper (wrapper);

    // Each step runs the host's code, which may close the editor.
    const juce::Component::SafePointer<juce::AudioProcessorEditor> safeWrapper (&wrapper);

    if (host.isWaveLab())
        wrapper.setSize (size.x + 1, size.y);

    if (safeWrapper != nullptr)
        wrapper.setSize (size.x, size.y);

    if (safeWrapper != nullptr)
        Vst2WindowHolder::followEditor (wrapper, host);
}

/** The factor the content is shown at for a zoom, and the size the wrapper takes for it. */
struct ShownZoom
{
    float factor;
    juce::Point<int> wrapperSize;
};

ShownZoom shownZoomOf (juce::AudioProcessorEditor& wrapper, juce::Component& content,
                       juce::ComponentBoundsConstrainer* constrainer, float factor, bool limitToDisplay)
{
    // A zoom only scales: where the display cannot hold it, the content is drawn smaller instead
    // of being laid out at a smaller size, which it would keep as its own.
    const auto shown =
        limitToDisplay && constrainer != nullptr ? fittedFactor (wrapper, content, factor) : factor;

    const auto minimum = constrainer != nullptr
                             ? juce::Point<int> ((int) ((float) constrainer->getMinimumWidth() * shown),
                                                 (int) ((float) constrainer->getMinimumHeight() * shown))
                             : juce::Point<int> (ScaleHelper::minimumSize, ScaleHelper::minimumSize);

    return {shown, scaledWrapperSize (content, shown, minimum)};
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

    if (wrapper == nullptr || content == nullptr)
    {
        container->setScaleFactor (factor);

        if (editor != nullptr && restartOpenGL)
            editor->restartOpenGLLater();

        return;
    }

    const auto zoom = shownZoomOf (*wrapper, *content, constrainer, factor, limitToDisplay);

    // Only a size that differs is asked of the host, and only then is an answer awaited.
    const bool askedOfHost = zoom.wrapperSize != juce::Point<int> (wrapper->getWidth(), wrapper->getHeight());

    {
        // The content sees only the final size at the new factor, not the step the host is shown
        // first, nor the new size at the old factor. The factor comes first, so that a host that
        // answers within the resize is taken as answering this zoom.
        const ScalableContainer::ContentSizeHold hold (*container);
        container->setScaleFactor (zoom.factor, askedOfHost);

        if (askedOfHost)
            resizeScaledWrapper (*wrapper, zoom.wrapperSize);

        if (editor != nullptr && restartOpenGL)
            editor->restartOpenGLLater();
    }
}

void ScaleHelper::fitToDisplay (juce::PropertiesFile& properties, ScalableContainer& container)
{
    auto* content = container.getContent();
    auto* wrapper = dynamic_cast<juce::AudioProcessorEditor*> (container.getParentComponent());
    auto* editor = findScaledEditorIn (container);

    if (content == nullptr || wrapper == nullptr || editor == nullptr)
        return;

    const auto stored = getStoredScaleFactor (properties);

    if (shownZoomOf (*wrapper, *content, editor->getConstrainer(), stored, true).factor !=
        container.getScaleFactor())
        setScaleFactor (&properties, stored, &container, true, false);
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
